#include "vxprotocol/v2/DiscoveryDeadline.h"

#include <algorithm>
#include <climits>

namespace vxprotocol::v2 {

namespace {

// Time points count nanoseconds in 64 bits; a longer time-out would overflow them. About 292
// years is as good as forever.
constexpr unsigned long long MAX_TIMEOUT_MS = static_cast<unsigned long long>(
    std::chrono::duration_cast<std::chrono::milliseconds>(DiscoveryDeadline::Clock::duration::max()).count() / 2);

int clampWait(long long milliseconds)
{
    return static_cast<int>(std::clamp<long long>(milliseconds, 0, INT_MAX));
}

} // namespace

DiscoveryDeadline::DiscoveryDeadline(unsigned long long timeoutMs, bool shrink, Clock::time_point start)
    : m_timeout(static_cast<std::chrono::milliseconds::rep>(std::min(timeoutMs, MAX_TIMEOUT_MS))), m_shrink(shrink),
      m_start(start), m_base(start), m_wait(clampWait(m_timeout.count()))
{
}

bool DiscoveryDeadline::admit(Clock::time_point now)
{
    if (now - m_base > m_timeout) {
        m_wait = 0;
        return false;
    }
    if (m_shrink) {
        // Whole milliseconds since the start, not since the last answer: the answers cannot
        // stretch a shrinking discovery.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
        m_wait = clampWait((m_timeout - elapsed).count());
    }
    return true;
}

} // namespace vxprotocol::v2
