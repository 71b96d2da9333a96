#pragma once

#include <chrono>

namespace vxprotocol::v2 {

// When a discovery stops listening. Each accepted answer moves the deadline to its arrival; a
// datagram that arrives later than the time-out after the last accepted answer (or after the
// start) ends the discovery. With shrinking, every wait lasts only what is left of the time-out
// counted from the start, so the whole discovery takes at most about the time-out; without it,
// each wait is the whole time-out.
class DiscoveryDeadline {
public:
    using Clock = std::chrono::steady_clock;

    DiscoveryDeadline(unsigned long long timeoutMs, bool shrink, Clock::time_point start);

    // Milliseconds the next receive may wait; 0 means the discovery is over.
    int getWait() const { return m_wait; }

    // A datagram arrived at `now`. False when it came too late: the discovery is over and the
    // datagram is not looked at. With shrinking, the next wait is computed here.
    bool admit(Clock::time_point now);

    // An answer that arrived at `now` was accepted.
    void accept(Clock::time_point now) { m_base = now; }

private:
    std::chrono::milliseconds m_timeout;
    bool m_shrink;
    Clock::time_point m_start;
    Clock::time_point m_base;
    int m_wait;
};

} // namespace vxprotocol::v2
