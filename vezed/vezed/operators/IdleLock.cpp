/*
 * Works out the idle lock's state from the last touch and the idle time alone, so each answer
 * depends only on the `nowMs` passed in and nothing runs on a clock of its own.
 */
#include "vezed/operators/IdleLock.h"

namespace vezed {

void IdleLock::setIdleMs(std::int64_t idleMs, std::int64_t nowMs)
{
    m_idleMs = idleMs > 0 ? idleMs : 0;
    // A new idle time counts from now, so shortening it never locks at once.
    m_lastTouchMs = nowMs;
}

IdleLock::State IdleLock::state(std::int64_t nowMs) const
{
    if (m_idleMs == 0 || nowMs < m_lastTouchMs + m_idleMs) {
        return State::Attended;
    }
    return nowMs < m_lastTouchMs + m_idleMs + COUNTDOWN_MS ? State::CountingDown : State::DueToLock;
}

int IdleLock::secondsLeft(std::int64_t nowMs) const
{
    if (state(nowMs) != State::CountingDown) {
        return 0;
    }
    const std::int64_t left = m_lastTouchMs + m_idleMs + COUNTDOWN_MS - nowMs;
    // Rounds up: 1 ms left gives 1 and 20 000 ms gives 20, so the shown count reaches 0 only when
    // the state becomes DueToLock.
    return static_cast<int>((left + 999) / 1000);
}

std::int64_t IdleLock::nextChangeMs(std::int64_t nowMs) const
{
    switch (state(nowMs)) {
    case State::Attended:
        return m_idleMs == 0 ? -1 : m_lastTouchMs + m_idleMs;
    case State::CountingDown:
        return m_lastTouchMs + m_idleMs + COUNTDOWN_MS;
    case State::DueToLock:
        return -1;
    }
    return -1;
}

} // namespace vezed
