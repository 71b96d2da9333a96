/*
 * Checks the level and sink tables: each level's name, four-character tag, stream output and
 * stream input must agree. Enumeration follows table order and stops when the callback returns
 * false. Unknown names or values throw OutOfRangeException with a message naming the offending
 * item. Reading from an exhausted stream fails quietly without touching the target.
 */
#include "common/LogLevel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vezedtest {

using common::LogLevel;
using common::LogSink;

struct LevelRow {
    LogLevel level;
    const char *name;
    const char *tag;
};

TEST(LogLevelTable, NamesTagsAndStreamsAgree)
{
    const std::vector<LevelRow> rows = {
        {LogLevel::TraceLo, "TraceLo", " TL "},   {LogLevel::Trace, "Trace", " T  "},
        {LogLevel::TraceHi, "TraceHi", " TH "},   {LogLevel::DebugLo, "DebugLo", " DL "},
        {LogLevel::Debug, "Debug", " D  "},       {LogLevel::DebugHi, "DebugHi", " DH "},
        {LogLevel::Info, "Info", " I  "},         {LogLevel::Notice, "Notice", " N  "},
        {LogLevel::Warning, "Warning", " W  "},   {LogLevel::Error, "Error", " E  "},
        {LogLevel::Critical, "Critical", " C  "},
    };
    // This is asserted first, so a level added to the table without a row here stops the test
    // before the loop.
    ASSERT_EQ(common::getNumberOfLogLevels(), static_cast<int>(rows.size()));
    for (const LevelRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(common::getLogLevelTag(row.level), row.tag);
        std::ostringstream out;
        out << row.level;
        EXPECT_EQ(out.str(), row.name);
        // Leading spaces and a trailing word show that the reader skips whitespace and takes only
        // one word.
        std::istringstream in(std::string("  ") + row.name + " rest");
        // Starts from Critical, so for every row but the last, a read that left the value alone
        // would fail the check.
        LogLevel read = LogLevel::Critical;
        in >> read;
        EXPECT_EQ(read, row.level);
    }
    // Values outside the table get the tag " U  " instead of throwing.
    EXPECT_STREQ(common::getLogLevelTag(static_cast<LogLevel>(11)), " U  ");
    EXPECT_STREQ(common::getLogLevelTag(static_cast<LogLevel>(-1)), " U  ");
}

TEST(LogLevelTable, EnumerationFollowsTableOrderAndStopsOnFalse)
{
    std::vector<std::string> sinks;
    common::enumerateSinks([&](LogSink, const char *name) {
        sinks.emplace_back(name);
        return true;
    });
    EXPECT_EQ(sinks, (std::vector<std::string>{"File", "None", "Console"}));
    EXPECT_EQ(common::getNumberOfLogSinks(), 3);

    std::vector<LogLevel> levels;
    common::enumerateLevels([&](LogLevel level, const char *) {
        levels.push_back(level);
        // Returning false on DebugLo ends the walk after that level has been visited, so DebugLo
        // is still recorded.
        return level != LogLevel::DebugLo;
    });
    EXPECT_EQ(levels,
              (std::vector<LogLevel>{LogLevel::TraceLo, LogLevel::Trace, LogLevel::TraceHi, LogLevel::DebugLo}));
}

struct BadWord {
    const char *text;
    bool asSink;
};

TEST(LogLevelTable, UnknownNamesAndValuesThrowWithTheOffendingItem)
{
    // Names are matched exactly, so a settings file with "warning" is refused, not guessed.
    const std::vector<BadWord> words = {
        {"warning", false}, {"TRACE", false}, {"Warn", false}, {"file", true}, {"Consol", true}};
    for (const BadWord &word : words) {
        SCOPED_TRACE(word.text);
        std::istringstream in(word.text);
        try {
            if (word.asSink) {
                LogSink sink{};
                in >> sink;
            } else {
                LogLevel level{};
                in >> level;
            }
            FAIL() << "accepted";
        } catch (const common::OutOfRangeException &e) {
            const std::string what = e.what();
            EXPECT_EQ(what.front(), '[');
            EXPECT_NE(what.find("]: "), std::string::npos);
            // The message keeps the bracketed location prefix and ends with the exact word that
            // was refused.
            EXPECT_TRUE(what.ends_with(std::string("Unknown string: ") + word.text)) << what;
        }
    }

    std::ostringstream out;
    EXPECT_THROW(out << static_cast<LogLevel>(42), common::OutOfRangeException);
    std::string what;
    try {
        out << static_cast<LogSink>(-3);
    } catch (const common::OutOfRangeException &e) {
        what = e.what();
    }
    // Writing an out-of-range value throws too, and the message names its integer.
    EXPECT_TRUE(what.ends_with("Unknown item: -3")) << what;
}

TEST(LogLevelTable, ReadingFromAnExhaustedStreamLeavesTheValue)
{
    std::istringstream in("   ");
    LogSink sink = LogSink::File;
    in >> sink;
    // With only whitespace, extraction sets failbit instead of throwing, and the sink keeps its
    // earlier value.
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(sink, LogSink::File);
}

} // namespace vezedtest
