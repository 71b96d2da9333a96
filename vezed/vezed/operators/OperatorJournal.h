#pragma once

#include "vezed/support/ThreadHandOver.h"

#include "vxrecords/JournalRecord.h"
#include "vxrecords/JournalWriter.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vezed {

// The operator journal of the panel: records go to a thread of their own, which writes and
// flushes each one (vxrecords::JournalWriter), and what became of a record comes back to the
// GUI thread through the journal's hand-over, in the order asked. An action that must be
// journaled before it takes effect goes on in the record's `then`, with whether the record is
// kept. The GUI thread never waits on the disk.
//
// start() opens the journal in `folder` on the journal's thread; what it found there (a torn
// record, a file edited by hand) is said once, by a Warning and by `problem`. When a record
// cannot be written, `failing` turns true with the reason in `problem`, until one is written
// again. The destructor lets the records already asked for be written before it returns, so
// none is lost at the program's end.
class OperatorJournal : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool failing READ failing NOTIFY failingChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    using Then = std::function<void(bool kept)>;

    explicit OperatorJournal(QObject *parent = nullptr);
    ~OperatorJournal() override;

    void start(const QString &folder, vxrecords::JournalLimits limits);
    // Retention by days and size from now on; the files beyond the new limits go at once, on
    // the journal's thread, before the next record.
    void setLimits(vxrecords::JournalLimits limits);

    // A record of `kind` by `operatorName` (empty: nobody unlocked) with its fields, stamped
    // now. `then`, when given, runs on this object's thread once the record is on the disk or
    // could not be written.
    void record(const QString &kind, const QString &operatorName, std::vector<vxrecords::JournalField> fields,
                Then then = {});

    bool failing() const { return m_failing; }
    QString problem() const { return m_problem; }

signals:
    void failingChanged(bool failing);
    void problemChanged(const QString &problem);

protected:
    void customEvent(QEvent *event) override;

private:
    struct Request {
        bool open = false;
        std::optional<vxrecords::JournalLimits> limits;
        std::string kind;
        std::string operatorName;
        std::vector<vxrecords::JournalField> fields;
        std::int64_t atMs = 0;
        Then then;
    };

    void work(std::string folder, vxrecords::JournalLimits limits);
    void enqueue(Request request);
    void setProblem(bool failing, const QString &problem);

    bool m_failing = false;
    QString m_problem;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    bool m_stopping = false;
    std::thread m_thread;
    // Last: goes first, so nothing comes back to a journal being destroyed.
    ThreadCallHandOver m_handedOver;
};

} // namespace vezed
