/*
 * Runs Deadline against a table of budgets and moments measured from a fixed start, checking the
 * remaining wait in whole milliseconds, whether the deadline has passed, and that the budget reads
 * back unchanged.
 */
#include "common/helpers/Deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <vector>

namespace vezedtest {

using common::helpers::Deadline;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(Deadline, WaitsAreWhatIsLeftOfTheBudgetCountedFromTheStart)
{
    struct WaitCase {
        const char *title;
        milliseconds budget;
        microseconds at; // after the start
        int wait;
        bool passed;
    };
    const std::vector<WaitCase> cases = {
        {"at the start, the whole budget", milliseconds(300), microseconds(0), 300, false},
        {"later, the rest", milliseconds(300), milliseconds(120), 180, false},
        {"a part of a millisecond left is waited in full", milliseconds(300), microseconds(299001), 1, false},
        {"a fraction rounds up, never down", milliseconds(300), microseconds(100500), 200, false},
        {"exactly at the end nothing is left", milliseconds(300), milliseconds(300), 0, true},
        {"after the end nothing is left", milliseconds(300), milliseconds(5000), 0, true},
        {"no budget is over at once", milliseconds(0), microseconds(0), 0, true},
        {"a budget beyond an int's milliseconds is capped", milliseconds(3'000'000'000LL), microseconds(0), INT_MAX,
         false},
    };
    // A fixed start one hour past the clock's epoch means no case reads the real clock, so results
    // are repeatable.
    const Deadline::Clock::time_point start = Deadline::Clock::time_point{} + std::chrono::hours(1);
    for (const WaitCase &c : cases) {
        SCOPED_TRACE(c.title);
        const Deadline deadline(c.budget, start);
        // For a 300 ms budget checked at 100.5 ms, 199.5 ms remain and the wait is 200. A
        // 3,000,000,000 ms budget exceeds INT_MAX and is reported as INT_MAX.
        EXPECT_EQ(deadline.waitAt(start + c.at), c.wait);
        EXPECT_EQ(deadline.passedAt(start + c.at), c.passed);
        EXPECT_EQ(deadline.budget(), c.budget);
    }
}

} // namespace vezedtest
