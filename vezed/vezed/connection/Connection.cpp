#include "vezed/connection/Connection.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "common/helpers/TPWatch.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "vxbase/Variant.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/parsers/DescribeParser.h"
#include "vxprotocol/utils/Cr.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <exception>
#include <limits>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::Command;
using vxprotocol::Expression;

// One query per network interface, and a receive time-out that shrinks to the time left.
constexpr unsigned int DISCOVERY_FLAGS = 3;
constexpr std::chrono::milliseconds SHORTEST_WAIT{10};
constexpr std::chrono::milliseconds WAIT_FLOOR{11};

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

std::string describeException()
{
    try {
        throw;
    } catch (const boost::exception &e) {
        return boost::diagnostic_information(e);
    } catch (const std::exception &e) {
        return e.what();
    }
}

// "name(a;b;)" written straight from registered names, which were checked when they were
// registered: a request names thousands of variables, and an Expression each would copy and
// check every name again.
class NameListCommand {
public:
    explicit NameListCommand(std::string_view name) : m_text(name) { m_text += '('; }

    void add(const QByteArray &variable)
    {
        m_text.append(variable.constData(), static_cast<std::size_t>(variable.size())).push_back(';');
        ++m_count;
    }
    std::size_t count() const { return m_count; }
    Command take()
    {
        m_text += ')';
        return Command(std::move(m_text));
    }

private:
    std::string m_text;
    std::size_t m_count = 0;
};

struct Step {
    const char *name;
    ConnectionOperation::Operation op;
};

constexpr Step STEPS[] = {
    {"describe", ConnectionOperation::OPERATION_DESC},
    {"get", ConnectionOperation::OPERATION_GET},
    {"set", ConnectionOperation::OPERATION_SET},
};

} // namespace

Connection::Connection(const ConnectionSettings &settings)
    : m_hostName(utf8(settings.hostName)), m_portNumber(utf8(settings.portNumber)),
      m_communicationTimeout(settings.communicationTimeoutMs),
      m_communicationInterval(settings.communicationIntervalMs), m_appName(utf8(settings.appName)),
      m_appServiceName(utf8(settings.appServiceName)), m_appServiceVersion(utf8(settings.appServiceVersion)),
      m_discoveryQueryPort(utf8(settings.discoveryQueryPort)),
      m_discoveryResponsePort(utf8(settings.discoveryResponsePort)),
      m_discoveryCommunicationTimeout(settings.discoveryTimeoutMs), m_userName(utf8(settings.userName)),
      m_passwordDigest(common::helpers::decrypt(utf8(settings.encryptedPassword))),
      m_describeAndGetAllVariables(settings.describeAndGetAllVariables), m_currentHost(m_hostName),
      m_currentPort(m_portNumber),
      // The first cycle looks the service up when discovery is configured.
      m_lastSuccess(Clock::now() - NO_SUCCESS_LIMIT - std::chrono::seconds(1))
{
    if (!m_userName.empty()) {
        m_salt.emplace();
    }
}

Connection::~Connection()
{
    Log(LogLevel::Debug) << "Connection::~Connection()";
    stop();
}

void Connection::start()
{
    if (m_worker.joinable()) {
        return;
    }
    m_stop = false;
    m_worker = std::thread([this] { handlingThread(); });
}

void Connection::stop()
{
    {
        // Under the mutex, so a worker about to wait cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wakeUp.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::string Connection::currentHost() const
{
    std::lock_guard lock(m_addressMutex);
    return m_currentHost;
}

std::string Connection::currentPort() const
{
    std::lock_guard lock(m_addressMutex);
    return m_currentPort;
}

// --- registry -------------------------------------------------------------------------

void Connection::addedVariable(const QString &name)
{
    const QByteArray key = name.toUtf8();
    if (!isUsableName(key)) {
        // One such name in a request would make the server refuse every cycle, and with it
        // every other variable of the project.
        Log(LogLevel::Warning) << "variable name not usable on the wire, ignored: " << key.toStdString();
        return;
    }
    std::lock_guard lock(m_mutex);
    auto [entry, inserted] = m_variables.try_emplace(key);
    if (inserted) {
        entry->second.name = name;
        entry->second.referenceCount = 1;
        m_variablesIndex.emplace(std::string_view(entry->first.constData(), static_cast<std::size_t>(entry->first.size())),
                                 &entry->second);
        Log(LogLevel::Trace) << "addedVariable() - " << key.toStdString();
    } else {
        ++entry->second.referenceCount;
        Log(LogLevel::Trace) << "addedVariable() - increased reference counter - " << key.toStdString();
    }
}

void Connection::removedVariable(const QString &name)
{
    const QByteArray key = name.toUtf8();
    std::lock_guard lock(m_mutex);
    const auto entry = m_variables.find(key);
    if (entry == m_variables.end()) {
        return;
    }
    if (entry->second.referenceCount <= 1) {
        m_variablesIndex.erase(std::string_view(entry->first.constData(), static_cast<std::size_t>(entry->first.size())));
        m_variables.erase(entry);
        ++m_removals;
        Log(LogLevel::Trace) << "removedVariable() - " << key.toStdString();
    } else {
        --entry->second.referenceCount;
        Log(LogLevel::Trace) << "removedVariable() - decreased reference counter - " << key.toStdString();
    }
}

void Connection::changedVariable(const QString &name, const QVariant &value)
{
    QByteArray text = pendingValueText(value);
    std::lock_guard lock(m_mutex);
    const QByteArray key = name.toUtf8();
    if (VarInfo *info = findVariable(std::string_view(key.constData(), static_cast<std::size_t>(key.size())))) {
        info->pendingValue = std::move(text);
    }
}

VarInfo *Connection::findVariable(std::string_view name)
{
    const auto found = m_variablesIndex.find(name);
    return found == m_variablesIndex.end() ? nullptr : found->second;
}

VarInfo *Connection::findAnsweredVariable(std::string_view name, AnswerCursor &cursor)
{
    // A server answers in the order it was asked: the next asked entry is checked first,
    // which reads one entry instead of searching the index for it.
    const bool askedStillValid = cursor.asked == m_removals;
    if (askedStillValid && cursor.next < m_asked.size()) {
        auto &[key, info] = *m_asked[cursor.next];
        if (std::string_view(key.constData(), static_cast<std::size_t>(key.size())) == name) {
            ++cursor.next;
            return &info;
        }
    }
    VarInfo *info = findVariable(name);
    // After a name the server left out or added, the cursor continues behind the one found.
    if (info != nullptr && askedStillValid && info->askedAt < m_asked.size() &&
        &m_asked[info->askedAt]->second == info) {
        cursor.next = info->askedAt + 1;
    }
    return info;
}

vxbase::Type Connection::typeOfReceivedValue(const VarInfo *info)
{
    // The operator's newer value is still to be written: the server's older one must not
    // overwrite it on the page.
    if (info == nullptr || !info->description || info->pendingValue) {
        return vxbase::T_UNKNOWN;
    }
    return info->description->getType();
}

bool Connection::isUsableName(const QByteArray &name)
{
    try {
        const Expression probe(std::string_view(name.constData(), static_cast<std::size_t>(name.size())), std::nullopt);
        return !name.isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

vxbase::Type Connection::getType(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    const VarInfo *info = findVariable(name);
    if (info == nullptr || !info->description) {
        return vxbase::T_UNKNOWN;
    }
    return info->description->getType();
}

QVariant Connection::getValueFromString(std::string_view text, vxbase::Type type)
{
    if (type == vxbase::T_UNKNOWN) {
        return {};
    }
    try {
        const vxbase::Variant value = vxbase::getVariantFromString(type, text);
        switch (type) {
        case vxbase::T_INT:
            return QVariant(static_cast<int>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_UINT:
        case vxbase::T_UINTHEX:
            return QVariant(static_cast<unsigned int>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_LONGLONG:
            return QVariant(static_cast<qlonglong>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_ULONGLONG:
        case vxbase::T_ULONGLONGHEX:
            return QVariant(static_cast<qulonglong>(vxbase::getVariantAsDigit(value)));
        case vxbase::T_STRING:
        case vxbase::T_ALERT:
            return QVariant(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        default:
            return {};
        }
    } catch (...) {
        try {
            Log(LogLevel::Warning) << "caught error in getValue: " << describeException();
        } catch (...) {
            Log(LogLevel::Warning) << "caught unknown error in getValue";
        }
    }
    return {};
}

// --- worker ---------------------------------------------------------------------------

void Connection::handlingThread()
{
    Log(LogLevel::DebugHi) << "Connection::handlingThread() started";
    while (!m_stop) {
        const Clock::time_point deadline = Clock::now() + m_communicationInterval;
        {
            common::helpers::TPWatch<4> watch("CommCycle", LogLevel::DebugHi, 0);
            const char *operationName = STEPS[0].name;
            Operation operation = STEPS[0].op;
            bool failed = true;
            try {
                const long long sinceSuccess =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastSuccess).count();
                Log(LogLevel::Trace) << "milliseconds since last communiacation success: " << sinceSuccess
                                     << ", expected " << static_cast<long long>(NO_SUCCESS_LIMIT.count());
                if (sinceSuccess >= NO_SUCCESS_LIMIT.count() && !m_stop) {
                    doDiscovery();
                }
                watch.addTP(1);
                runOperations(operationName, operation);
                failed = false;
            } catch (...) {
                try {
                    Log(LogLevel::Warning) << "caught error in Connection (operation: " << operationName
                                           << "): " << describeException();
                } catch (...) {
                    Log(LogLevel::Warning) << "caught unknown Connection (operation: " << operationName << ")";
                }
            }
            if (failed && !m_stop) {
                emit communicationStatus(operation, false);
                forgetSaltAfterFailure();
            }
            watch.addTP(2);
        }
        waitForNextCycle(deadline);
    }
    Log(LogLevel::DebugHi) << "Connection::handlingThread() finished";
}

void Connection::runOperations(const char *&currentOperation, Operation &currentOp)
{
    Commands query;
    Commands response;
    for (const Step &step : STEPS) {
        if (m_stop) {
            return;
        }
        currentOperation = step.name;
        currentOp = step.op;
        query.clear();
        const bool fetchedSalt = handleCredentials(query, response);
        if (m_stop) {
            return;
        }
        bool exchanged = false;
        switch (step.op) {
        case ConnectionOperation::OPERATION_DESC:
            exchanged = handleDescribeCmd(query, response);
            break;
        case ConnectionOperation::OPERATION_GET:
            exchanged = handleGetCmd(query, response);
            break;
        default:
            exchanged = handleSetCmd(query, response);
            break;
        }
        if (exchanged) {
            handleCredentialsResponse(step.op, response, query);
            emit communicationStatus(step.op, true);
        } else if (fetchedSalt) {
            emit communicationStatus(step.op, true);
        }
    }
}

void Connection::forgetSaltAfterFailure()
{
    if (m_userName.empty()) {
        m_salt.reset();
    } else {
        m_salt.emplace();
    }
}

void Connection::waitForNextCycle(Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    if (m_stop) {
        return;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left < WAIT_FLOOR) {
        left = SHORTEST_WAIT;
    }
    m_wakeUp.wait_for(lock, left);
}

// --- exchanges ------------------------------------------------------------------------

void Connection::transmit(const Commands &query, Commands &response)
{
    common::network::TcpClient client(currentHost(), currentPort(), m_communicationTimeout);
    const vxprotocol::Message message(query);
    m_frame.reset(message.rawMessageView(), common::network::getMac(client.getSocket()), false);
    vxprotocol::transmit(client, m_frame, true);
    response.clear();
    vxprotocol::walkThroughCommands(m_frame, [&response](std::string_view, std::string_view command) {
        response.emplace_back(std::string(command));
        return true;
    });
    // Any exchange that came back is proof the server is where we think it is.
    m_lastSuccess = Clock::now();
}

bool Connection::handleDescribeCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleDescribeCmd", LogLevel::DebugHi, 0);
    std::size_t notDescribed = 0;
    NameListCommand describe(vxprotocol::CMD_NAME_DESCRIBE);
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[name, info] : m_variables) {
            if (!info.description) {
                ++notDescribed;
                if (!m_describeAndGetAllVariables) {
                    describe.add(name);
                }
            }
        }
    }
    if (notDescribed == 0) {
        return false;
    }
    response.clear();
    if (m_describeAndGetAllVariables) {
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
    std::size_t received = 0;
    for (const Command &command : response) {
        if (command.name() != vxprotocol::CMD_NAME_DESCRIBE_RESP) {
            continue;
        }
        vxprotocol::walkThroughExpressions(
            command.content(), vxprotocol::CMD_NAME_DESCRIBE_RESP,
            [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                vxbase::VariableInfo description = vxprotocol::parsers::DescribeParser::parse(lvalue, rvalue);
                const std::string &name = description.getName();
                std::lock_guard lock(m_mutex);
                if (VarInfo *info = findVariable(name)) {
                    info->description = std::move(description);
                    ++received;
                }
                return true;
            });
    }
    Log(LogLevel::DebugHi) << "handleDescribeCmd - not described: " << notDescribed << " received: " << received;
    return true;
}

bool Connection::handleGetCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleGetCmd", LogLevel::DebugHi, 0);
    response.clear();
    NameListCommand get(vxprotocol::CMD_NAME_GET);
    AnswerCursor cursor;
    if (!m_describeAndGetAllVariables) {
        {
            std::lock_guard lock(m_mutex);
            m_asked.clear();
            cursor.asked = m_removals;
            for (auto &entry : m_variables) {
                if (entry.second.description && !entry.second.pendingValue) {
                    get.add(entry.first);
                    entry.second.askedAt = m_asked.size();
                    m_asked.push_back(&entry);
                }
            }
        }
        if (get.count() == 0) {
            return false;
        }
        query.push_back(get.take());
    } else {
        query.emplace_back(std::vector<Expression>{}, vxprotocol::CMD_NAME_GET_ALL);
    }
    {
        common::helpers::TPWatch<1> exchange(std::string("handleGetCmd-transmission-") + query.back().name(),
                                             LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleGetCmd-update-values", LogLevel::DebugHi, 0);
    std::size_t updated = 0;
    for (const Command &command : response) {
        if (command.name() != vxprotocol::CMD_NAME_GET_RESP) {
            continue;
        }
        // Types are looked up under one lock for a run of values, which are handed on after
        // it is released: the store's work never runs under the registry's lock, and the GUI
        // thread's registrations wait for one run at most, not for a whole answer.
        m_received.clear();
        const auto handOver = [this, &updated] {
            for (const auto &[name, value] : m_received) {
                emit variableReceived(name, value);
            }
            updated += m_received.size();
            m_received.clear();
        };
        std::unique_lock lock(m_mutex);
        try {
            std::size_t walked = 0;
            vxprotocol::walkThroughExpressions(
                command.content(), vxprotocol::CMD_NAME_GET_RESP,
                [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                    const VarInfo *info = findAnsweredVariable(lvalue, cursor);
                    QVariant value = getValueFromString(rvalue, typeOfReceivedValue(info));
                    // Valid only for a registered name.
                    if (value.isValid()) {
                        m_received.emplace_back(info->name, std::move(value));
                    }
                    if (++walked % VALUES_PER_LOCK == 0) {
                        lock.unlock();
                        handOver();
                        lock.lock();
                    }
                    return true;
                });
        } catch (...) {
            // What came before a defect in the answer still counts.
            if (lock.owns_lock()) {
                lock.unlock();
            }
            handOver();
            throw;
        }
        lock.unlock();
        handOver();
    }
    Log(LogLevel::DebugHi) << "handleGetCmd - asked: " << get.count() << ", updated " << updated
                           << " variables";
    return true;
}

bool Connection::handleSetCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleSetCmd", LogLevel::DebugHi, 0);
    response.clear();
    std::vector<Expression> expressions;
    std::vector<std::pair<QByteArray, QByteArray>> sent;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[name, info] : m_variables) {
            if (info.pendingValue) {
                expressions.emplace_back(
                    std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                    std::string_view(info.pendingValue->constData(), static_cast<std::size_t>(info.pendingValue->size())));
                sent.emplace_back(name, *info.pendingValue);
            }
        }
    }
    if (expressions.empty()) {
        return false;
    }
    query.emplace_back(expressions, vxprotocol::CMD_NAME_SET);
    {
        common::helpers::TPWatch<1> exchange("handleSetCmd-transmission", LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleSetCmd-update-values", LogLevel::DebugHi, 0);
    std::lock_guard lock(m_mutex);
    for (const auto &[name, value] : sent) {
        // A value the operator changed while the exchange was in flight is still to be sent.
        const auto entry = m_variables.find(name);
        if (entry != m_variables.end() && entry->second.pendingValue == value) {
            entry->second.pendingValue.reset();
        }
    }
    return true;
}

// --- credentials ----------------------------------------------------------------------

bool Connection::handleCredentials(Commands &query, Commands &response)
{
    if (!m_salt) {
        return false;
    }
    bool fetched = false;
    if (m_salt->empty()) {
        query.clear();
        query.emplace_back(std::vector<Expression>{Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, m_userName)},
                           vxprotocol::CMD_NAME_CREDENTIALS);
        transmit(query, response);
        handleCredentialsResponse(ConnectionOperation::OPERATION_NUM, response, query);
        query.clear();
        fetched = true;
    }
    if (m_salt && !m_salt->empty()) {
        query.emplace_back(
            std::vector<Expression>{
                Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, m_userName),
                Expression(vxprotocol::LVALUE_CREDENTIALS_PASSWORD,
                           vxprotocol::utils::Cr::pps(m_passwordDigest, *m_salt))},
            vxprotocol::CMD_NAME_CREDENTIALS);
    }
    return fetched;
}

void Connection::handleCredentialsResponse(Operation operation, const Commands &response, const Commands &query)
{
    using namespace vxprotocol::utils;
    CrResponseAnalyzer analyzer;
    const unsigned flags = analyzer.analyze(query, response);
    bool granted = true;
    if (flags & CRF_CREDENTIALS_NOT_IN_PLAY) {
        // Nothing to change.
    } else if (flags & CRF_SALT_RECEIVED) {
        m_salt = analyzer.getSalt();
        if (flags & (CRF_READ_ACCESS_DENIED | CRF_WRITE_ACCESS_DENIED)) {
            Log(LogLevel::Debug) << "user " << m_userName
                                 << " has no permission for executing last operation on remote ze-vezude";
            granted = false;
        }
    } else if (flags & CRF_NO_CREDENTIALS_COMMAND) {
        Log(LogLevel::Debug) << "remote ze-vezude doesn't support credentials";
        m_salt.reset();
    } else if (flags & CRF_CREDENTIALS_DISABLED) {
        Log(LogLevel::Debug) << "remote ze-vezude has credentials disabled";
        m_salt.reset();
    } else if (flags & CRF_UNAUTHORIZED_ACCESS) {
        Log(LogLevel::Debug) << "user " << m_userName << " used incorrect password";
        m_salt.emplace();
    }
    const bool isAuthorized =
        (flags & (CRF_AUTHORIZED | CRF_CREDENTIALS_NOT_IN_PLAY | CRF_NO_CREDENTIALS_COMMAND | CRF_CREDENTIALS_DISABLED)) != 0;
    emit authorized(isAuthorized);
    emit accessGranted(operation, granted && isAuthorized);
}

// --- discovery ------------------------------------------------------------------------

void Connection::doDiscovery()
{
    if (m_appName.empty() || m_appServiceName.empty() || m_appServiceVersion.empty() ||
        m_discoveryCommunicationTimeout == 0 || m_discoveryQueryPort.empty() || m_discoveryResponsePort.empty()) {
        Log(LogLevel::DebugHi) << "skipped discovery";
        return;
    }
    common::helpers::TPWatch<1> watch("doDiscovery", LogLevel::DebugHi, 0);
    vxprotocol::v2::DiscoveryClient client(m_discoveryQueryPort, m_discoveryResponsePort,
                                           static_cast<unsigned long long>(m_discoveryCommunicationTimeout),
                                           DISCOVERY_FLAGS);
    Log(LogLevel::Debug) << "Connection::doDiscovery() start disocvery";
    client.doDiscovery([this](vxprotocol::v2::DiscoveryInfo &&info) {
        if (Log::getThreshold() <= LogLevel::Debug) {
            Log(LogLevel::Debug) << "Connection::doDiscovery() discovered: " << info.ip << ' ' << info.name << ' '
                                 << info.type << ' ' << info.version << ' ' << info.uid
                                 << " services: " << info.services.size();
        }
        if (info.name != m_appName) {
            return true;
        }
        for (const auto &service : info.services) {
            if (service.protocol == m_appServiceName && service.protocolVersion == m_appServiceVersion) {
                std::lock_guard lock(m_addressMutex);
                m_currentPort = service.tcpPort;
                m_currentHost = info.ip;
                return false;
            }
        }
        return true;
    });
    Log(LogLevel::Debug) << "Connection::doDiscovery() disocvery finished";
}

} // namespace vezed
