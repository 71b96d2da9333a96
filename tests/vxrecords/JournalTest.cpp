/*
 * Exercises the journal library end to end. writeDays fills a temporary folder with day files
 * through JournalWriter, and verifyJournal reads them back and reports records, files, problems
 * and notes. Parameterised cases change the files afterwards and check that the first problem
 * names the expected day file and line. Other cases cover reopening the writer after a torn or
 * edited tail, retention, files that are not day files, a clock set back, long values, a folder
 * that cannot be made, future-dated files, FIFOs and bytes that are not UTF-8. Each test works in
 * its own TempDir, so no test sees another's files.
 */
#include "JournalTestSupport.h"

#include "TempDir.h"

#include "vxrecords/DayFiles.h"
#include "vxrecords/JournalException.h"
#include "vxrecords/JournalFiles.h"
#include "vxrecords/JournalRecord.h"
#include "vxrecords/JournalVerifier.h"
#include "vxrecords/JournalWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

namespace {

using namespace vxrecords;
using vezedtest::DAY_MS;
using vezedtest::JOURNAL_T0;

std::filesystem::path folderOf(const vezedtest::TempDir &dir)
{
    // The journal folder is a subfolder that does not exist yet, so the writer has to create it,
    // and the folder mode checked below is the one the writer chose.
    return std::filesystem::path(dir.path().string()) / "journal";
}

std::filesystem::path dayFile(const std::filesystem::path &folder, int day)
{
    // The file of the day `day` days after JOURNAL_T0; for example, day 1 is the name for
    // JOURNAL_T0 + 86'400'000 ms.
    return folder / journalFileNameForDay(JOURNAL_T0 + day * DAY_MS);
}

TEST(JournalFiles, DayNamesRoundTripAndOnlyRealDatesCount)
{
    EXPECT_EQ(journalFileNameForDay(JOURNAL_T0), "2026-12-01.log");
    EXPECT_EQ(journalFileNameForDay(0), "1970-01-01.log");
    // A leap day in a leap year is a real date and maps back to the day that holds that instant.
    EXPECT_EQ(journalFileDay("2024-02-29.log"), vxrecords::dayOf(1'709'164'800'000));
    // Each name breaks one rule: a leap day in a year without one, month 13, a one-digit day,
    // another extension, a letter in the year, a path part, or a suffix after ".log".
    for (const char *name : {"2023-02-29.log", "2026-13-01.log", "2026-12-1.log", "2026-12-01.txt", "x026-12-01.log",
                             "../2026-12-01.log", "2026-12-01.log.bak"}) {
        EXPECT_FALSE(isJournalFileName(name)) << name;
    }
}

TEST(Journal, TenThousandRecordsOverSeveralDaysVerify)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    // 4 days of 2500 records each give the 10000 records and 4 files expected below.
    vezedtest::writeDays(folder, 4, 2500);
    const JournalVerification verification = verifyJournal(folder);
    EXPECT_TRUE(verification.intact()) << verification.problems.front().what;
    EXPECT_EQ(verification.records, 10000u);
    EXPECT_EQ(verification.files, 4u);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // 0007 masks the permission bits for others, and every one of them must be clear.
    EXPECT_EQ(info.st_mode & 0007, 0u) << "the journal is for the panel's user and group only";
}

// Each way a journal can be changed after the fact, and the first place verify must name.
struct Tampering {
    // Becomes the suffix of the test's name through the generator in INSTANTIATE_TEST_SUITE_P, so
    // it must stay a plain identifier.
    const char *name;
    std::function<void(const std::filesystem::path &folder)> change;
    // Days after JOURNAL_T0 of the file that the first problem must name.
    int day;
    std::uint64_t line;
};

// Runs VerifyNamesTheFirstBrokenPlace once for each entry of TAMPERINGS.
class JournalTampering : public ::testing::TestWithParam<Tampering> {};

void changeLines(const std::filesystem::path &file, const std::function<void(std::vector<std::string> &)> &change)
{
    // splitLines drops nothing from a file that ends in a newline, and joinLines ends every line
    // with one, so only the change itself alters the file.
    std::vector<std::string> lines = vezedtest::splitLines(vezedtest::readText(file));
    change(lines);
    vezedtest::writeText(file, vezedtest::joinLines(lines));
}

// Every case starts from 3 days of 10 records, so lines[4] is the fifth record of day 1.
const Tampering TAMPERINGS[] = {
    {"OneFlippedByte",
     [](const auto &folder) {
         // Flips the lowest bit of the second character of the operator name in the fifth record,
         // which is a one-byte change.
         changeLines(dayFile(folder, 1), [](auto &lines) { lines[4][lines[4].find("anna") + 1] ^= 0x01; });
     },
     1, 5},
    {"DeletedRecord",
     [](const auto &folder) { changeLines(dayFile(folder, 1), [](auto &lines) { lines.erase(lines.begin() + 4); }); },
     1, 5},
    {"TwoRecordsSwapped",
     [](const auto &folder) { changeLines(dayFile(folder, 1), [](auto &lines) { std::swap(lines[4], lines[5]); }); }, 1,
     5},
    {"FileRemovedFromTheMiddle", [](const auto &folder) { std::filesystem::remove(dayFile(folder, 1)); }, 2, 1},
    {"RecordCutInHalf",
     [](const auto &folder) {
         // Keeps the first half of the fifth record; the record still ends in a newline, so the
         // line count stays 10.
         changeLines(dayFile(folder, 1), [](auto &lines) { lines[4].resize(lines[4].size() / 2); });
     },
     1, 5},
    {"LastRecordFlipped",
     [](const auto &folder) {
         // Changes the first "sent" in the tenth and last record of day 2, so a change at the very
         // end of the journal must be found too.
         changeLines(dayFile(folder, 2), [](auto &lines) { lines.back()[lines.back().find("sent")] = 'S'; });
     },
     2, 10},
    {"LastRecordCutWithoutNewline",
     [](const auto &folder) {
         std::string text = vezedtest::readText(dayFile(folder, 2));
         // Drops the last 40 bytes, newline included, leaving the tenth record partial and
         // unterminated.
         vezedtest::writeText(dayFile(folder, 2), text.substr(0, text.size() - 40));
     },
     2, 10},
    {"RecordInsertedWithARecomputedHash",
     [](const auto &folder) {
         // Someone who knows the format adds a record of their own, hash and all.
         changeLines(dayFile(folder, 1), [](auto &lines) {
             // The forged record gets seq 15 and another operator, and its hash is filled in by
             // the library's own formatting, yet verify must still stop where it stands.
             JournalRecord forged;
             forged.seq = 15;
             forged.kind = "write";
             forged.operatorName = "mallory";
             std::string hash;
             // journalRecordLine also fills `hash`, which this case does not use.
             std::string line = journalRecordLine(forged, hash);
             // The line comes with its end-of-line character, and joinLines adds one back.
             line.pop_back();
             lines.insert(lines.begin() + 4, line);
         });
     },
     1, 5},
};

TEST_P(JournalTampering, VerifyNamesTheFirstBrokenPlace)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    vezedtest::writeDays(folder, 3, 10);
    // The journal is checked whole first, so the failure below comes from the change alone.
    ASSERT_TRUE(verifyJournal(folder).intact());
    GetParam().change(folder);
    const JournalVerification verification = verifyJournal(folder);
    ASSERT_FALSE(verification.intact());
    // Checks the first problem, not just any one, against the expected file and line.
    EXPECT_EQ(verification.problems.front().file, journalFileNameForDay(JOURNAL_T0 + GetParam().day * DAY_MS));
    EXPECT_EQ(verification.problems.front().line, GetParam().line) << verification.problems.front().what;
}

// Names each instance after Tampering::name, for example
// JournalTampering.VerifyNamesTheFirstBrokenPlace/OneFlippedByte under the Journal prefix.
INSTANTIATE_TEST_SUITE_P(Journal, JournalTampering, ::testing::ValuesIn(TAMPERINGS),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(Journal, ATornRecordIsReportedAtTheNextStartOnceAndTheChainGoesOnFromTheLastWholeRecord)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    vezedtest::writeDays(folder, 1, 5);
    // A crash in the middle of the sixth record.
    {
        JournalRecord record;
        record.seq = 6;
        record.kind = "write";
        std::string hash;
        const std::string line = journalRecordLine(record, hash);
        // Appends half of record 6, without a newline, to day 0's file, as a crash during the
        // write would leave it.
        std::ofstream(dayFile(folder, 0), std::ios::binary | std::ios::app) << line.substr(0, line.size() / 2);
    }
    EXPECT_FALSE(verifyJournal(folder).intact()) << "a torn record nobody acknowledged is a break";

    std::uint64_t next = 0;
    {
        JournalWriter writer(folder, {});
        const JournalOpening opening = writer.open(JOURNAL_T0 + 60'000);
        ASSERT_TRUE(opening.tornTail.has_value());
        EXPECT_EQ(opening.tornTail->line, 6u);
        EXPECT_FALSE(opening.broken.has_value());
        // Appending after the open returns the number checked below.
        next = writer.append("unlock", "anna", {}, JOURNAL_T0 + 61'000);
    }
    // The acknowledgement took number 6, the torn record's number being unknown to the chain.
    EXPECT_EQ(next, 7u);
    JournalVerification verification = verifyJournal(folder);
    EXPECT_TRUE(verification.intact()) << verification.problems.front().what;
    // After the writer's acknowledgement, verify keeps the torn record as a note instead of a
    // problem.
    ASSERT_EQ(verification.notes.size(), 1u);
    EXPECT_EQ(verification.notes.front().line, 6u);

    JournalWriter again(folder, {});
    // The torn tail has been reported already, so a second open reports neither a torn tail nor a
    // break.
    const JournalOpening second = again.open(JOURNAL_T0 + 120'000);
    EXPECT_FALSE(second.tornTail.has_value());
    EXPECT_FALSE(second.broken.has_value());
}

TEST(Journal, AHandEditedFileIsSaidOnceAndTheWriterLinksOnFromWhatItHas)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    vezedtest::writeDays(folder, 1, 5);
    changeLines(dayFile(folder, 0), [](auto &lines) { lines.erase(lines.begin() + 2); });
    {
        JournalWriter writer(folder, {});
        const JournalOpening opening = writer.open(JOURNAL_T0 + 60'000);
        ASSERT_TRUE(opening.broken.has_value());
        EXPECT_EQ(opening.broken->line, 3u);
        // The writer still appends after reporting the break.
        writer.append("lock", "anna", {}, JOURNAL_T0 + 61'000);
    }
    JournalWriter again(folder, {});
    // The break has been reported once, so a later open does not report it again.
    EXPECT_FALSE(again.open(JOURNAL_T0 + 120'000).broken.has_value()) << "said once";
    const JournalVerification verification = verifyJournal(folder);
    // Exactly one problem means the record appended after the edit links on without a problem of
    // its own.
    ASSERT_EQ(verification.problems.size(), 1u) << "the edit, and nothing the writer added after it";
    EXPECT_EQ(verification.problems.front().line, 3u);
}

TEST(Journal, RetentionRemovesWholeOldestFilesByDaysAndBySize)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    // 10 days of 3 records with a 4-day retention and a 1 GiB cap, so only age counts and the
    // files of days 6 to 9 stay.
    vezedtest::writeDays(folder, 10, 3, {.retentionDays = 4, .maxBytes = 1u << 30});
    std::vector<std::filesystem::path> files = listJournalFiles(folder);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files.front(), dayFile(folder, 6));
    // Verify passes even though the oldest kept file follows a deleted one.
    EXPECT_TRUE(verifyJournal(folder).intact()) << "the oldest kept file starts the chain";

    vezedtest::TempDir small;
    const auto smallFolder = folderOf(small);
    // A 2500-byte cap: whole oldest files go until the rest fits, but the newest file stays even
    // on its own.
    vezedtest::writeDays(smallFolder, 10, 3, {.retentionDays = 0, .maxBytes = 2500});
    files = listJournalFiles(smallFolder);
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.back(), dayFile(smallFolder, 9)) << "today's file always stays";
    std::uintmax_t total = 0;
    for (const auto &file : files) {
        total += std::filesystem::file_size(file);
    }
    EXPECT_LE(total, 2500u);
    EXPECT_LT(files.size(), 10u);
    EXPECT_TRUE(verifyJournal(smallFolder).intact());
}

TEST(Journal, WhatIsNotADayFileIsNotPartOfTheJournalAndADaysNameOnALinkIsSaid)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    vezedtest::writeDays(folder, 2, 3);
    vezedtest::writeText(folder / "notes.txt", "not a record\n");
    // Written outside the journal folder, as the target of the link below.
    vezedtest::writeText(dir.path().string() + "/elsewhere.log", "not a record\n");
    // A link named like the day before JOURNAL_T0, pointing out of the folder.
    std::filesystem::create_symlink(dir.path().string() + "/elsewhere.log", folder / "2026-11-30.log");
    const JournalVerification verification = verifyJournal(folder);
    // Only the two real day files count; notes.txt and the link do not.
    EXPECT_EQ(verification.files, 2u);
    // The link is not read, but a day's name on something else is where a file may have stood.
    ASSERT_EQ(verification.problems.size(), 1u);
    EXPECT_EQ(verification.problems.front().file, "2026-11-30.log");
}

TEST(Journal, AClockSetBackKeepsWritingTodaysFileAndLongValuesAreCut)
{
    vezedtest::TempDir dir;
    const auto folder = folderOf(dir);
    JournalWriter writer(folder, {});
    writer.open(JOURNAL_T0 + DAY_MS);
    // A 100'000-character value on day 1, then a record stamped a day earlier.
    writer.append("write", "anna", {{"value", std::string(100'000, 'x')}}, JOURNAL_T0 + DAY_MS);
    writer.append("write", "anna", {{"value", "1"}}, JOURNAL_T0);
    // The record stamped a day earlier went into day 1's file, not a new file for day 0.
    EXPECT_EQ(listJournalFiles(folder).size(), 1u);
    EXPECT_TRUE(verifyJournal(folder).intact());
    // The file stays under twice JOURNAL_MAX_VALUE, so the long value was cut.
    EXPECT_LT(std::filesystem::file_size(dayFile(folder, 1)), 2 * JOURNAL_MAX_VALUE);
}

TEST(Journal, AFolderThatCannotBeMadeIsAnError)
{
    vezedtest::TempDir dir;
    vezedtest::writeText(dir.path().string() + "/file", "");
    // A regular file stands where a parent folder would have to be, so the folder cannot be made.
    JournalWriter writer(std::filesystem::path(dir.path().string()) / "file" / "journal", {});
    EXPECT_THROW(writer.open(JOURNAL_T0), JournalException);
    // append after a failed open throws as well.
    EXPECT_THROW(writer.append("lock", "anna", {}, JOURNAL_T0), JournalException);
    // A folder that does not exist throws instead of reading as an empty journal.
    EXPECT_THROW(verifyJournal(std::filesystem::path(dir.path().string()) / "missing"), JournalException);
}

} // namespace

namespace {

using namespace vxrecords;

TEST(JournalAttack, AFileDatedAfterTodayRemovesNothingAndIsNotWrittenTo)
{
    vezedtest::TempDir dir;
    const auto folder = std::filesystem::path(dir.path().string()) / "journal";
    vezedtest::writeDays(folder, 3, 2, {.retentionDays = 30, .maxBytes = 1u << 30});
    // An empty file whose name is a day far after the test's clock.
    vezedtest::writeText(folder / "9999-12-31.log", "");
    JournalWriter writer(folder, {.retentionDays = 30, .maxBytes = 1u << 30});
    // Today is day 2, one minute past JOURNAL_T0's time of day.
    const std::int64_t today = vezedtest::JOURNAL_T0 + 2 * vezedtest::DAY_MS + 60'000;
    const JournalOpening opening = writer.open(today);
    // Open reports the future file as the break.
    ASSERT_TRUE(opening.broken.has_value());
    EXPECT_EQ(opening.broken->file, "9999-12-31.log");
    writer.append("lock", "anna", {}, today + 1000);
    // 3 day files plus the future one make 4, so retention removed nothing.
    EXPECT_EQ(listJournalFiles(folder).size(), 4u) << "every file kept";
    // The future file stays empty, so the append went to today's file.
    EXPECT_EQ(std::filesystem::file_size(folder / "9999-12-31.log"), 0u);
    EXPECT_TRUE(verifyJournal(folder).intact());
}

TEST(JournalAttack, AFifoNamedLikeADayFileNeverHoldsTheWriterAndVerifyNamesIt)
{
    vezedtest::TempDir dir;
    const auto folder = std::filesystem::path(dir.path().string()) / "journal";
    vezedtest::writeDays(folder, 1, 2);
    const std::int64_t tomorrow = vezedtest::JOURNAL_T0 + vezedtest::DAY_MS;
    const auto fifo = folder / journalFileNameForDay(tomorrow);
    // A FIFO named after tomorrow's file, made before the writer runs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0660), 0);
    JournalWriter writer(folder, {});
    writer.open(vezedtest::JOURNAL_T0 + 1000);
    // The append dated tomorrow would go to the FIFO; it throws instead of waiting on it.
    EXPECT_THROW(writer.append("lock", "anna", {}, tomorrow + 1000), JournalException);
    const JournalVerification verification = verifyJournal(folder);
    ASSERT_FALSE(verification.intact());
    // Verify's first problem names the FIFO.
    EXPECT_EQ(verification.problems.front().file, fifo.filename().string());
}

TEST(JournalAttack, BytesThatAreNoUtf8StillMakeAWholeRecord)
{
    vezedtest::TempDir dir;
    const auto folder = std::filesystem::path(dir.path().string()) / "journal";
    JournalWriter writer(folder, {});
    writer.open(vezedtest::JOURNAL_T0);
    // The operator, the name and the value all carry bytes that are not valid UTF-8.
    writer.append("write", "an\xffna", {{"val\xc0ue", std::string("\xff\xfe\xed\xa0\x80ok", 8)}},
                  vezedtest::JOURNAL_T0);
    writer.append("lock", "anna", {}, vezedtest::JOURNAL_T0 + 1);
    const JournalVerification verification = verifyJournal(folder);
    EXPECT_TRUE(verification.intact()) << verification.problems.front().what;
    // Both records count, so the odd bytes did not break the first record or the one after it.
    EXPECT_EQ(verification.records, 2u);
}

} // namespace
