#pragma once

#include <cstdint>

namespace vezed {

// When an unattended panel goes back to Viewer: once nobody touched it for the idle time, a
// countdown of COUNTDOWN_MS starts, which a touch dismisses; at its end the panel locks. An
// idle time of 0 never locks. Times are the caller's clock in milliseconds.
class IdleLock {
public:
    static constexpr std::int64_t COUNTDOWN_MS = 20'000;

    enum class State { Attended, CountingDown, DueToLock };

    void setIdleMs(std::int64_t idleMs, std::int64_t nowMs);
    void touched(std::int64_t nowMs) { m_lastTouchMs = nowMs; }
    State state(std::int64_t nowMs) const;
    // Whole seconds left while counting down (rounded up), else 0.
    int secondsLeft(std::int64_t nowMs) const;
    // When state() changes next without a touch; -1 when it never does.
    std::int64_t nextChangeMs(std::int64_t nowMs) const;

private:
    std::int64_t m_idleMs = 0;
    std::int64_t m_lastTouchMs = 0;
};

} // namespace vezed
