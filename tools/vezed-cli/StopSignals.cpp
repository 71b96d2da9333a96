#include "StopSignals.h"

#include <cerrno>
#include <ctime>

namespace vezedcli {

StopSignals::StopSignals()
{
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
}

StopSignals::~StopSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

bool StopSignals::waitFor(std::chrono::milliseconds wait) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
        const std::chrono::nanoseconds positive = left.count() > 0 ? left : std::chrono::nanoseconds(0);
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(positive.count() / 1000000000);
        timeout.tv_nsec = static_cast<long>(positive.count() % 1000000000);
        if (::sigtimedwait(&m_signals, nullptr, &timeout) >= 0) {
            return true;
        }
        if (errno != EINTR || left.count() <= 0) {
            return false;
        }
    }
}

} // namespace vezedcli
