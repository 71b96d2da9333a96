/*
 * Checks that changeFileDate and getFileDate convert between a packed DOS date-time and a file's
 * last write time in local time. Each test starts from a fresh one-byte file in a temporary
 * directory. It sets the date through one side and reads it back through the other or through
 * boost::filesystem. The tests cover two-second rounding, the 1980-2107 range, refused field
 * values and the debug record left when the file is missing.
 */
#include "common/utils/FileDate.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "ZipTestArchive.h"

#include <boost/filesystem/operations.hpp>
#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <ctime>

namespace {

namespace fs = boost::filesystem;
using common::utils::changeFileDate;
using common::utils::getFileDate;
using vezedtest::dosDateTime;

// Builds the expected time_t from local calendar fields, because a DOS date carries no time zone
// and is read as local time.
std::time_t localTime(int year, int month, int day, int hours, int minutes, int seconds)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hours;
    local.tm_min = minutes;
    local.tm_sec = seconds;
    // -1 lets mktime decide whether daylight saving applies on that date, so summer dates do not
    // come out an hour off.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The constructor writes the file before each test, so every test starts with an existing regular
// file.
class FileDateTest : public ::testing::Test {
protected:
    FileDateTest() { vezedtest::writeFile(m_file.string(), "x"); }

    vezedtest::TempDir m_dir;
    // Initialised from m_dir, so m_dir must stay declared first; members are built in declaration
    // order.
    fs::path m_file = m_dir.path() / "file.txt";
};

TEST_F(FileDateTest, ChangeFileDateSetsTheLocalTimeItEncodes)
{
    ASSERT_TRUE(changeFileDate(m_file, dosDateTime(2024, 5, 17, 10, 20, 30)));
    EXPECT_EQ(fs::last_write_time(m_file), localTime(2024, 5, 17, 10, 20, 30));
}

TEST_F(FileDateTest, GetFileDateRoundsOddSecondsDown)
{
    fs::last_write_time(m_file, localTime(2024, 5, 17, 10, 20, 31));
    // DOS time keeps seconds halved: 31 is stored as 31 / 2 = 15 and reads back as 30.
    EXPECT_EQ(getFileDate(m_file), dosDateTime(2024, 5, 17, 10, 20, 30));
}

TEST_F(FileDateTest, EveryFieldSurvivesARoundTripAtTheEndsOfItsRange)
{
    // The first and second dates are the lowest and highest a DOS date can hold, with year field 0
    // and 127. The third is a leap day.
    for (const std::uint32_t date : {dosDateTime(1980, 1, 1, 0, 0, 0), dosDateTime(2107, 12, 31, 23, 59, 58),
                                     dosDateTime(2000, 2, 29, 12, 34, 56), dosDateTime(2038, 1, 19, 3, 14, 8)}) {
        SCOPED_TRACE(date);
        ASSERT_TRUE(changeFileDate(m_file, date));
        EXPECT_EQ(getFileDate(m_file), date);
    }
}

// A directory, a missing path, and times outside 1980-2107 all give boost::none instead of a date.
TEST_F(FileDateTest, GetFileDateIsEmptyForWhatHasNoDosDate)
{
    EXPECT_EQ(getFileDate(m_dir.path()), boost::none) << "directory";
    EXPECT_EQ(getFileDate(m_dir.path() / "missing"), boost::none) << "missing file";

    // Outside 1980-2107 a DOS date would be a different, wrong date.
    fs::last_write_time(m_file, localTime(1979, 12, 31, 23, 0, 0));
    EXPECT_EQ(getFileDate(m_file), boost::none) << "before 1980";
    fs::last_write_time(m_file, localTime(2108, 1, 1, 1, 0, 0));
    EXPECT_EQ(getFileDate(m_file), boost::none) << "after 2107";
}

TEST_F(FileDateTest, ChangeFileDateRejectsInvalidFieldsAndLeavesTheFileAlone)
{
    const std::time_t before = localTime(2001, 2, 3, 4, 5, 6);
    fs::last_write_time(m_file, before);
    const std::uint32_t valid = dosDateTime(2024, 5, 17, 10, 20, 30);
    // Each case clears one bit field of a valid date and may put an out-of-range value in it. Day
    // is 5 bits at 16, month is 4 bits at 21, hour is 5 bits at 11 and minute is 6 bits at 5.
    // Seconds are halved, so 30 in the low 5 bits means second 60.
    const struct {
        const char *what;
        std::uint32_t date;
    } cases[] = {
        {"day 0", valid & ~(0x1Fu << 16)},
        {"month 0", valid & ~(0x0Fu << 21)},
        {"month 13", (valid & ~(0x0Fu << 21)) | (13u << 21)},
        {"hour 24", (valid & ~(0x1Fu << 11)) | (24u << 11)},
        {"minute 60", (valid & ~(0x3Fu << 5)) | (60u << 5)},
        {"second 60", (valid & ~0x1Fu) | 30u},
        {"all zero", 0},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(changeFileDate(m_file, c.date)) << c.what;
        // A refused date must not touch the file: the time set beforehand is still there.
        EXPECT_EQ(fs::last_write_time(m_file), before) << c.what;
    }
}

TEST_F(FileDateTest, ChangeFileDateOfAMissingFileFailsWithADebugRecord)
{
    // Captures log records from here on, so only the call below can add one.
    const vezedtest::LogCapture log;
    const fs::path missing = m_dir.path() / "missing";
    EXPECT_FALSE(changeFileDate(missing, dosDateTime(2024, 5, 17, 10, 20, 30)));

    const auto records = log.records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, common::LogLevel::Debug);
    // rfind with position 0 checks for a prefix only, since the error code text after it depends
    // on the system.
    EXPECT_EQ(vezedtest::LogCapture::textOf(records[0].line)
                  .rfind("changeFileDate: boost::filesystem::last_write_time() failed: " + missing.string() +
                             ", error code: ",
                         0),
              0U)
        << records[0].line;
}

} // namespace
