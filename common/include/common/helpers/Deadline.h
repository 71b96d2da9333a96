#pragma once

#include <chrono>
#include <climits>

namespace common::helpers {

// The moment an operation made of several waits must be over, counted from its start. Each
// wait asks how long it may last; a peer that hands out a byte now and then cannot stretch
// the whole beyond the budget. The present time is always passed in, so the rule can be
// checked without a clock that moves.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    Deadline(std::chrono::milliseconds budget, Clock::time_point start) : m_budget(budget), m_end(start + budget) {}

    // Milliseconds a wait beginning at `now` may last: what is left, rounded up so that the
    // wait does not end just short of the deadline; 0 once the deadline has come.
    int waitAt(Clock::time_point now) const
    {
        if (now >= m_end) {
            return 0;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - now).count();
        return left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }

    bool passedAt(Clock::time_point now) const { return now >= m_end; }

    std::chrono::milliseconds budget() const { return m_budget; }

private:
    std::chrono::milliseconds m_budget;
    Clock::time_point m_end;
};

} // namespace common::helpers
