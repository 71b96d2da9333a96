/*
 * Checks TPWatch, which collects numbered time points and logs one report when destroyed, and
 * formatTPWatchReport, which builds that report from the points. Points hold nanoseconds, and the
 * report shows truncated microseconds. It gives the total from the first to the last point, and
 * each intermediate step measured from the point before it, while id -1 marks the last point.
 * Logging tests read records through LogCapture. A watch logs only when its level passes the
 * capture threshold and its total reaches the minimum given as the third constructor argument.
 */
#include "common/helpers/TPWatch.h"

#include "LogCapture.h"
#include "common/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vezedtest {

namespace {

using common::LogLevel;
using common::helpers::TPWatch;
using common::helpers::TPWatchPoint;

struct ReportCase {
    std::string name;
    std::vector<TPWatchPoint> points;
    std::string expected;
};

class TPWatchReport : public testing::TestWithParam<ReportCase> {};

TEST_P(TPWatchReport, ListsTheStepsOnlyWhenThereAreIntermediatePoints)
{
    const ReportCase &c = GetParam();
    EXPECT_EQ(common::helpers::formatTPWatchReport(c.name, c.points), c.expected);
}

// CommCycle: total (10,000 − 1,000) / 1,000 = 9; step 2,999 ns truncates to 2 and the last 6,001
// ns to 6, summing to 8. In Steps, id 12 repeats id 7's time, giving a zero step, and ids need not
// be in order.
INSTANTIATE_TEST_SUITE_P(Points, TPWatchReport,
                         testing::Values(ReportCase{"Empty", {}, "[TPWATCH: Empty][TOTAL: 0]"},
                                         ReportCase{"Only", {{0, 0}, {-1, 1'500'999}}, "[TPWATCH: Only][TOTAL: 1500]"},
                                         // the steps are truncated on their own, so they need not add up to the total
                                         ReportCase{"CommCycle",
                                                    {{0, 1'000}, {1, 3'999}, {-1, 10'000}},
                                                    "[TPWATCH: CommCycle][TOTAL: 9][..1: 2][LAST: 6]"},
                                         ReportCase{
                                             "Steps",
                                             {{0, 0}, {7, 1'000'000}, {12, 1'000'000}, {3, 4'500'000}, {-1, 4'501'000}},
                                             "[TPWATCH: Steps][TOTAL: 4501][..7: 1000][..12: 0][..3: 3500][LAST: 1]"}));

// The recorded text of a watch's single record, or the records themselves for a failure message.
std::vector<std::string> recordedTexts(const LogCapture &capture, LogLevel level)
{
    std::vector<std::string> texts;
    for (const LogCapture::Record &record : capture.records()) {
        // The level is checked for each record as it is collected, so a wrong level fails the test
        // even when the text matches.
        EXPECT_EQ(record.level, level);
        texts.push_back(LogCapture::textOf(record.line));
    }
    return texts;
}

TEST(TPWatch, WithoutIntermediatePointsLogsOnlyTheTotal)
{
    LogCapture capture;
    {
        // Destroying the watch at the end of this block is what logs, so the capture must still be
        // alive then.
        TPWatch<2> watch("handleGetCmd", LogLevel::DebugHi, 0);
    }
    EXPECT_THAT(recordedTexts(capture, LogLevel::DebugHi),
                testing::ElementsAre(testing::MatchesRegex("\\[TPWATCH: handleGetCmd\\]\\[TOTAL: [0-9]+\\]")));
}

TEST(TPWatch, WithAnIntermediatePointLogsItAndTheLastPoint)
{
    LogCapture capture;
    {
        TPWatch<2> watch("doDiscovery", LogLevel::Info, 0);
        watch.addTP(1);
    }
    EXPECT_THAT(recordedTexts(capture, LogLevel::Info),
                testing::ElementsAre(testing::MatchesRegex(
                    "\\[TPWATCH: doDiscovery\\]\\[TOTAL: [0-9]+\\]\\[\\.\\.1: [0-9]+\\]\\[LAST: [0-9]+\\]")));
}

TEST(TPWatch, AddTPReturnsIncreasingStampsAndRecordsThem)
{
    // After two addTP calls recorded() holds three points: the one taken at construction at index
    // 0, then ids 1 and 2.
    TPWatch<3> watch("stamps", LogLevel::TraceLo, 0);
    const long long first = watch.addTP(1);
    const long long second = watch.addTP(2);
    EXPECT_LE(first, second);
    ASSERT_EQ(watch.recorded().size(), 3u);
    EXPECT_EQ(watch.recorded()[1].id, 1);
    // addTP returns the same stamp it stores in the point's nanoseconds field.
    EXPECT_EQ(watch.recorded()[2].nanoseconds, second);
}

TEST(TPWatch, RefusesMorePointsThanItHasRoomFor)
{
    LogCapture capture;
    {
        TPWatch<2> watch("full", LogLevel::Critical, 0);
        watch.addTP(1);
        watch.addTP(2); // takes the slot the destructor needs
        // The message carries a bracketed location prefix before the text, like the other
        // exceptions these tests check.
        EXPECT_THAT([&] { watch.addTP(3); }, testing::ThrowsMessage<common::OutOfRangeException>(
                                                 testing::AllOf(testing::StartsWith("["), testing::HasSubstr("]: "),
                                                                testing::EndsWith("Too many time points"))));
    }
    // the destructor cannot add its last point either; it must stay quiet rather than throw
    EXPECT_TRUE(capture.records().empty());
}

struct FilterCase {
    LogLevel watchLevel;
    LogLevel threshold;
    long long minimumUs;
    bool logged;
};

class TPWatchFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(TPWatchFilter, LogsOnlyAtOrAboveTheThresholdAndTheMinimumTotal)
{
    const FilterCase &c = GetParam();
    LogCapture capture(c.threshold);
    {
        // A watch with no intermediate points, destroyed at once: its total is near zero, so it
        // passes any small minimum but not UNREACHABLE_US.
        TPWatch<16> watch("filtered", c.watchLevel, c.minimumUs);
    }
    EXPECT_EQ(capture.records().size(), c.logged ? 1u : 0u);
}

// An hour as minimum: no test ever lasts that long, so the total always stays below it.
constexpr long long UNREACHABLE_US = 3'600'000'000LL;

// Info passes a DebugHi threshold and Debug does not. The last case's record is held back by a
// minimum no test run reaches.
INSTANTIATE_TEST_SUITE_P(Cases, TPWatchFilter,
                         testing::Values(FilterCase{LogLevel::DebugHi, LogLevel::DebugHi, 0, true},
                                         FilterCase{LogLevel::Info, LogLevel::DebugHi, 0, true},
                                         FilterCase{LogLevel::Debug, LogLevel::DebugHi, 0, false},
                                         FilterCase{LogLevel::Critical, LogLevel::TraceLo, UNREACHABLE_US, false}));

} // namespace

} // namespace vezedtest
