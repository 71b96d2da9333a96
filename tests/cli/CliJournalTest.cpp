// vezed-cli journal verify and export over journals the panel's writer made, whole and changed.
#include "CliProcess.h"
#include "TempDir.h"
#include "TextPattern.h"

#include "vxrecords/JournalWriter.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

namespace {

// 2026-12-01T08:00:00Z
constexpr std::int64_t T0 = 1'796'112'000'000;
// Separates the two days of records, so the second day lands in the next day's log file.
constexpr std::int64_t DAY_MS = 86'400'000;

// Two days of three operator writes each.
std::string makeJournal(const vezedtest::TempDir &dir)
{
    const std::string folder = dir.file("journal");
    vxrecords::JournalWriter writer(folder, {});
    writer.open(T0);
    for (int day = 0; day < 2; ++day) {
        for (int i = 0; i < 3; ++i) {
            // Writes six records, one minute apart within each day, with value i stored as a
            // string. The second day's records are numbered 4, 5 and 6, at 08:00, 08:01 and 08:02.
            writer.append("write", "anna", {{"variable", "Tank.level"}, {"value", std::to_string(i)}},
                          T0 + day * DAY_MS + i * 60'000);
        }
    }
    return folder;
}

// Removes the file's second line. For "a\nb\nc\n", first is 1 and second is 3, so erase(2, 2)
// drops "b\n".
void dropSecondLine(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    text.erase(first + 1, second - first);
    // The file is rewritten with truncation, and opened in binary mode so line endings are written
    // back unchanged.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct JournalCase {
    const char *name;
    bool tamper;
    // Each argument beginning with "DIR" has that prefix replaced by the temporary folder, so
    // "DIR/missing" names a path inside it.
    std::vector<std::string> arguments; // after "journal"; "DIR" stands for the folder
    int exitCode;
    // out and err are ECMAScript patterns searched for in the streams, not exact text.
    std::string out;
    std::string err;
};

// Lets gtest print a case by its name when it reports a parameter.
std::ostream &operator<<(std::ostream &out, const JournalCase &c)
{
    return out << c.name;
}

const JournalCase CASES[] = {
    {"verify_whole", false, {"verify", "DIR"}, 0, "^files +2\nrecords +6\nlinks +every link holds\n$", "^$"},
    {"verify_whole_json",
     false,
     {"verify", "DIR", "--json"},
     0,
     R"(^\{"command":"journal verify","folder":"[^"]*","files":2,"records":6,"intact":true,"problems":\[\],"torn_records":\[\]\}
$)",
     "^$"},
    {"verify_record_removed",
     true,
     {"verify", "DIR"},
     6,
     "\nlinks +broken\nfirst break +2026-12-02\\.log line 2 \\(record 6\\): does not follow the record before it",
     "^$"},
    {"export_csv_range",
     false,
     {"export", "DIR", "--from", "2026-12-02", "--to", "2026-12-02T08:01:00Z"},
     0,
     "^seq,time,kind,operator,data\r\n4,2026-12-02T08:00:00\\.000Z,\"write\",\"anna\",\"variable=Tank\\.level; "
     "value=0\"\r\n5,2026-12-02T08:01:00\\.000Z,.*\r\n$",
     "^$"},
    {"export_bad_time",
     false,
     {"export", "DIR", "--from", "yesterday"},
     2,
     "^$",
     "^vezed-cli: --from takes a date or an RFC 3339 time .*\"yesterday\"\n$"},
    {"unknown_action",
     false,
     {"check", "DIR"},
     2,
     "^$",
     "^vezed-cli: journal takes \"verify\" or \"export\", not \"check\"\n$"},
    {"no_folder", false, {"verify", "DIR/missing"}, 2, "^$", "^vezed-cli: no journal folder at .*missing\n$"},
};

class CliJournalTest : public ::testing::TestWithParam<JournalCase> {};

TEST_P(CliJournalTest, VerifiesAndExports)
{
    const JournalCase &c = GetParam();
    vezedtest::TempDir dir;
    const std::string folder = makeJournal(dir);
    if (c.tamper) {
        dropSecondLine(folder + "/2026-12-02.log");
    }
    std::vector<std::string> arguments{"journal"};
    for (const std::string &argument : c.arguments) {
        // rfind(..., 0) == 0 tests whether the argument starts with "DIR".
        arguments.push_back(argument.rfind("DIR", 0) == 0 ? folder + argument.substr(3) : argument);
    }
    const clitest::CliResult result = clitest::runCli(arguments);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_TRUE(clitest::containsPattern(result.out, c.out)) << result.out;
    EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << result.err;
}

// Case names become test names, which is why they use only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CliJournalTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<JournalCase> &row) { return std::string(row.param.name); });

TEST(CliJournalExport, JsonIsAnArrayOfTheRecords)
{
    vezedtest::TempDir dir;
    const std::string folder = makeJournal(dir);
    // With no range given, all six records are exported.
    const clitest::CliResult result = clitest::runCli({"journal", "export", folder, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const boost::json::array records = boost::json::parse(result.out).as_array();
    ASSERT_EQ(records.size(), 6u);
    // The last record is day two's i = 2, at 08:02, and its value comes back as the string "2" it
    // was written as.
    EXPECT_EQ(records.back().at("time").as_string(), "2026-12-02T08:02:00.000Z");
    EXPECT_EQ(records.back().at("data").at("value").as_string(), "2");
}

} // namespace
