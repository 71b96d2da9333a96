/*
 * Exercises the logger end to end through a capture helper that sets the threshold and sink and
 * collects delivered records. It fixes the header format, threshold filtering, and the console,
 * none and file sinks. It also covers the callback's behaviour under nesting and exceptions, line
 * atomicity across threads, the hex and text dump helpers, and the throttled rotation of a full
 * file sink.
 */
#include "common/Log.h"

#include "common/LogFormat.h"
#include "common/helpers/Process.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vezedtest {

using common::Log;
using common::LogLevel;
using common::LogSink;
namespace pt = boost::posix_time;

namespace {

// Splits text at newlines; a final newline adds no empty entry, which the line counts below rely
// on.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

} // namespace

struct HeaderCase {
    const char *time;
    std::uint64_t threadId;
    LogLevel level;
    const char *expected;
};

TEST(LogHeader, TimeStampThreadIdAndTag)
{
    // Shows the header rules: fractional seconds are dropped when zero and printed with six digits
    // otherwise. The thread id is padded with zeros to five digits but never cut, and an unknown
    // level gets the " U  " tag.
    const std::vector<HeaderCase> cases = {
        {"2026-12-12 23:47:06.123456", 12, LogLevel::Warning, "2026-Dec-12 23:47:06.123456 (00012) W  "},
        {"2026-01-02 03:04:05.000000", 12, LogLevel::Info, "2026-Jan-02 03:04:05 (00012) I  "},
        {"2026-07-31 00:00:00.000001", 123456, LogLevel::TraceLo, "2026-Jul-31 00:00:00.000001 (123456) TL "},
        {"2026-02-28 12:00:00.5", 0, static_cast<LogLevel>(99), "2026-Feb-28 12:00:00.500000 (00000) U  "},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(common::formatLogHeader(pt::time_from_string(c.time), c.threadId, c.level), c.expected);
    }
}

TEST(LogRecord, LineCarriesHeaderOfTheWritingThreadAndText)
{
    LogCapture capture;
    Log(LogLevel::Notice) << "value " << 7;
    // printf-style formatting and streaming combine on one record: %05.1f turns 2.5 into 002.5,
    // and " tail" is appended after it.
    Log(LogLevel::Error).log("%s=%05.1f|%d", "ratio", 2.5, -3) << " tail";
    const std::string longText(5000, 'z');
    // 5000 characters check that long formatted text reaches the record whole.
    Log(LogLevel::Info).log("%s", longText.c_str());

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    const std::regex header(R"(^\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}(\.\d{6})? \((\d{5,})\) N  value 7$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(records[0].line, match, header)) << records[0].line;
    // The id in the header matches getCurrentThreadId of the writing thread.
    EXPECT_EQ(std::stoull(match[2].str()), static_cast<unsigned long long>(common::helpers::getCurrentThreadId()));
    EXPECT_EQ(records[0].level, LogLevel::Notice);
    EXPECT_EQ(LogCapture::textOf(records[1].line), "ratio=002.5|-3 tail");
    EXPECT_EQ(LogCapture::textOf(records[2].line), longText);
}

struct ThresholdCase {
    LogLevel threshold;
    LogLevel level;
    bool delivered;
};

TEST(LogRecord, ThresholdDropsLowerLevels)
{
    const std::vector<ThresholdCase> cases = {
        {LogLevel::Info, LogLevel::Debug, false},     {LogLevel::Info, LogLevel::Info, true},
        {LogLevel::Info, LogLevel::Warning, true},    {LogLevel::Critical, LogLevel::Error, false},
        {LogLevel::TraceLo, LogLevel::TraceLo, true}, {LogLevel::Trace, LogLevel::TraceLo, false},
    };
    for (const ThresholdCase &c : cases) {
        // A record is delivered exactly when its level is at or above the threshold; for example,
        // Error under Critical is dropped.
        LogCapture capture(c.threshold);
        EXPECT_EQ(Log::getThreshold(), c.threshold);
        Log(c.level) << "x";
        EXPECT_EQ(capture.records().size(), c.delivered ? 1u : 0u)
            << "threshold " << c.threshold << ", level " << c.level;
    }
}

TEST(LogSinks, ConsolePrintsOnlySurvivingRecordsNonePrintsNothing)
{
    {
        LogCapture capture(LogLevel::Info, LogSink::Console);
        testing::internal::CaptureStdout();
        Log(LogLevel::Debug) << "hidden";
        Log(LogLevel::Warning) << "shown";
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(lines(printed).size(), 1u) << printed;
        EXPECT_TRUE(printed.ends_with(" W  shown\n")) << printed;
        ASSERT_EQ(capture.records().size(), 1u);
        // The console line is the same text the capture received, plus a newline.
        EXPECT_EQ(capture.records()[0].line + "\n", printed);
    }
    {
        // With the None sink nothing is printed, but the record still reaches the capture.
        LogCapture capture(LogLevel::TraceLo, LogSink::None);
        testing::internal::CaptureStdout();
        Log(LogLevel::Critical) << "callback only";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(capture.records().size(), 1u);
    }
}

TEST(LogSinks, FileSinkAppendsOneLinePerRecord)
{
    TempDir dir;
    const std::string path = dir.file("vezed.log");
    // Existing content stays, because the file sink appends rather than truncating.
    writeFile(path, "earlier line\n");
    LogCapture capture(LogLevel::TraceLo, LogSink::File);
    Log::setSink(LogSink::File, path);
    EXPECT_EQ(Log::getSink(), (std::pair<LogSink, std::optional<std::string>>{LogSink::File, path}));

    Log(LogLevel::Info) << "first";
    Log(LogLevel::Info) << "second";

    const auto written = lines(readFile(path));
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], "earlier line");
    EXPECT_EQ(written[1], capture.records()[0].line);
    EXPECT_EQ(LogCapture::textOf(written[2]), "second");
}

TEST(LogSinks, FileSinkWithoutPathOrWithUnwritablePathStillFeedsTheCallback)
{
    TempDir dir;
    LogCapture capture(LogLevel::TraceLo, LogSink::File);
    Log(LogLevel::Info) << "no path";
    Log::setSink(LogSink::File, dir.file("missing-dir/vezed.log"));
    Log(LogLevel::Info) << "bad path";
    EXPECT_EQ(capture.records().size(), 2u);
    // Neither the absent path nor the missing directory makes a file appear, yet both records are
    // delivered.
    EXPECT_TRUE(boost::filesystem::is_empty(dir.path()));
}

TEST(LogCallback, RunsOutsideTheLockSoItMayLogItself)
{
    LogCapture capture;
    std::atomic<int> nested{0};
    Log::setCallback([&](LogLevel, const std::string &line) {
        if (line.ends_with("outer")) {
            ++nested;
            Log(LogLevel::Info) << "inner"; // would deadlock if called under the log's lock
        } else if (line.ends_with("inner")) {
            ++nested;
        }
    });
    Log(LogLevel::Info) << "outer";
    // A count of two shows the inner record went through the same callback while the outer call
    // was still running.
    EXPECT_EQ(nested.load(), 2);
}

TEST(LogCallback, ThrowingCallbackNeverEscapesTheRecord)
{
    LogCapture capture;
    Log::setCallback([](LogLevel, const std::string &) { throw std::runtime_error("callback failed"); });
    EXPECT_NO_THROW(Log(LogLevel::Error) << "still fine");
    // An empty function clears the callback; logging afterwards must still not throw.
    Log::setCallback({});
    EXPECT_NO_THROW(Log(LogLevel::Error) << "no callback, no sink");
}

TEST(LogConcurrency, LinesFromManyThreadsNeverInterleave)
{
    TempDir dir;
    const std::string path = dir.file("threads.log");
    LogCapture capture(LogLevel::TraceLo, LogSink::File);
    Log::setSink(LogSink::File, path);
    constexpr int THREADS = 4;
    constexpr int RECORDS = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < RECORDS; ++i) {
                if (i % 50 == 0) {
                    // Changes the threshold mid-run, so settings updates race with writes.
                    Log::setThreshold(LogLevel::TraceLo); // settings change while others write
                }
                Log(LogLevel::Info) << "writer " << t << " record " << i << ' ' << std::string(100, 'a' + t);
            }
        });
    }
    for (auto &writer : writers) {
        writer.join();
    }
    // The backreference needs 100 copies of one letter after the record number, so a line mixed
    // from two writers fails to match.
    const std::regex expected(R"(^.* I  writer (\d) record \d+ ([a-d])\2{99}$)");
    const auto written = lines(readFile(path));
    // All 800 records must appear as separate lines, and every one must reach the capture.
    ASSERT_EQ(written.size(), static_cast<std::size_t>(THREADS * RECORDS));
    for (const std::string &line : written) {
        ASSERT_TRUE(std::regex_match(line, expected)) << line;
    }
    EXPECT_EQ(capture.records().size(), static_cast<std::size_t>(THREADS * RECORDS));
}

TEST(LogBuffers, HexAndTextDumps)
{
    LogCapture capture(LogLevel::Debug);
    const unsigned char hex[] = {0x00, 0xFF, 0x7A};
    // Each byte is written as two lowercase hex digits and a space, trailing space included.
    common::logBinaryArray(hex, sizeof(hex), "rx: ", LogLevel::Debug);
    const char text[] = {'A', '\n', 'B', '\x7f', ' ', '~'};
    // Printable characters, space and '~' included, are kept, while newline and 0x7f become two
    // hex digits in braces.
    common::logAsText(text, sizeof(text), "tx: ", LogLevel::Info);
    // A zero length still logs the prefix alone.
    common::logBinaryArray(hex, 0, "empty: ", LogLevel::Debug);
    // DebugLo is below the Debug threshold, so this dump is dropped and only three records remain.
    common::logAsText(text, sizeof(text), "dropped: ", LogLevel::DebugLo);

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(LogCapture::textOf(records[0].line), "rx: 00 ff 7a ");
    EXPECT_EQ(records[0].level, LogLevel::Debug);
    EXPECT_EQ(LogCapture::textOf(records[1].line), "tx: A{0a}B{7f} ~");
    EXPECT_EQ(LogCapture::textOf(records[2].line), "empty: ");
}

// The rotation check runs at most every five seconds: the first record rotates a full file,
// a second full file within the interval waits.
TEST(LogHousekeeping, RecordsRotateAFullFileAtMostOncePerInterval)
{
    TempDir dir;
    const std::string path = dir.file("vezed.log");
    writeFile(path, std::string(1000, 'x'));
    LogCapture capture(LogLevel::TraceLo, LogSink::File);
    Log::setSink(LogSink::File, path);
    // Count 3 and limit 1000 bytes; the 1000-byte file written above already meets the limit.
    Log::setFileSinkRotateParams(3, 1000);

    Log(LogLevel::Info) << "triggers rotation";
    EXPECT_TRUE(boost::filesystem::exists(path + ".1"));
    EXPECT_FALSE(boost::filesystem::exists(path));

    writeFile(path, std::string(2000, 'y'));
    Log(LogLevel::Info) << "within the interval";
    // Even an explicit housekeeping call does not rotate the 2000-byte file within the interval.
    Log::fileSinkHousekeeping();
    EXPECT_FALSE(boost::filesystem::exists(path + ".2"));
    EXPECT_TRUE(boost::filesystem::exists(path));
}

} // namespace vezedtest
