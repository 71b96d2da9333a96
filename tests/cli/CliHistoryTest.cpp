// vezed-cli history over a history folder the panel's recorder made, whole and damaged.
#include "CliProcess.h"
#include "TempDir.h"
#include "TextPattern.h"

#include "vxrecords/HistoryFiles.h"
#include "vxrecords/HistoryWriter.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// 2026-12-01T08:00:00Z
constexpr std::int64_t T0 = 1'796'112'000'000;
// Milliseconds in a day. T0 / DAY_MS is T0's day number, and adding 1 gives the following day,
// which is used to name that day's history file.
constexpr std::int64_t DAY_MS = 86'400'000;

// Records three timestamps: at T0, Tank.level 41.5 and =Pump 1; at T0+1s, Tank.level 0.1; at
// T0+2s, Tank.level 0.1 marked Stale.
std::string makeHistory(const vezedtest::TempDir &dir)
{
    const std::string folder = dir.file("history");
    vxrecords::HistoryWriter writer(folder, {});
    writer.open(T0);
    using vxrecords::HistoryQuality;
    writer.record({{"Tank.level", T0, 41.5, HistoryQuality::Good}, {"=Pump", T0, 1, HistoryQuality::Good}}, T0);
    writer.record({{"Tank.level", T0 + 1000, 0.1, HistoryQuality::Good}}, T0 + 1000);
    // The stale sample still carries a value, but the CLI shows it as a gap: an empty CSV field or
    // a JSON null.
    writer.record({{"Tank.level", T0 + 2000, 0.1, HistoryQuality::Stale}}, T0 + 2000);
    return folder;
}

TEST(CliHistory, CsvOfTheNamesAskedForInTheRange)
{
    vezedtest::TempDir dir;
    const std::string folder = makeHistory(dir);
    // Only Tank.level is named, so =Pump is left out. The row at 08:00:00 is still expected
    // although --from is half a second later, so the sample in force at the start of the range is
    // included.
    const clitest::CliResult result = clitest::runCli(
        {"history", folder, "Tank.level", "--from", "2026-12-01T08:00:00.500Z", "--to", "2026-12-01T09:00Z"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The expected CSV uses CRLF line endings, quotes names, and writes times with milliseconds in
    // UTC.
    EXPECT_EQ(result.out, "name,time,value,quality\r\n"
                          "\"Tank.level\",2026-12-01T08:00:00.000Z,41.5,good\r\n"
                          "\"Tank.level\",2026-12-01T08:00:01.000Z,0.1,good\r\n"
                          "\"Tank.level\",2026-12-01T08:00:02.000Z,,stale\r\n");
}

TEST(CliHistory, JsonOfEveryNameWithNullForAGap)
{
    vezedtest::TempDir dir;
    const std::string folder = makeHistory(dir);
    const clitest::CliResult result =
        clitest::runCli({"history", folder, "--from", "2026-12-01", "--to", "2026-12-02", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const boost::json::array rows = boost::json::parse(result.out).as_array();
    // With no name given, every name is exported. The expected order is =Pump first, then
    // Tank.level's three samples in time order.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("name").as_string(), "=Pump");
    EXPECT_EQ(rows[1].at("value").as_double(), 41.5);
    EXPECT_TRUE(rows[3].at("value").is_null());
    EXPECT_EQ(rows[3].at("quality").as_string(), "stale");
}

// JSON has no number for an infinite value (Boost would write a bare Infinity, which no reader
// takes): it is the word, as a string. A whole number is written as one.
TEST(CliHistory, JsonCarriesAnInfiniteValueAsAWord)
{
    vezedtest::TempDir dir;
    const std::string folder = dir.file("history");
    {
        // The writer lives in an inner block so it is destroyed before the CLI reads the folder.
        vxrecords::HistoryWriter writer(folder, {});
        writer.open(T0);
        using vxrecords::HistoryQuality;
        writer.record({{"Flow", T0, std::numeric_limits<double>::infinity(), HistoryQuality::Good}}, T0);
        writer.record({{"Flow", T0 + 1000, -std::numeric_limits<double>::infinity(), HistoryQuality::Good}}, T0 + 1000);
        writer.record({{"Flow", T0 + 2000, 20.0, HistoryQuality::Good}}, T0 + 2000);
    }
    const clitest::CliResult result =
        clitest::runCli({"history", folder, "Flow", "--from", "2026-12-01", "--to", "2026-12-02", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    boost::system::error_code error;
    // Parsing into an error code makes a bare Infinity in the output fail the assertion with the
    // text shown.
    const boost::json::value parsed = boost::json::parse(result.out, error);
    ASSERT_FALSE(error) << result.out;
    const boost::json::array &rows = parsed.as_array();
    ASSERT_EQ(rows.size(), 3u) << result.out;
    EXPECT_EQ(rows[0].at("value"), boost::json::value("Infinity"));
    EXPECT_EQ(rows[1].at("value"), boost::json::value("-Infinity"));
    // 20 is checked on the raw text because the parsed value would compare equal whether it was
    // written as 20 or 20.0. The pattern requires 20 followed directly by a comma or a closing
    // brace.
    EXPECT_TRUE(clitest::containsPattern(result.out, R"("value":20[,}])")) << result.out;
}

TEST(CliHistory, ADamagedDayIsLeftOutWithAWarningAndExitFive)
{
    vezedtest::TempDir dir;
    const std::string folder = makeHistory(dir);
    // Puts non-database bytes under the next day's file name. The requested range, which runs to
    // 23:00 on that day, covers that file.
    std::ofstream(folder + "/" + vxrecords::historyFileNameForDay(T0 / DAY_MS + 1)) << "not a database";
    const clitest::CliResult result =
        clitest::runCli({"history", folder, "Tank.level", "--from", "2026-12-01", "--to", "2026-12-02T23:00Z"});
    // Exit 5 means the result is partial: the intact first day is still printed, and the damaged
    // file is named on standard error.
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(clitest::containsPattern(result.out, "^name,time,value,quality\r\n\"Tank.level\",")) << result.out;
    EXPECT_TRUE(clitest::containsPattern(result.err, "^vezed-cli: history of 2026-12-02\\.sqlite left out: "))
        << result.err;
}

TEST(CliHistory, BadArgumentsAreUsageErrors)
{
    vezedtest::TempDir dir;
    const std::string folder = makeHistory(dir);
    // The three cases are an unreadable time, --from after --to, and a folder that does not exist.
    // Each must exit 2 with nothing on standard output.
    const std::vector<std::vector<std::string>> cases = {
        {"history", folder, "--from", "noon"},
        {"history", folder, "--from", "2026-12-02", "--to", "2026-12-01"},
        {"history", dir.file("missing")},
    };
    for (const auto &arguments : cases) {
        const clitest::CliResult result = clitest::runCli(arguments);
        // The case's last argument is printed to identify which case failed.
        EXPECT_EQ(result.exitCode, 2) << arguments.back() << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

} // namespace
