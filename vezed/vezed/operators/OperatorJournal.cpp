/*
 * Writes journal records on one worker thread fed by a queue of requests under m_mutex; each
 * request is an opening, a change of limits or a record. The worker owns the JournalWriter and
 * opens it before the first record and again after a failure. It hands each outcome back through
 * m_handedOver, so setProblem and the caller's `then` run on this object's thread in the order of
 * the requests. start() has to come first: before it, record() answers false and setLimits() is
 * dropped, and the destructor lets the worker empty the queue before joining it.
 */
#include "vezed/operators/OperatorJournal.h"

#include "vxrecords/JournalException.h"

#include "common/Log.h"

#include <QDateTime>

namespace vezed {

using common::Log;
using common::LogLevel;

OperatorJournal::OperatorJournal(QObject *parent) : QObject(parent), m_handedOver(this, runCallsInOrder(this)) {}

OperatorJournal::~OperatorJournal()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker's wait predicate cannot miss it between its check and
        // its sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    // At the program's end: the records already asked for are written before it goes.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void OperatorJournal::start(const QString &folder, vxrecords::JournalLimits limits)
{
    // A second start() is ignored, so the first folder and limits stay for the object's life.
    if (m_thread.joinable()) {
        return;
    }
    m_thread = std::thread([this, path = folder.toStdString(), limits] { work(path, limits); });
    // The opening request makes the worker open the journal at once, so a torn record or a broken
    // chain is reported before any record is asked for.
    Request open;
    open.open = true;
    open.atMs = QDateTime::currentMSecsSinceEpoch();
    enqueue(std::move(open));
}

void OperatorJournal::setLimits(vxrecords::JournalLimits limits)
{
    // Before start() the limits are dropped; the limits the worker starts with come through
    // start() instead.
    if (!m_thread.joinable()) {
        return;
    }
    Request change;
    change.limits = limits;
    change.atMs = QDateTime::currentMSecsSinceEpoch();
    enqueue(std::move(change));
}

void OperatorJournal::record(const QString &kind, const QString &operatorName,
                             std::vector<vxrecords::JournalField> fields, Then then)
{
    Request request;
    request.kind = kind.toStdString();
    request.operatorName = operatorName.toStdString();
    request.fields = std::move(fields);
    request.atMs = QDateTime::currentMSecsSinceEpoch();
    request.then = std::move(then);
    if (!m_thread.joinable()) {
        // Never started: nothing can be kept, and the caller hears so at once, in order.
        m_handedOver.add([then = std::move(request.then)] {
            if (then) {
                then(false);
            }
        });
        return;
    }
    enqueue(std::move(request));
}

void OperatorJournal::enqueue(Request request)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_one();
}

void OperatorJournal::work(std::string folder, vxrecords::JournalLimits limits)
{
    // The writer keeps its limits for its life: new limits are a new writer on the same chain.
    std::optional<vxrecords::JournalWriter> writer;
    writer.emplace(folder, limits);
    bool open = false;
    const ThreadCallHandOver::Sender back = m_handedOver.sender();
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
            // Reached only when stopping with nothing left, so records queued before the
            // destructor are still written.
            if (m_requests.empty()) {
                return;
            }
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        QString problem;
        bool kept = false;
        try {
            // New limits replace the writer and clear `open`, so the opening below runs under the
            // new limits.
            if (request.limits) {
                writer.reset();
                writer.emplace(folder, *request.limits);
                open = false;
            }
            // An opening or a change of limits writes no record; a record opens the writer first
            // when no opening was made yet or the last attempt failed.
            const bool opensOnly = request.open || request.limits.has_value();
            if (opensOnly || !open) {
                const vxrecords::JournalOpening opening = writer->open(request.atMs);
                open = true;
                // Both findings are logged; when both exist, `problem` keeps the second, the
                // broken one.
                for (const auto &found : {opening.tornTail, opening.broken}) {
                    if (found) {
                        problem = QStringLiteral("The journal %1, line %2: %3")
                                      .arg(QString::fromStdString(found->file))
                                      .arg(found->line)
                                      .arg(QString::fromStdString(found->what));
                        Log(LogLevel::Warning) << problem.toStdString();
                    }
                }
                if (opensOnly) {
                    // A finding sets `problem` without `failing`; a clean opening hands back a
                    // call that changes nothing.
                    back.add([this, problem] {
                        if (!problem.isEmpty()) {
                            setProblem(false, problem);
                        }
                    });
                    continue;
                }
            }
            writer->append(request.kind, request.operatorName, std::move(request.fields), request.atMs);
            kept = true;
        } catch (const vxrecords::JournalException &e) {
            problem = QString::fromUtf8(e.what());
            Log(LogLevel::Warning) << "the operator journal cannot be written: " << e.what();
            // The next record tries to open it anew.
            open = false;
        }
        // A kept record clears the problem only while `failing` is true, so a finding from the
        // opening stays shown after later records are kept.
        back.add([this, kept, problem, then = std::move(request.then)] {
            if (kept) {
                if (m_failing) {
                    setProblem(false, QString());
                }
            } else {
                setProblem(true, problem);
            }
            if (then) {
                then(kept);
            }
        });
    }
}

void OperatorJournal::setProblem(bool failing, const QString &problem)
{
    // Each signal is emitted only on a real change.
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged(m_problem);
    }
    if (failing != m_failing) {
        m_failing = failing;
        emit failingChanged(m_failing);
    }
}

void OperatorJournal::customEvent(QEvent *event)
{
    // Events the hand-over recognizes run its queued calls here; others go to QObject.
    if (!m_handedOver.handle(event)) {
        QObject::customEvent(event);
    }
}

} // namespace vezed
