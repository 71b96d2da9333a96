/*
 * Tests exporting the journal to CSV and JSON with exportJournal, and parsing time text with
 * parseJournalTime. The CSV test writes records directly through a JournalWriter. The JSON test
 * builds several days of records with writeDays and exports them over bounded and open ranges.
 */
#include "JournalTestSupport.h"

#include "TempDir.h"

#include "vxrecords/JournalExport.h"
#include "vxrecords/JournalWriter.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace vxrecords;
using vezedtest::DAY_MS;
using vezedtest::JOURNAL_T0;

TEST(JournalExport, CsvRowsAreQuotedAndAFormulaStaysText)
{
    vezedtest::TempDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.path().string()) / "journal";
    JournalWriter writer(folder, {});
    writer.open(JOURNAL_T0);
    // A text field that starts with "=" or "-" gets a leading apostrophe in the CSV output. The
    // data field starts with its key, so it keeps "-5" and later "@x" unchanged.
    writer.append("write", "=cmd|' /C calc'!A0", {{"variable", "a\"b"}, {"value", "-5"}}, JOURNAL_T0);
    writer.append("write", "-bad", {{"value", "@x"}}, JOURNAL_T0 + 1000);
    // "-12.5e3" stays as written while "-bad" and this kind gain an apostrophe, so a leading "-"
    // alone does not decide.
    writer.append("-1+cmd|' /C calc'!A0", "-12.5e3", {}, JOURNAL_T0 + 2000);
    std::ostringstream out;
    EXPECT_EQ(exportJournal(folder, {}, JournalExportFormat::Csv, out), 3u);
    // Rows end in CRLF, seq and time are unquoted, and text fields are double-quoted with inner
    // quotes doubled ("a\"b" becomes a""b). Data pairs are written as key=value joined by "; ".
    EXPECT_EQ(out.str(),
              "seq,time,kind,operator,data\r\n"
              "1,2026-12-01T08:00:00.000Z,\"write\",\"'=cmd|' /C calc'!A0\",\"variable=a\"\"b; value=-5\"\r\n"
              "2,2026-12-01T08:00:01.000Z,\"write\",\"'-bad\",\"value=@x\"\r\n"
              "3,2026-12-01T08:00:02.000Z,\"'-1+cmd|' /C calc'!A0\",\"-12.5e3\",\"\"\r\n");
}

TEST(JournalExport, JsonHoldsTheRecordsInTheRangeOnly)
{
    vezedtest::TempDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.path().string()) / "journal";
    vezedtest::writeDays(folder, 3, 4);
    struct Case {
        JournalExportRange range;
        std::uint64_t count;
        std::uint64_t firstSeq;
    };
    // An empty range exports all 12 records, and a range from the second day exports 8 starting at
    // seq 5. A range ending before JOURNAL_T0 exports nothing.
    const Case cases[] = {
        {{}, 12, 1},
        {{JOURNAL_T0 + DAY_MS, std::nullopt}, 8, 5},
        {{JOURNAL_T0 + DAY_MS + 1500, JOURNAL_T0 + DAY_MS + 3000}, 2, 7},
        {{std::nullopt, JOURNAL_T0 - 1}, 0, 0},
    };
    for (const Case &c : cases) {
        std::ostringstream out;
        EXPECT_EQ(exportJournal(folder, c.range, JournalExportFormat::Json, out), c.count);
        // The output must parse as a JSON array even when it holds no records.
        const boost::json::array records = boost::json::parse(out.str()).as_array();
        ASSERT_EQ(records.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(records.front().at("seq").to_number<std::uint64_t>(), c.firstSeq);
            EXPECT_EQ(records.front().at("data").at("outcome").as_string(), "sent");
        }
    }
}

} // namespace

namespace {

TEST(JournalTime, Rfc3339TimesAndDatesAndNothingElse)
{
    using vxrecords::parseJournalTime;
    // A bare date is midnight UTC, eight hours before JOURNAL_T0. A time needs "Z" or a two-digit
    // hh:mm offset, which is subtracted, and either "T" or a space may separate date and time.
    // Invalid calendar days, hour 24, short offsets, trailing text and empty input are rejected.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"2026-12-01", JOURNAL_T0 - 8 * 3'600'000},
        {"2026-12-01T08:00Z", JOURNAL_T0},
        {"2026-12-01T08:00", std::nullopt},
        {"2026-12-01 08:00:00Z", JOURNAL_T0},
        {"2026-12-01T08:00:00.5Z", JOURNAL_T0 + 500},
        {"2026-12-01T09:30:00+01:30", JOURNAL_T0},
        {"2026-12-01T06:00:00.000-02:00", JOURNAL_T0},
        {"2026-02-30", std::nullopt},
        {"2026-12-01T24:00", std::nullopt},
        {"2026-12-01T08:00:00+1", std::nullopt},
        {"2026-12-01T08:00:00Zjunk", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(parseJournalTime(text), expected) << text;
    }
}

} // namespace
