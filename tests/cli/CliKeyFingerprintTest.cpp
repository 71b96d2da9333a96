// vezed-cli key-fingerprint, and the fingerprint verify shows: what a publisher hands out and an
// operator compares with what the panel shows.
#include "CliProcess.h"
#include "MinisignTool.h"
#include "TempDir.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using vezedtest::MinisignTool;
using vezedtest::TempDir;

// A key minisign made (its secret half is gone), and its fingerprint worked out apart from the
// program (Python's hashlib: the first 16 bytes of the SHA-256 of the 32 key bytes).
const std::string KEY_LINE = "RWRxNGlL4L5JEZyN0yBi8KJMD/pLEDAXsmT2BQvT6D3hrdCXuDIztQPe";
const std::string FINGERPRINT = "2222 9ac5 d277 49fb b597 a320 aacc ab3d";

struct FingerprintCase {
    const char *name;
    // Written to the file named on the command line; nullptr: no such file.
    const char *fileText;
    bool json;
    int exitCode;
    std::string out;
    std::string err;
};

std::ostream &operator<<(std::ostream &out, const FingerprintCase &c)
{
    return out << c.name;
}

const std::string PUB_FILE = "untrusted comment: minisign public key 1149BEE04B693471\n" + KEY_LINE + "\n";
const std::string LINE_FILE = "  " + KEY_LINE + " \n";

const FingerprintCase CASES[] = {
    {"pub_file", PUB_FILE.c_str(), false, 0,
     "^fingerprint +" + FINGERPRINT + "\nkey id +1149BEE04B693471\nkey +" + KEY_LINE + "\n$", "^$"},
    {"key_line_with_blanks", LINE_FILE.c_str(), false, 0, "^fingerprint +" + FINGERPRINT + "\n", "^$"},
    {"json", PUB_FILE.c_str(), true, 0,
     R"(^\{"command":"key-fingerprint","file":"[^"]*minisign\.pub","fingerprint":")" + FINGERPRINT +
         R"(","key_id":"1149BEE04B693471","key":")" + KEY_LINE + "\"\\}\n$",
     "^$"},
    {"not_a_key", "untrusted comment: a key\nnot a key at all\n", false, 2, "^$",
     "^vezed-cli: the file \"[^\"]*minisign\\.pub\" holds no minisign public key: .*\n$"},
    {"no_file", nullptr, false, 2, "^$", "^vezed-cli: no file \"[^\"]*minisign\\.pub\"\n$"},
};

class CliKeyFingerprintTest : public ::testing::TestWithParam<FingerprintCase> {};

TEST_P(CliKeyFingerprintTest, ShowsTheFingerprintOfTheKeyBytes)
{
    const FingerprintCase &c = GetParam();
    TempDir dir;
    if (c.fileText != nullptr) {
        vezedtest::writeFile(dir.file("minisign.pub"), c.fileText);
    }
    std::vector<std::string> arguments{"key-fingerprint", dir.file("minisign.pub")};
    if (c.json) {
        arguments.push_back("--json");
    }
    const clitest::CliResult result = clitest::runCli(arguments);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_TRUE(clitest::containsPattern(result.out, c.out)) << result.out;
    EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, CliKeyFingerprintTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<FingerprintCase> &row) {
                             return std::string(row.param.name);
                         });

// verify names the signer by its fingerprint once the signature verified, the one
// key-fingerprint shows for the publisher's .pub file; a signature by another key names none.
TEST(CliVerifyFingerprint, SignerFingerprintOnlyOnceVerified)
{
    ASSERT_TRUE(MinisignTool::installed());
    TempDir dir;
    const MinisignTool minisign(dir);
    ASSERT_TRUE(minisign.generateKeys("publisher"));
    ASSERT_TRUE(minisign.generateKeys("other"));
    vezedtest::writeFile(dir.file("package.zip"), "the package's bytes");

    const clitest::CliResult shown = clitest::runCli({"key-fingerprint", dir.file("publisher.pub")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const std::string fingerprint =
        shown.out.substr(shown.out.find_first_not_of(' ', std::string("fingerprint").size()), 39);

    ASSERT_TRUE(minisign.sign("publisher", "package.zip", "package.zip.minisig", false));
    const clitest::CliResult good =
        clitest::runCli({"verify", dir.file("package.zip"), "--key", dir.file("publisher.pub")});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_TRUE(clitest::containsPattern(good.out, "\nsigner fingerprint +" + fingerprint + "\n")) << good.out;
    EXPECT_TRUE(clitest::containsPattern(good.out, "\ntrusted key fingerprint +" + fingerprint + "\n")) << good.out;

    ASSERT_TRUE(minisign.sign("other", "package.zip", "package.zip.minisig", false));
    const clitest::CliResult other =
        clitest::runCli({"verify", dir.file("package.zip"), "--key", dir.file("publisher.pub")});
    EXPECT_EQ(other.exitCode, 4) << other.err;
    EXPECT_TRUE(clitest::containsPattern(other.out, "\nsigner fingerprint +- \\(not verified\\)\n")) << other.out;
}

} // namespace
