#pragma once

#include <QObject>

class QSocketNotifier;

namespace vezed {

// Turns SIGTERM and SIGINT into a Qt signal on the thread that owns this object, so the
// program leaves its event loop and tears down in order (settings written, worker threads
// joined) instead of dying inside whatever it was doing. One instance at a time.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

signals:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace vezed
