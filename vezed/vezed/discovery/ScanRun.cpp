#include "vezed/discovery/ScanRun.h"

#include "vezed/discovery/AppManager.h"

namespace vezed::discovery {

void ScanRun::stop()
{
    m_stop = true;
    std::lock_guard lock(m_mutex);
    m_owner = nullptr;
}

void ScanRun::publish(const AppInfosPtr &appInfos)
{
    // Held while emitting: the manager cannot forget this run (and so cannot be destroyed)
    // half-way through; its hand-over only queues the list, which goes with the manager
    // should the manager go before it is taken.
    std::lock_guard lock(m_mutex);
    if (m_owner != nullptr && !m_stop.load()) {
        m_owner->publishCycle(appInfos);
    }
}

void ScanRun::publishProbed(const AppInfosPtr &appInfos)
{
    std::lock_guard lock(m_mutex);
    if (m_owner != nullptr && !m_stop.load()) {
        m_owner->publishProbed(appInfos);
    }
}

void ScanRun::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_finishedChanged.notify_all();
}

bool ScanRun::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool ScanRun::waitFinished(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, limit, [this] { return m_finished; });
}

} // namespace vezed::discovery
