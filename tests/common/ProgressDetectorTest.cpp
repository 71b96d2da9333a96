/*
 * Checks ProgressDetector<long long>: a changed value always counts as progress, and an unchanged
 * one counts only until the time-out, measured from the last change, has passed. ManualClock hands
 * each detector a Now callback that reads the clock's own time point. Each test therefore moves
 * time in explicit steps, and the results do not depend on the machine's speed. The last test uses
 * the default steady clock with bounds that a real clock cannot miss.
 */
#include "common/helpers/ProgressDetector.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vezedtest {

namespace {

using common::helpers::ProgressDetector;
using namespace std::chrono_literals;

// A clock that moves only when the test moves it.
class ManualClock {
public:
    ProgressDetector<long long>::Now source()
    {
        // The lambda captures this, so the clock must outlive every detector given this source;
        // each call reads m_now as it is at that moment.
        return [this] { return m_now; };
    }
    void advance(std::chrono::milliseconds by) { m_now += by; }

private:
    // Starts one hour past the clock's epoch; the tests only rely on differences from it.
    ProgressDetector<long long>::Clock::time_point m_now{1h};
};

constexpr long long TIMEOUT_MS = 30;

TEST(ProgressDetector, ANewValueIsAlwaysProgress)
{
    ManualClock clock;
    ProgressDetector<long long> detector(0, 0, clock.source());
    EXPECT_TRUE(detector.isProgress(1));
    clock.advance(1h);
    EXPECT_TRUE(detector.isProgress(2));
    // A value that goes back down is still a change, so it counts as progress.
    EXPECT_TRUE(detector.isProgress(1)); // any change counts, not only growth
}

TEST(ProgressDetector, AnUnchangedValueIsProgressOnlyWithinTheTimeout)
{
    ManualClock clock;
    ProgressDetector<long long> detector(5, TIMEOUT_MS, clock.source());
    EXPECT_TRUE(detector.isProgress(5));
    // 29 ms after the start is still within the 30 ms window.
    clock.advance(std::chrono::milliseconds(TIMEOUT_MS - 1));
    EXPECT_TRUE(detector.isProgress(5));
    // At exactly 30 ms the unchanged value no longer counts, so the window's end is exclusive.
    clock.advance(1ms);
    EXPECT_FALSE(detector.isProgress(5));

    // A zero time-out leaves no window at all: an unchanged value is a stall at once.
    ProgressDetector<long long> none(5, 0, clock.source());
    EXPECT_FALSE(none.isProgress(5));
}

TEST(ProgressDetector, StallsAfterTheTimeoutAndANewValueRestartsTheTiming)
{
    ManualClock clock;
    ProgressDetector<long long> detector(100, TIMEOUT_MS, clock.source());
    // Construction itself starts the timing, so 60 ms without any call is already a stall.
    clock.advance(2 * std::chrono::milliseconds(TIMEOUT_MS));
    EXPECT_FALSE(detector.isProgress(100));
    EXPECT_FALSE(detector.isProgress(100));

    // A new value restarts the timing, and the same value right after is still within the fresh
    // window.
    EXPECT_TRUE(detector.isProgress(200));
    EXPECT_TRUE(detector.isProgress(200));
    clock.advance(std::chrono::milliseconds(TIMEOUT_MS));
    EXPECT_FALSE(detector.isProgress(200));
}

TEST(ProgressDetector, TheTimingStartsAtTheLastChangeNotAtTheLastCall)
{
    // Each step alone stays below the time-out, both together reach it.
    ManualClock clock;
    // The 1 at 0 ms starts the timing. The repeated 1 at 15 ms does not restart it, so by 30 ms
    // the stall is seen.
    ProgressDetector<long long> detector(0, TIMEOUT_MS, clock.source());
    EXPECT_TRUE(detector.isProgress(1));
    clock.advance(std::chrono::milliseconds(TIMEOUT_MS / 2));
    EXPECT_TRUE(detector.isProgress(1));
    clock.advance(std::chrono::milliseconds(TIMEOUT_MS / 2));
    EXPECT_FALSE(detector.isProgress(1));
}

TEST(ProgressDetector, TheSteadyClockIsTheDefault)
{
    // Only a generous time-out can be checked against a clock that moves by itself.
    ProgressDetector<long long> generous(5, 60'000);
    EXPECT_TRUE(generous.isProgress(5));
    ProgressDetector<long long> none(5, 0);
    EXPECT_FALSE(none.isProgress(5));
}

} // namespace

} // namespace vezedtest
