#include "common/helpers/ProgressDetector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vezedtest {

namespace {

using common::helpers::ProgressDetector;
using namespace std::chrono_literals;

// Long enough that an unchanged value checked right away is always still within it.
constexpr long long GENEROUS_TIMEOUT_MS = 60'000;
constexpr long long SHORT_TIMEOUT_MS = 30;
constexpr auto PAST_SHORT_TIMEOUT = 60ms;

TEST(ProgressDetector, ANewValueIsAlwaysProgress)
{
    ProgressDetector<long long> detector(0, 0);
    EXPECT_TRUE(detector.isProgress(1));
    EXPECT_TRUE(detector.isProgress(2));
    EXPECT_TRUE(detector.isProgress(1)); // any change counts, not only growth
}

TEST(ProgressDetector, AnUnchangedValueIsProgressOnlyWithinTheTimeout)
{
    ProgressDetector<long long> generous(5, GENEROUS_TIMEOUT_MS);
    EXPECT_TRUE(generous.isProgress(5));

    ProgressDetector<long long> none(5, 0);
    EXPECT_FALSE(none.isProgress(5));
}

TEST(ProgressDetector, StallsAfterTheTimeoutAndANewValueRestartsTheTiming)
{
    ProgressDetector<long long> detector(100, SHORT_TIMEOUT_MS);
    std::this_thread::sleep_for(PAST_SHORT_TIMEOUT);
    EXPECT_FALSE(detector.isProgress(100));
    EXPECT_FALSE(detector.isProgress(100));

    EXPECT_TRUE(detector.isProgress(200));
    std::this_thread::sleep_for(PAST_SHORT_TIMEOUT);
    EXPECT_FALSE(detector.isProgress(200));
}

TEST(ProgressDetector, TheTimingStartsAtTheLastChangeNotAtTheLastCall)
{
    // Each sleep alone stays below the time-out, both together exceed it.
    constexpr long long TIMEOUT_MS = 50;
    ProgressDetector<long long> detector(0, TIMEOUT_MS);
    EXPECT_TRUE(detector.isProgress(1));
    std::this_thread::sleep_for(30ms);
    static_cast<void>(detector.isProgress(1));
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(detector.isProgress(1));
}

} // namespace

} // namespace vezedtest
