#pragma once

#include "vezed/discovery/AppInfo.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vezed::discovery {

class AppManager;

// One run of a discovery worker, shared by the worker and the manager that started it. Stopping
// never waits for the worker: it raises the flag every probe and download looks at and cuts
// the worker off from the manager, so whatever the worker still finds goes nowhere, even when
// the manager is gone by then.
class ScanRun {
public:
    explicit ScanRun(AppManager *owner) : m_owner(owner) {}

    ScanRun(const ScanRun &) = delete;
    ScanRun &operator=(const ScanRun &) = delete;

    // After it returns no list of this run reaches the manager.
    void stop();
    bool stopped() const { return m_stop.load(); }
    const std::atomic<bool> &stopFlag() const { return m_stop; }

    // Hands one cycle's list to the manager (its signal, whose hand-over brings the list to the
    // manager's thread) unless stopped.
    void publish(const AppInfosPtr &appInfos);
    // The same for the applications whose probe has just ended, while the cycle goes on. Any
    // thread of the worker's.
    void publishProbed(const AppInfosPtr &appInfos);

    // The worker's last act.
    void finish();
    bool finished() const;
    // Whether the worker had finished within `limit`.
    bool waitFinished(std::chrono::milliseconds limit);

private:
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    AppManager *m_owner;
    bool m_finished = false;
};

} // namespace vezed::discovery
