/*
 * Runs the connection's cycle on a worker thread. Each cycle first settles where to talk: an
 * approved move, the way back to the configured address, then discovery or the uid query. It then
 * walks STEPS in order, where runStep adds credentials before each step's own exchange, and ends
 * by reporting stale values. The registry, locator and exchange hold the state; the methods here
 * put their calls in order and turn their results into signals. A thrown exception ends the cycle
 * at the step held in `current`, which picks how stale values are reported and which operation is
 * marked failed.
 */
#include "vezed/connection/Connection.h"

#include "vezed/support/CurrentException.h"

#include "common/Log.h"
#include "common/helpers/TPWatch.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include <QDateTime>

#include <algorithm>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::Expression;

// Even a cycle that used up its interval (a slow server, a long time-out) pauses this long
// before the next: the worker never runs cycles back to back, a stop and the GUI thread's
// registry calls get their turn, and a struggling server is not asked again at once.
constexpr std::chrono::milliseconds SHORTEST_WAIT{10};

// One entry of a cycle: the name logged when the step fails, the operation reported through
// communicationStatus, and the member that builds and sends the step's query.
struct Step {
    const char *name;
    ConnectionOperation::Operation op;
    bool (Connection::*exchange)(Connection::Commands &, Connection::Commands &);
};

// A cycle in its order: what is described can be read in the same cycle, and the operator's
// values are written after the read that leaves them out.
constexpr Step STEPS[] = {
    {"describe", ConnectionOperation::OPERATION_DESC, &Connection::handleDescribeCmd},
    {"get", ConnectionOperation::OPERATION_GET, &Connection::handleGetCmd},
    {"set", ConnectionOperation::OPERATION_SET, &Connection::handleSetCmd},
};

// Whether the server turned the request's "set" away as a whole: no right to write, a wrong
// password, or no such command. The credentials check reads the same answer for the
// authorization it reports.
// The server's error word when it refused a "set"; empty when it did not.
std::string writeRefusal(const Connection::Commands &response)
{
    // Only the first matching error is kept; later errors, in the same error command or in
    // another, leave it as it is.
    std::string refused;
    for (const vxprotocol::Command &command : response) {
        if (command.name() != vxprotocol::CMD_NAME_ERROR) {
            continue;
        }
        vxprotocol::walkThroughExpressions(
            command.content(), vxprotocol::CMD_NAME_ERROR,
            [&refused](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                // An unauthorized-access error counts whatever its argument. Access-denied and
                // no-command count only when their argument names the set command, so an error
                // about another command in the same response is not read as a refusal of the
                // write.
                if (refused.empty() &&
                    (lvalue == vxprotocol::LVALUE_ERR_UNAUTHORIZED_ACCESS ||
                     ((lvalue == vxprotocol::LVALUE_ERR_ACCESS_DENIED || lvalue == vxprotocol::LVALUE_ERR_NO_COMMAND) &&
                      rvalue == vxprotocol::CMD_NAME_SET))) {
                    refused = std::string(lvalue);
                }
                return true;
            });
    }
    return refused;
}

} // namespace

// The value lifetime adds the time-out to the interval, with a negative time-out counted as 0: an
// interval of 1000 and a time-out of 3000 give 4000 ms. The write and no-success limits are raised
// to at least 0, and a write limit of 0 turns dropExpiredWrites off.
Connection::Connection(const ConnectionSettings &settings)
    : m_communicationInterval(settings.communicationIntervalMs),
      m_valueLifetime(settings.communicationIntervalMs + std::max(settings.communicationTimeoutMs, 0)),
      m_writeLimit(std::max(settings.writeLimitMs, 0)), m_noSuccessLimit(std::max(settings.noSuccessLimitMs, 0)),
      m_describeAndGetAllVariables(settings.describeAndGetAllVariables), m_locator(settings),
      m_exchange(settings, m_locator, &m_stop)
{
    // Re-emitted on the thread that ran the exchange, as every other report of the worker.
    connect(&m_exchange, &ServerExchange::authorized, this, &Connection::authorized, Qt::DirectConnection);
    connect(&m_exchange, &ServerExchange::accessGranted, this, &Connection::accessGranted, Qt::DirectConnection);
}

Connection::~Connection()
{
    Log(LogLevel::Debug) << "Connection::~Connection()";
    // Joins the worker before the members go away, because the worker uses this object's registry,
    // locator and exchange.
    stop();
}

void Connection::start()
{
    // A second start() while a worker exists does nothing. After stop() has joined it, the thread
    // is no longer joinable and a new worker starts.
    if (m_worker.joinable()) {
        return;
    }
    // Lowered before the thread exists, so the new worker does not see the earlier stop. m_started
    // is what serverUnheard counts from while no answer has come yet.
    m_stop = false;
    m_started = Clock::now();
    m_worker = std::thread([this] { handlingThread(); });
}

void Connection::stop()
{
    {
        // Under the mutex, so a worker about to wait cannot miss the wake-up.
        std::lock_guard lock(m_waitMutex);
        m_stop = true;
    }
    m_wakeUp.notify_all();
    // A worker that was never started, or was already joined, is skipped, so a second stop()
    // returns at once.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::string Connection::currentHost() const
{
    return m_locator.currentHost();
}

std::string Connection::currentPort() const
{
    return m_locator.currentPort();
}

std::string Connection::serverUid() const
{
    return m_locator.serverUid();
}

void Connection::doDiscovery()
{
    switch (m_locator.doDiscovery()) {
    case ServerLocator::Outcome::MOVED:
        // The move resets the count in serverUnheard, so the new address gets the full no-success
        // limit before discovery runs again.
        m_lastMove = Clock::now();
        // Whatever a person was asked about is settled by the profile's list.
        emit movedServerWithdrawn();
        break;
    case ServerLocator::Outcome::OFFERED:
        // The report is stamped with wall-clock milliseconds, not with the steady clock used for
        // the cycle's timing.
        emit serverMoved(m_locator.offerReport(QDateTime::currentMSecsSinceEpoch()));
        break;
    case ServerLocator::Outcome::WITHDRAWN:
        emit movedServerWithdrawn();
        break;
    case ServerLocator::Outcome::UNCHANGED:
        break;
    }
}

void Connection::followMovedServer(const QString &host, const QString &port)
{
    // Only records the approval; followApprovedMove takes it on the worker at the next cycle.
    m_locator.approveMove({host.toStdString(), port.toStdString()});
}

QString Connection::approvedMove() const
{
    const auto approved = m_locator.approvedMove();
    return approved ? QString::fromStdString(approved->host + ":" + approved->port) : QString();
}

void Connection::followApprovedMove()
{
    // Taking the approval restarts the no-success count, as any move does.
    if (m_locator.takeApprovedMove()) {
        m_lastMove = Clock::now();
    }
}

void Connection::returnToConfiguredServer()
{
    // Nothing to do at the configured address, and no probe once a stop is raised.
    if (m_locator.atConfigured() || m_stop) {
        return;
    }
    // While elsewhere, the configured address is probed every cycle. The move time is reset and
    // the offer withdrawn only when it answers and the locator switches back.
    if (m_exchange.answersAt(m_locator.configured()) && m_locator.returnToConfigured()) {
        m_lastMove = Clock::now();
        withdrawMoveOffer();
    }
}

void Connection::withdrawMoveOffer()
{
    if (m_locator.withdrawOffer()) {
        emit movedServerWithdrawn();
    }
}

void Connection::learnServerUid()
{
    // The uid is known already, from the settings or an earlier query, so no query is made.
    if (!m_locator.serverUid().empty()) {
        return;
    }
    const Clock::time_point now = Clock::now();
    // A rate limit: a query at 0 s holds off the next one until 60 s. The first call has no
    // earlier query, so it always goes.
    if (m_lastUidQuery && now - *m_lastUidQuery < UID_QUERY_INTERVAL) {
        return;
    }
    // Stamped before the query, so a query that fails also waits the full interval.
    m_lastUidQuery = now;
    try {
        m_locator.learnUid();
    } catch (...) {
        // Only a later move depends on it; the exchanges go on without.
        try {
            // describeCurrentException may itself throw; the inner catch still logs a plain
            // warning.
            Log(LogLevel::Warning) << "the server's uid could not be learnt: " << describeCurrentException();
        } catch (...) {
            Log(LogLevel::Warning) << "the server's uid could not be learnt";
        }
    }
}

// --- registry -------------------------------------------------------------------------

void Connection::addedVariable(const QString &name)
{
    m_registry.addedVariable(name);
}

void Connection::removedVariable(const QString &name)
{
    m_registry.removedVariable(name);
}

void Connection::changedVariable(const QString &name, const QVariant &value)
{
    // A value the registry does not take is reported as not sent at once, without waiting for a
    // cycle.
    if (!m_registry.setPendingValue(name, value)) {
        emit writeOutcome(name, pendingValueText(value), Variable::WRITE_NOT_SENT,
                          QString::fromLatin1(NOT_SENT_UNSENDABLE));
    }
}

vxbase::Type Connection::getType(const std::string &name)
{
    return m_registry.getType(name);
}

QVariant Connection::getValueFromString(std::string_view text, vxbase::Type type)
{
    return VariableRegistry::getValueFromString(text, type);
}

// --- worker ---------------------------------------------------------------------------

void Connection::handlingThread()
{
    Log(LogLevel::DebugHi) << "Connection::handlingThread() started";
    // m_stop is checked here only between cycles; the steps and waits look at it themselves to end
    // sooner.
    while (!m_stop) {
        // The deadline is taken before the cycle, so the interval runs from one cycle's start to
        // the next: a 1000 ms interval with a 300 ms cycle waits about 700 ms.
        const Clock::time_point deadline = Clock::now() + m_communicationInterval;
        runCycle();
        waitForNextCycle(deadline);
    }
    Log(LogLevel::DebugHi) << "Connection::handlingThread() finished";
}

void Connection::runCycle()
{
    common::helpers::TPWatch<4> watch("CommCycle", LogLevel::DebugHi, 0);
    // Runs before any exchange, so a write past its limit is dropped rather than sent in this
    // cycle's set.
    dropExpiredWrites();
    // Starts at describe, so a failure before any step (a move, discovery, the uid query) is
    // logged and reported as describe's.
    const Step *current = &STEPS[0];
    const Clock::time_point cycleStart = Clock::now();
    try {
        if (!m_stop) {
            followApprovedMove();
            returnToConfiguredServer();
            // Discovery runs only once the server has been unheard for the limit; otherwise, while
            // the uid is unknown, the uid query runs.
            if (serverUnheard()) {
                doDiscovery();
            } else {
                learnServerUid();
            }
        }
        watch.addTP(1);
        // The query and response are shared by all steps: runStep clears the query, and each step
        // clears the response.
        Commands query;
        Commands response;
        for (const Step &step : STEPS) {
            if (m_stop) {
                break;
            }
            current = &step;
            runStep(step.op, step.exchange, query, response);
        }
        watch.addTP(2);
        reportStaleValues(m_valueLifetime);
        const std::optional<Clock::time_point> answered = m_exchange.lastAnswer();
        // An answer during this cycle while at the configured address makes any offer of a moved
        // server pointless.
        if (answered && *answered >= cycleStart && m_locator.atConfigured()) {
            withdrawMoveOffer();
        }
        return;
    } catch (const common::StoppedException &) {
        // A stop, not a fault of the server: nothing to report.
        Log(LogLevel::Debug) << "Connection stopped during " << current->name;
        return;
    } catch (...) {
        try {
            Log(LogLevel::Warning) << "caught error in Connection (operation: " << current->name
                                   << "): " << describeCurrentException();
        } catch (...) {
            Log(LogLevel::Warning) << "caught unknown Connection (operation: " << current->name << ")";
        }
    }
    if (!m_stop) {
        // The values were not renewed in this cycle (after a failed "set" they were, just
        // before, and only age from now on). The pages learn it before the failure itself, so
        // a page reacting to lost communication finds its values marked already.
        reportStaleValues(current->op == ConnectionOperation::OPERATION_SET ? m_valueLifetime
                                                                            : std::chrono::milliseconds(0));
        // The failure is reported for the operation in `current`, the step that threw.
        emit communicationStatus(current->op, false);
        m_exchange.forgetSaltAfterFailure();
    }
    watch.addTP(2);
}

void Connection::dropExpiredWrites()
{
    // With a limit of 0, writes are kept until they are sent.
    if (m_writeLimit.count() == 0) {
        return;
    }
    const VariableRegistry::WriteOutcomes dropped = m_registry.expireWrites(Clock::now(), m_writeLimit);
    for (const auto &[name, text] : dropped) {
        Log(LogLevel::Warning) << "write to " << name.toStdString() << " dropped: not sent within the write limit of "
                               << m_writeLimit.count() << " ms";
    }
    // Every dropped write is reported as not sent, with the write-limit reason.
    reportWrites(dropped, Variable::WRITE_NOT_SENT, QString::fromLatin1(NOT_SENT_WRITE_LIMIT));
}

void Connection::reportStaleValues(std::chrono::milliseconds maxAge)
{
    // Each name returned gets the stale quality. The failure path in runCycle passes 0 here, which
    // allows a value no age at all.
    for (const QString &name : m_registry.markStale(Clock::now(), maxAge)) {
        emit variableQuality(name, Variable::QUALITY_STALE);
    }
}

void Connection::reportUnknownNames(const VariableRegistry::UnknownNames &unknown)
{
    // Names seen for the first time are logged together in one warning; each changed name gets its
    // own quality signal.
    if (!unknown.firstTime.empty()) {
        Log(LogLevel::Warning) << "variables unknown to the server: " << namesForLog(unknown.firstTime);
    }
    for (const QString &name : unknown.changed) {
        emit variableQuality(name, Variable::QUALITY_UNKNOWN);
    }
}

void Connection::reportWrites(const VariableRegistry::WriteOutcomes &writes, Variable::WriteStatus status,
                              const QString &notSentReason)
{
    for (const auto &[name, text] : writes) {
        emit writeOutcome(name, text, status, notSentReason);
    }
}

bool Connection::serverUnheard() const
{
    // A server that never answered had from the start to do so: the configured address is
    // tried for the whole limit before any discovery answer may lead elsewhere.
    const Clock::time_point since =
        std::max({m_exchange.lastAnswer().value_or(m_started), m_started, m_lastMove.value_or(m_started)});
    // `since` is the latest of the start, the last answer and the last move. Started at 0 with no
    // answer and no move, a 20000 ms limit is reached at 20000; a move at 15000 pushes it to
    // 35000.
    const long long sinceSuccess = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    // Kept as written: docs/kept-texts.md.
    Log(LogLevel::Trace) << "milliseconds since last communiacation success: " << sinceSuccess << ", expected "
                         << static_cast<long long>(m_noSuccessLimit.count());
    return sinceSuccess >= m_noSuccessLimit.count();
}

void Connection::runStep(Operation op, bool (Connection::*exchange)(Commands &, Commands &), Commands &query,
                         Commands &response)
{
    // Each step starts with an empty query; the credentials may add commands first, and the step
    // appends its own after them.
    query.clear();
    const bool fetchedSalt = handleCredentials(query, response);
    // A stop during the credentials exchange skips the step and reports nothing.
    if (m_stop) {
        return;
    }
    // Calls the step through its member pointer from STEPS; false means the step had nothing to
    // send, so nothing is reported for it.
    if ((this->*exchange)(query, response)) {
        // The credentials response is read only after a real exchange.
        handleCredentialsResponse(op, response, query);
        emit communicationStatus(op, true);
    } else if (fetchedSalt) {
        // The salt's own exchange showed the server answers.
        emit communicationStatus(op, true);
    }
}

void Connection::waitForNextCycle(Clock::time_point deadline)
{
    std::unique_lock lock(m_waitMutex);
    // A stop raised before the lock is taken is seen here. One raised later sets the flag under
    // the same mutex and wakes this wait.
    if (m_stop) {
        return;
    }
    // In whole milliseconds: what is left, but never less than the shortest wait (fewer than
    // 11 ms left, or a deadline already past, waits 10 ms).
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // An early wake-up, whether from a stop or a spurious one, sends control back to the loop's
    // check of m_stop.
    m_wakeUp.wait_for(lock, std::max(left, SHORTEST_WAIT));
}

// --- exchanges ------------------------------------------------------------------------

void Connection::transmit(const Commands &query, Commands &response)
{
    m_exchange.transmit(query, response);
}

bool Connection::handleCredentials(Commands &query, Commands &response)
{
    return m_exchange.handleCredentials(query, response);
}

void Connection::handleCredentialsResponse(Operation operation, const Commands &response, const Commands &query)
{
    m_exchange.handleCredentialsResponse(operation, response, query);
}

bool Connection::handleDescribeCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleDescribeCmd", LogLevel::DebugHi, 0);
    NameListCommand describe(vxprotocol::CMD_NAME_DESCRIBE);
    // With describe-all the registry only counts the undescribed names; otherwise it also fills
    // the name list. A count of 0 skips the exchange, and with it the handling of the credentials
    // response.
    const std::size_t notDescribed = m_registry.collectUndescribed(m_describeAndGetAllVariables ? nullptr : &describe);
    if (notDescribed == 0) {
        return false;
    }
    response.clear();
    if (m_describeAndGetAllVariables) {
        // Describe-all carries no names, only the command itself.
        query.emplace_back(std::vector<Expression>{}, vxprotocol::CMD_NAME_DESCRIBE_ALL);
    } else {
        query.push_back(describe.take());
    }
    {
        common::helpers::TPWatch<1> exchange(std::string("handleDescribeCmd-transmission-") + query.back().name(),
                                             LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleDescribeCmd-update-values", LogLevel::DebugHi, 0);
    VariableRegistry::UnknownNames unknown;
    const std::size_t received = m_registry.applyDescribeAnswer(response, unknown);
    reportUnknownNames(unknown);
    Log(LogLevel::DebugHi) << "handleDescribeCmd - not described: " << notDescribed << " received: " << received;
    return true;
}

bool Connection::handleGetCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleGetCmd", LogLevel::DebugHi, 0);
    response.clear();
    VariableRegistry::AnswerCursor cursor;
    std::size_t asked = 0;
    // With get-all, no names are collected and the cursor is marked to take the whole answer.
    if (!m_describeAndGetAllVariables) {
        NameListCommand get(vxprotocol::CMD_NAME_GET);
        cursor = m_registry.collectReadable(get);
        asked = get.count();
        // No readable name means no exchange at all.
        if (asked == 0) {
            return false;
        }
        query.push_back(get.take());
    } else {
        cursor.all = true;
        query.emplace_back(std::vector<Expression>{}, vxprotocol::CMD_NAME_GET_ALL);
    }
    {
        common::helpers::TPWatch<1> exchange(std::string("handleGetCmd-transmission-") + query.back().name(),
                                             LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleGetCmd-update-values", LogLevel::DebugHi, 0);
    VariableRegistry::UnknownNames unknown;
    // Values come back in runs through the callback, and each is emitted as variableReceived on
    // the worker thread.
    const std::size_t updated = m_registry.applyGetAnswer(
        response, cursor,
        [this](const VariableRegistry::ValueRun &values) {
            for (const auto &[name, value] : values) {
                emit variableReceived(name, value);
            }
        },
        unknown);
    reportUnknownNames(unknown);
    Log(LogLevel::DebugHi) << "handleGetCmd - asked: " << asked << ", updated " << updated << " variables";
    return true;
}

bool Connection::handleSetCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleSetCmd", LogLevel::DebugHi, 0);
    response.clear();
    std::vector<Expression> expressions;
    // collectWrites fills the expressions; an empty list means no pending write, so there is no
    // exchange.
    const VariableRegistry::Writes sent = m_registry.collectWrites(expressions);
    if (expressions.empty()) {
        return false;
    }
    query.emplace_back(expressions, vxprotocol::CMD_NAME_SET);
    {
        common::helpers::TPWatch<1> exchange("handleSetCmd-transmission", LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleSetCmd-update-values", LogLevel::DebugHi, 0);
    // The sent writes are marked written from the response whether or not the server refused them;
    // the refusal decides only the status they are reported with.
    const VariableRegistry::WriteOutcomes done = m_registry.markWritten(sent);
    const std::string refusal = writeRefusal(response);
    const bool refused = !refusal.empty();
    // The warning goes out only for a refusal that covers at least one write.
    if (refused && !done.empty()) {
        std::vector<QString> names;
        for (const auto &write : done) {
            names.push_back(write.first);
        }
        Log(LogLevel::Warning) << "the server refused the write to " << namesForLog(names);
    }
    // The reason is empty for a sent write; for a refused one it is the server's error word.
    reportWrites(done, refused ? Variable::WRITE_NOT_SENT : Variable::WRITE_SENT, QString::fromStdString(refusal));
    return true;
}

} // namespace vezed
