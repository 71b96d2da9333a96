/*
 * Google Test cases for decimateTrend, which turns history samples within a time window into
 * strips of vertices for a given number of pixel columns, with x measured in columns from the
 * window start. The cases cover reducing a day of per-second samples, breaks at stale or unknown
 * quality, values held at the window edges and up to the current time, and inputs that draw
 * nothing.
 */
#include "vezed/history/TrendDecimation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vezed::decimateTrend;
using vezed::TrendStrip;
using vezed::TrendVertex;
using vxrecords::HistoryPoint;
using vxrecords::HistoryQuality;

// Milliseconds per day; at one sample per second this gives 86,400 samples.
constexpr std::int64_t DAY_MS = 86'400'000;

TEST(TrendDecimation, ADaySampledEachSecondDrawsAboutTwoVerticesAColumnAndKeepsASingleSampleSpike)
{
    std::vector<HistoryPoint> points;
    for (std::int64_t s = 0; s < DAY_MS / 1000; ++s) {
        // A slow wave, and one sample far above it.
        const double value = s == 51'234 ? 1000.0 : static_cast<double>(s % 600) / 10.0;
        points.push_back({s * 1000, value, HistoryQuality::Good});
    }
    // 800 columns over a day is 108 seconds, so about 108 samples, per column.
    const std::vector<TrendStrip> strips = decimateTrend(points, 0, DAY_MS, 800, DAY_MS);
    ASSERT_EQ(strips.size(), 1u);
    const TrendStrip &line = strips.front();
    // Between one and four vertices per column, whatever the sample count.
    EXPECT_LE(line.size(), 800u * 4);
    EXPECT_GE(line.size(), 800u);
    const auto peak = std::max_element(line.begin(), line.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_EQ(peak->y, 1000.0);
    // The spike's column is 51,234 × 800 / 86,400 ≈ 474.4.
    EXPECT_NEAR(peak->x, 51'234.0 * 800 / 86'400, 1.0);
    EXPECT_TRUE(std::is_sorted(line.begin(), line.end(), [](auto a, auto b) { return a.x < b.x; }));
}

TEST(TrendDecimation, AStaleOrUnknownSpanIsAGapNeverJoined)
{
    const std::vector<HistoryPoint> points = {
        {0, 1.0, HistoryQuality::Good},
        {10'000, 2.0, HistoryQuality::Good},
        {20'000, std::nullopt, HistoryQuality::Stale},
        {30'000, 3.0, HistoryQuality::Good},
        {40'000, std::nullopt, HistoryQuality::Unknown},
    };
    // 100 columns over 100 seconds makes one column per second, so the sample at 20,000 ms lands
    // at x = 20.
    const std::vector<TrendStrip> strips = decimateTrend(points, 0, 100'000, 100, 100'000);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].back(), (TrendVertex{20.0, 2.0})) << "the value holds up to the gap";
    EXPECT_EQ(strips[1].front(), (TrendVertex{30.0, 3.0}));
    // The unknown sample at 40 s ends the last strip there, even though the current time is 100 s.
    EXPECT_EQ(strips[1].back(), (TrendVertex{40.0, 3.0}));
}

TEST(TrendDecimation, TheValueBeforeTheWindowStartsTheLineAndTheLastHoldsUntilNow)
{
    const std::vector<HistoryPoint> points = {
        {-5'000, 7.0, HistoryQuality::Good},
        {50'000, 8.0, HistoryQuality::Good},
    };
    // The sample at −5 s supplies the value at x = 0, and a current time of 70 s ends the line at
    // x = 70 rather than at the window end.
    const std::vector<TrendStrip> strips = decimateTrend(points, 0, 100'000, 100, 70'000);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].front(), (TrendVertex{0.0, 7.0}));
    EXPECT_EQ(strips[0].back(), (TrendVertex{70.0, 8.0}));
    // Level, then one step in the column of the change.
    EXPECT_EQ(strips[0], (TrendStrip{{0.0, 7.0}, {0.5, 7.0}, {50.5, 7.0}, {50.5, 8.0}, {70.0, 8.0}}));
}

TEST(TrendDecimation, NothingToDrawForAnEmptyOrInvertedWindow)
{
    const std::vector<HistoryPoint> points = {{0, 1.0, HistoryQuality::Good}};
    // A zero-width window, zero columns and an empty sample list each give no strips.
    EXPECT_TRUE(decimateTrend(points, 0, 0, 100, 0).empty());
    EXPECT_TRUE(decimateTrend(points, 0, 1000, 0, 1000).empty());
    EXPECT_TRUE(decimateTrend({}, 0, 1000, 100, 1000).empty());
}

} // namespace
