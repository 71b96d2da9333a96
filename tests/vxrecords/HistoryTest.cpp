/*
 * Tests for writing and reading the history of variables, run through HistoryWriter and
 * HistoryReader against day files in a temporary folder. Each test fills the folder with a writer,
 * closes or drops it, then reads the folder back with a fresh reader. The parameterised cases
 * check which offers are recorded against a deadband and quality changes. Later tests cover the
 * first row of a new day file, minute roll-ups, retention by age and size, damaged or planted day
 * files, a clock set back, and a folder that cannot be created.
 */
#include "JournalTestSupport.h"

#include "TempDir.h"

#include "vxrecords/HistoryException.h"
#include "vxrecords/HistoryFiles.h"
#include "vxrecords/HistoryReader.h"
#include "vxrecords/HistoryWriter.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cmath>

namespace {

using namespace vxrecords;
using vezedtest::DAY_MS;
using vezedtest::JOURNAL_T0;

constexpr auto GOOD = HistoryQuality::Good;
constexpr auto STALE = HistoryQuality::Stale;

std::filesystem::path folderOf(const vezedtest::TempDir &dir)
{
    // Every test keeps its day files in a "history" subfolder of its own temporary directory, so
    // readers and writers built from the same TempDir share one folder.
    return std::filesystem::path(dir.path().string()) / "history";
}

HistoryOffer offer(const std::string &name, std::int64_t ms, std::optional<double> value, HistoryQuality quality = GOOD)
{
    return {name, ms, value, quality};
}

// A variable offered once a second with these values; each cycle holds one offer.
struct RecordingCase {
    const char *name;
    double deadband;
    std::vector<std::pair<std::optional<double>, HistoryQuality>> offered;
    // The indexes of the offers that must be recorded.
    std::vector<std::size_t> recorded;
};

// Worked example for the deadband case: 10 is recorded first, then 10.4 and 10.5 are held because
// they differ from 10 by no more than 0.5. 10.6 is recorded, 10.2 is held at 0.4 from 10.6, and
// 11.2 is recorded at 1.0 from it. In the quality case, the second STALE and its unchanged value
// are held. The NaN case records the first NaN but not the one repeated after it.
const RecordingCase RECORDING_CASES[] = {
    {"EveryChangeWithoutDeadband", 0, {{1, GOOD}, {1, GOOD}, {2, GOOD}, {2, GOOD}, {1, GOOD}}, {0, 2, 4}},
    {"DeadbandHoldsSmallMoves",
     0.5,
     {{10, GOOD}, {10.4, GOOD}, {10.5, GOOD}, {10.6, GOOD}, {10.2, GOOD}, {11.2, GOOD}},
     {0, 3, 5}},
    {"EveryQualityChangeAndTheValueAfterIt",
     5,
     {{1, GOOD}, {1, STALE}, {1, STALE}, {1, GOOD}, {std::nullopt, HistoryQuality::Unknown}, {1, GOOD}},
     {0, 1, 3, 4, 5}},
    {"NotANumberIsAChangeOnce", 0, {{1, GOOD}, {NAN, GOOD}, {NAN, GOOD}, {1, GOOD}}, {0, 1, 3}},
};

class HistoryRecording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(HistoryRecording, RecordsChangesBeyondTheDeadbandAndEveryQualityChange)
{
    const RecordingCase &c = GetParam();
    vezedtest::TempDir dir;
    HistoryWriter writer(folderOf(dir), {});
    writer.open(JOURNAL_T0);
    writer.setDeadband("Tank.level", c.deadband);
    for (std::size_t i = 0; i < c.offered.size(); ++i) {
        // Offers are one second apart, so the index of a recorded offer gives its expected
        // timestamp.
        const std::int64_t ms = JOURNAL_T0 + static_cast<std::int64_t>(i) * 1000;
        writer.record({offer("Tank.level", ms, c.offered[i].first, c.offered[i].second)}, ms);
    }
    HistoryReader reader(folderOf(dir));
    // Half a day from JOURNAL_T0 covers every offer in every case, since the longest case spans
    // six seconds.
    const std::vector<HistoryPoint> points = reader.points("Tank.level", JOURNAL_T0, JOURNAL_T0 + DAY_MS / 2);
    ASSERT_EQ(points.size(), c.recorded.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t index = c.recorded[i];
        EXPECT_EQ(points[i].ms, JOURNAL_T0 + static_cast<std::int64_t>(index) * 1000) << i;
        EXPECT_EQ(points[i].quality, c.offered[index].second) << i;
        // A point carries a value only when its quality is GOOD and the number is not NaN, so
        // STALE, Unknown and NaN offers read back with no value.
        const bool hasNumber =
            c.offered[index].second == GOOD && c.offered[index].first && !std::isnan(*c.offered[index].first);
        ASSERT_EQ(points[i].value.has_value(), hasNumber) << i;
        if (hasNumber) {
            EXPECT_EQ(*points[i].value, *c.offered[index].first) << i;
        }
    }
}

// The case name becomes the test name, so a failing row is reported by name rather than by index.
INSTANTIATE_TEST_SUITE_P(History, HistoryRecording, ::testing::ValuesIn(RECORDING_CASES),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(History, MidnightStartsADayFileThatBeginsWithTheStateAtMidnight)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    // Rounds JOURNAL_T0 down to its day and adds one day, so midnight is the first day boundary
    // after JOURNAL_T0.
    const std::int64_t midnight = (JOURNAL_T0 / DAY_MS + 1) * DAY_MS;
    {
        HistoryWriter writer(folder, {});
        writer.open(midnight - 2000);
        writer.record({offer("a", midnight - 2000, 1), offer("b", midnight - 2000, 5, STALE)}, midnight - 2000);
        // These offers repeat the values in force, yet they fall after midnight, so they start a
        // second day file.
        writer.record({offer("a", midnight + 500, 1), offer("b", midnight + 500, 5, STALE)}, midnight + 500);
        writer.record({offer("a", midnight + 1500, 2)}, midnight + 1500);
    }
    // One file holds the two seconds before midnight and one holds the time after it.
    EXPECT_EQ(listHistoryFiles(folder).size(), 2u);
    HistoryReader reader(folder);
    // The new day read alone knows both values from its first row.
    EXPECT_EQ(reader.points("a", midnight, midnight + 10'000),
              (std::vector<HistoryPoint>{{midnight, 1.0, GOOD}, {midnight + 1500, 2.0, GOOD}}));
    // "b" was offered STALE with value 5, and the row at midnight keeps its quality but no number.
    EXPECT_EQ(reader.points("b", midnight, midnight + 10'000),
              (std::vector<HistoryPoint>{{midnight, std::nullopt, STALE}}));
    // Across midnight: the earlier day's point leads.
    EXPECT_EQ(reader.points("a", midnight - 1000, midnight + 10'000).front(),
              (HistoryPoint{midnight - 2000, 1.0, GOOD}));
    // Two well-formed day files give the reader nothing to warn about.
    EXPECT_TRUE(reader.warnings().empty());
}

TEST(History, MinuteRollUpsMatchAHandComputation)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    // Rounds down to a whole minute, so all five offers below fall in that minute.
    const std::int64_t minute = (JOURNAL_T0 / 60'000) * 60'000;
    {
        HistoryWriter writer(folder, {});
        writer.open(minute);
        writer.setDeadband("p", 100); // roll-ups count every value, recorded or not
        // Hand computation: min 1, max 9, mean (4+9+1+6+5)/5 = 5, last 5, count 5.
        const double values[] = {4, 9, 1, 6, 5};
        for (int i = 0; i < 5; ++i) {
            writer.record({offer("p", minute + i * 10'000, values[i])}, minute + i * 10'000);
        }
        // Both offers fall in the next minute, and only the GOOD 7 counts toward it.
        writer.record({offer("p", minute + 60'000, 7), offer("p", minute + 61'000, 3, STALE)}, minute + 61'000);
    }
    HistoryReader reader(folder);
    const std::vector<HistoryMinute> minutes = reader.minutes("p", minute, minute + 120'000);
    ASSERT_EQ(minutes.size(), 2u);
    EXPECT_EQ(minutes[0].minuteMs, minute);
    EXPECT_EQ(minutes[0].min, 1);
    EXPECT_EQ(minutes[0].max, 9);
    EXPECT_DOUBLE_EQ(minutes[0].mean, 5);
    EXPECT_EQ(minutes[0].last, 5);
    EXPECT_EQ(minutes[0].count, 5u);
    EXPECT_EQ(minutes[1].count, 1u) << "a stale value is no value";
    EXPECT_EQ(minutes[1].last, 7);
}

TEST(History, RetentionRemovesWholeOldestDaysButNeverTodayOrALaterDay)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    std::filesystem::create_directories(folder);
    // A clock once ahead left a file of a later day.
    const std::int64_t later = JOURNAL_T0 / DAY_MS + 400;
    {
        HistoryWriter future(folder, {});
        // Stamped 400 days after JOURNAL_T0, this file lies after every day the second writer
        // touches.
        future.open(later * DAY_MS);
        future.record({offer("a", later * DAY_MS, 1)}, later * DAY_MS);
    }
    {
        // The writer writes days 0 to 5, which with the later file makes seven files. Retention of
        // 3 keeps days 3, 4 and 5 plus the later day, so four files remain. maxBytes is set so
        // large that only age removes files.
        HistoryWriter writer(folder, {.retentionDays = 3, .maxBytes = 1ull << 40});
        writer.open(JOURNAL_T0);
        for (int day = 0; day < 6; ++day) {
            const std::int64_t ms = JOURNAL_T0 + day * DAY_MS;
            writer.record({offer("a", ms, day)}, ms);
        }
    }
    std::vector<std::filesystem::path> files = listHistoryFiles(folder);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(historyFileDay(files.front().filename().string()), JOURNAL_T0 / DAY_MS + 3);
    EXPECT_EQ(historyFileDay(files.back().filename().string()), later);

    vezedtest::TempDir small;
    {
        // With a one-byte limit every file is over size, yet each record keeps the current day's
        // file.
        HistoryWriter writer(folderOf(small), {.retentionDays = 0, .maxBytes = 1});
        writer.open(JOURNAL_T0);
        for (int day = 0; day < 4; ++day) {
            const std::int64_t ms = JOURNAL_T0 + day * DAY_MS;
            writer.record({offer("a", ms, day)}, ms);
        }
    }
    files = listHistoryFiles(folderOf(small));
    ASSERT_EQ(files.size(), 1u) << "only today's file is left when every file is over the size";
    EXPECT_EQ(historyFileDay(files.front().filename().string()), JOURNAL_T0 / DAY_MS + 3);
}

TEST(History, ADamagedDayIsAGapWithAWarningAndTheOtherDaysRead)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    {
        HistoryWriter writer(folder, {});
        writer.open(JOURNAL_T0);
        for (int day = 0; day < 3; ++day) {
            std::vector<HistoryOffer> offers;
            // 2000 variables make each day file large enough that cutting it in half damages
            // stored data.
            for (int i = 0; i < 2000; ++i) {
                offers.push_back(offer("v" + std::to_string(i), JOURNAL_T0 + day * DAY_MS, day * 10 + i));
            }
            writer.record(offers, JOURNAL_T0 + day * DAY_MS);
        }
    }
    const std::filesystem::path middle = folder / historyFileNameForDay(JOURNAL_T0 / DAY_MS + 1);
    // The write-ahead and shared-memory side files are removed so that only the truncated main
    // file is left to read.
    for (const char *suffix : {"-wal", "-shm"}) {
        std::filesystem::remove(middle.string() + suffix);
    }
    std::filesystem::resize_file(middle, std::filesystem::file_size(middle) / 2);
    // A day that is not SQLite at all, placed after the last written day.
    vezedtest::writeText(folder / historyFileNameForDay(JOURNAL_T0 / DAY_MS + 2 + 1), "not a database at all");

    HistoryReader reader(folder);
    const std::vector<HistoryPoint> points = reader.points("v1999", JOURNAL_T0, JOURNAL_T0 + 4 * DAY_MS);
    ASSERT_FALSE(points.empty());
    // "v1999" holds day*10 + 1999, so day 0 gives 1999 and day 2 gives 2019. The middle day is
    // missing from between them.
    EXPECT_EQ(points.front().value, 1999.0);
    EXPECT_EQ(points.back().value, 2019.0);
    EXPECT_FALSE(reader.warnings().empty());
    // Each damaged day must be reported as left out and not fail the whole read.
    for (const std::string &warning : reader.warnings()) {
        EXPECT_NE(warning.find("left out"), std::string::npos) << warning;
    }
}

TEST(History, AClockSetBackKeepsTheRecordOrderInTodaysFile)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    {
        HistoryWriter writer(folder, {});
        writer.open(JOURNAL_T0 + DAY_MS);
        writer.record({offer("a", JOURNAL_T0 + DAY_MS, 1)}, JOURNAL_T0 + DAY_MS);
        // The clock moves back an hour, yet the record stays in the current day's file instead of
        // opening the previous day.
        writer.record({offer("a", JOURNAL_T0 + DAY_MS - 3'600'000, 2)}, JOURNAL_T0 + DAY_MS - 3'600'000);
        writer.record({offer("a", JOURNAL_T0 + DAY_MS + 1000, 3)}, JOURNAL_T0 + DAY_MS + 1000);
    }
    // One file shows that the set-back record did not open a file for an earlier day.
    EXPECT_EQ(listHistoryFiles(folder).size(), 1u);
    HistoryReader reader(folder);
    std::vector<double> values;
    for (const HistoryPoint &point : reader.points("a", JOURNAL_T0 + DAY_MS, JOURNAL_T0 + 2 * DAY_MS - 1)) {
        values.push_back(*point.value);
    }
    // The value 2 is stored, but its stamp is an hour before the span, so only 1 and 3 are read.
    EXPECT_EQ(values, (std::vector<double>{1, 3})) << "a point stamped before the span is not in it";
}

TEST(History, AFolderThatCannotBeMadeIsAnError)
{
    vezedtest::TempDir dir;
    // A regular file named "file" takes the place where a directory must be created.
    vezedtest::writeText(std::filesystem::path(dir.path().string()) / "file", "");
    HistoryWriter writer(std::filesystem::path(dir.path().string()) / "file" / "history", {});
    EXPECT_THROW(writer.open(JOURNAL_T0), HistoryException);
    // A failed open leaves the writer unusable, so a later record throws as well.
    EXPECT_THROW(writer.record({}, JOURNAL_T0), HistoryException);
}

} // namespace

namespace {

TEST(HistoryAttack, ADayFileThatIsNoDatabaseIsAnErrorNotACrashAndRecordingGoesOnOnceItIsGone)
{
    vezedtest::TempDir dir;
    const auto folder = std::filesystem::path(dir.path().string()) / "history";
    std::filesystem::create_directories(folder);
    const auto today = folder / vxrecords::historyFileNameForDay(vezedtest::JOURNAL_T0 / vezedtest::DAY_MS);
    // 8192 bytes that are not a SQLite header, placed where today's file would go.
    vezedtest::writeText(today, std::string(8192, 'x'));
    {
        vxrecords::HistoryWriter writer(folder, {});
        EXPECT_THROW(writer.open(vezedtest::JOURNAL_T0), vxrecords::HistoryException);
    }
    // Opened on yesterday's file, the writer finds today's damaged at midnight.
    std::filesystem::remove(today);
    vxrecords::HistoryWriter writer(folder, {});
    // Opening on the previous day means today's file is first touched by the record at JOURNAL_T0.
    writer.open(vezedtest::JOURNAL_T0 - vezedtest::DAY_MS);
    vezedtest::writeText(today, std::string(8192, 'x'));
    const std::vector<vxrecords::HistoryOffer> offers{
        {"a", vezedtest::JOURNAL_T0, 1.0, vxrecords::HistoryQuality::Good}};
    EXPECT_THROW(writer.record(offers, vezedtest::JOURNAL_T0), vxrecords::HistoryException);
    // A second record also meets the damaged file and throws again.
    EXPECT_THROW(writer.record(offers, vezedtest::JOURNAL_T0 + 1000), vxrecords::HistoryException);
    std::filesystem::remove(today);
    // With the bad file gone, the next record creates a new day file and reports one recorded
    // offer.
    EXPECT_EQ(writer.record(offers, vezedtest::JOURNAL_T0 + 2000), 1u) << "recording goes on once the file is gone";
}

} // namespace

namespace {

// A day file made by someone else, with the statements they chose.
void plantDayFile(const std::filesystem::path &file, const char *sql)
{
    std::filesystem::create_directories(file.parent_path());
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    // sqlite3_exec runs the whole SQL string in order, and the error message is shown if any
    // statement fails.
    ASSERT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    // The planted database is closed before any writer or reader opens the same file.
    sqlite3_close(database);
}

TEST(HistoryAttack, APlantedDayFileIsReadAsDataNotRunAsCode)
{
    vezedtest::TempDir dir;
    const auto folder = std::filesystem::path(dir.path().string()) / "history";
    const std::int64_t day = vezedtest::JOURNAL_T0 / vezedtest::DAY_MS;

    // A "samples" view that counts for ever: a reader that ran it would never come back.
    plantDayFile(folder / vxrecords::historyFileNameForDay(day - 1),
                 "CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);"
                 "INSERT INTO names VALUES(1, 'a');"
                 "CREATE VIEW samples AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                 "SELECT i AS seq, 1 AS name_id, 0 AS ms, i AS value, 0 AS quality FROM n;");
    vxrecords::HistoryReader reader(folder);
    const auto started = std::chrono::steady_clock::now();
    // The reader must not select from the planted view, which never ends. It must return no points
    // within five seconds and leave out the file with one warning.
    EXPECT_TRUE(reader.points("a", vezedtest::JOURNAL_T0 - vezedtest::DAY_MS, vezedtest::JOURNAL_T0 - 1).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(reader.warnings().size(), 1u);
    EXPECT_NE(reader.warnings().front().find("left out"), std::string::npos) << reader.warnings().front();

    // Today's file with a trigger that would wipe the names the recorder inserts.
    plantDayFile(folder / vxrecords::historyFileNameForDay(day),
                 "CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);"
                 "CREATE TABLE samples(seq INTEGER PRIMARY KEY, name_id INTEGER NOT NULL, ms INTEGER NOT NULL, "
                 "value REAL, quality INTEGER NOT NULL);"
                 "CREATE TRIGGER wipe AFTER INSERT ON samples BEGIN DELETE FROM names; END;");
    {
        // Today's file already exists with the planted schema and trigger, and the writer opens it
        // instead of creating it.
        vxrecords::HistoryWriter writer(folder, {});
        writer.open(vezedtest::JOURNAL_T0);
        const std::vector<vxrecords::HistoryOffer> offers{
            {"b", vezedtest::JOURNAL_T0, 2.0, vxrecords::HistoryQuality::Good}};
        writer.record(offers, vezedtest::JOURNAL_T0);
    }
    vxrecords::HistoryReader todayReader(folder);
    const auto points = todayReader.points("b", vezedtest::JOURNAL_T0, vezedtest::JOURNAL_T0 + 1000);
    // One point with value 2.0 shows that the name "b" survived the insert into samples.
    ASSERT_EQ(points.size(), 1u) << "the planted trigger ran";
    EXPECT_EQ(points.front().value, 2.0);
}

} // namespace
