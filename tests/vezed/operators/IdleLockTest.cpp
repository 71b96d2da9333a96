/*
 * Checks the idle lock by stepping a clock by hand: after the idle time it counts down, a touch
 * makes it attended again, it becomes due to lock when the count ends, and an idle time of zero
 * never locks.
 */
#include "vezed/operators/IdleLock.h"

#include <gtest/gtest.h>

namespace {

using vezed::IdleLock;

TEST(IdleLock, CountsDownAfterTheIdleTimeATouchDismissesItAndZeroNeverLocks)
{
    IdleLock idle;
    idle.setIdleMs(300'000, 0);
    struct Step {
        std::int64_t atMs;
        bool touch;
        IdleLock::State state;
        int secondsLeft;
    };
    // With 300000 ms idle the countdown starts at 20 seconds; 630999 still shows 1 second left,
    // and 631000, 20 s after 611000, is due to lock.
    const Step steps[] = {
        {299'999, false, IdleLock::State::Attended, 0},      {300'000, false, IdleLock::State::CountingDown, 20},
        {310'500, false, IdleLock::State::CountingDown, 10}, {311'000, true, IdleLock::State::Attended, 0},
        {611'000, false, IdleLock::State::CountingDown, 20}, {630'999, false, IdleLock::State::CountingDown, 1},
        {631'000, false, IdleLock::State::DueToLock, 0},
    };
    for (const Step &step : steps) {
        if (step.touch) {
            idle.touched(step.atMs);
        }
        EXPECT_EQ(idle.state(step.atMs), step.state) << step.atMs;
        EXPECT_EQ(idle.secondsLeft(step.atMs), step.secondsLeft) << step.atMs;
    }
    EXPECT_EQ(idle.nextChangeMs(311'000), 611'000);

    idle.setIdleMs(0, 700'000);
    EXPECT_EQ(idle.state(100'000'000), IdleLock::State::Attended);
    // -1 means no change is ever coming.
    EXPECT_EQ(idle.nextChangeMs(100'000'000), -1);
}

} // namespace
