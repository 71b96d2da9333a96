#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace common::helpers {

// Tells a transfer's progress callback whether to go on: a changing value counts as progress,
// an unchanged one only until it has stood still for the time-out. The clock can be handed in,
// so the rule can be checked without waiting for time to pass.
template <typename T>
class ProgressDetector {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    ProgressDetector(T initialValue, long long timeoutMs, Now now = &ProgressDetector::steadyNow)
        : m_now(std::move(now)), m_lastChange(m_now()), m_timeout(timeoutMs), m_lastValue(initialValue)
    {
    }

    // True for a new value (which restarts the timing) or while the old one is younger than
    // the time-out.
    bool isProgress(T value)
    {
        const Clock::time_point current = m_now();
        if (value != m_lastValue) {
            m_lastValue = value;
            m_lastChange = current;
            return true;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(current - m_lastChange) < m_timeout;
    }

private:
    static Clock::time_point steadyNow() { return Clock::now(); }

    Now m_now;
    Clock::time_point m_lastChange;
    std::chrono::milliseconds m_timeout;
    T m_lastValue;
};

} // namespace common::helpers
