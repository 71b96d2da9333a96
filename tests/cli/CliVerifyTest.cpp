// vezed-cli verify: the panel's signature check on files and keys the real minisign tool made.
#include "CliProcess.h"
#include "MinisignTool.h"
#include "TempDir.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <ostream>

namespace {

using vezedtest::MinisignTool;
using vezedtest::TempDir;

enum class Signing {
    SIGNED,
    SIGNED_LEGACY,
    UNSIGNED,
    BY_OTHER_KEY,
    CHANGED_AFTER_SIGNING,
    // The package's signature beside a copy under another name.
    RENAMED,
    // An empty .minisig beside the package.
    EMPTY_SIGNATURE,
    // One byte of the signature itself changed (its base64 stays well formed).
    SIGNATURE_BYTE_FLIPPED,
};

enum class KeyGiven {
    NONE,
    PUB_FILE,
    // The base64 line alone, pasted with blanks around it.
    LINE,
    NOT_A_KEY,
};

struct VerifyCase {
    const char *name;
    Signing signing;
    KeyGiven key;
    bool json;
    int exitCode;
    // Searched in standard output; "{id}" stands for the publisher's key id.
    std::string out;
    std::string err;
};

std::ostream &operator<<(std::ostream &out, const VerifyCase &c)
{
    return out << c.name;
}

const VerifyCase CASES[] = {
    {"verified", Signing::SIGNED, KeyGiven::PUB_FILE, false, 0,
     "file +.*/package\\.zip\nsignature +.*/package\\.zip\\.minisig\nstate +verified\nsigner key id +{id}\n"
     "trusted key id +{id}\ntrusted comment +timestamp:\\d+ file:package\\.zip",
     "^$"},
    {"verified_json", Signing::SIGNED, KeyGiven::LINE, true, 0,
     R"(^\{"command":"verify","file":"[^"]*package\.zip","signature":"[^"]*package\.zip\.minisig","state":"verified",)"
     R"("verdict":"good","key_id":"{id}","trusted_key_id":"{id}","trusted_comment":"timestamp:\d+\\tfile:package\.zip[^"]*",)"
     R"("reason":null\}\n$)",
     "^$"},
    {"verified_legacy", Signing::SIGNED_LEGACY, KeyGiven::PUB_FILE, false, 0, "state +verified\n", "^$"},
    {"no_key_shows_signer", Signing::SIGNED, KeyGiven::NONE, false, 0,
     "state +unverified\nsigner key id +{id}\ntrusted key id +- \\(no --key\\)\n", "^$"},
    {"unsigned_without_key", Signing::UNSIGNED, KeyGiven::NONE, true, 0,
     R"("state":"unsigned","verdict":"not_signed","key_id":null)", "^$"},
    {"unsigned_with_key", Signing::UNSIGNED, KeyGiven::PUB_FILE, true, 4, R"("state":"refused","verdict":"not_signed")",
     "^$"},
    {"other_key", Signing::BY_OTHER_KEY, KeyGiven::PUB_FILE, true, 4,
     R"("state":"refused","verdict":"other_key","key_id":"(?!{id})[0-9A-F]+","trusted_key_id":"{id}","trusted_comment":null)",
     "^$"},
    {"changed_after_signing", Signing::CHANGED_AFTER_SIGNING, KeyGiven::PUB_FILE, false, 4,
     "state +refused\nsigner key id +{id}\n(.*\n)*reason +.+\n", "^$"},
    {"standing_in_for_another_file", Signing::RENAMED, KeyGiven::PUB_FILE, true, 4,
     R"("state":"refused","verdict":"other_file")", "^$"},
    {"not_a_key", Signing::SIGNED, KeyGiven::NOT_A_KEY, false, 2, "^$",
     "^vezed-cli: --key holds no minisign public key: .*\n$"},
    // The parser's own words, without the place in its source they come from.
    {"empty_signature_file", Signing::EMPTY_SIGNATURE, KeyGiven::PUB_FILE, false, 4,
     "state +refused\n(.*\n)*reason +malformed signature: minisign signature: four lines expected, line 1 does "
     "not end\n",
     "^$"},
    {"empty_signature_file_json", Signing::EMPTY_SIGNATURE, KeyGiven::NONE, true, 4,
     R"("reason":"malformed signature: minisign signature: four lines expected, line 1 does not end"\}\n$)", "^$"},
    // A damaged signature fails against the file before its trusted comment is looked at.
    {"signature_byte_flipped", Signing::SIGNATURE_BYTE_FLIPPED, KeyGiven::PUB_FILE, false, 4,
     "state +refused\n(.*\n)*reason +the signature does not match the file\n", "^$"},
};

class CliVerifyTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(CliVerifyTest, ChecksAsThePanelDoes)
{
    const VerifyCase &c = GetParam();
    ASSERT_TRUE(MinisignTool::installed());
    TempDir dir;
    const MinisignTool minisign(dir);
    ASSERT_TRUE(minisign.generateKeys("publisher"));
    ASSERT_TRUE(minisign.generateKeys("other"));
    vezedtest::writeFile(dir.file("package.zip"), "the package's bytes");
    std::string file = dir.file("package.zip");
    switch (c.signing) {
    case Signing::SIGNED:
        ASSERT_TRUE(minisign.sign("publisher", "package.zip", "package.zip.minisig", false));
        break;
    case Signing::SIGNED_LEGACY:
        ASSERT_TRUE(minisign.sign("publisher", "package.zip", "package.zip.minisig", true));
        break;
    case Signing::UNSIGNED:
        break;
    case Signing::BY_OTHER_KEY:
        ASSERT_TRUE(minisign.sign("other", "package.zip", "package.zip.minisig", false));
        break;
    case Signing::CHANGED_AFTER_SIGNING:
        ASSERT_TRUE(minisign.sign("publisher", "package.zip", "package.zip.minisig", false));
        vezedtest::writeFile(dir.file("package.zip"), "the package's bytes, changed");
        break;
    case Signing::RENAMED:
        ASSERT_TRUE(minisign.sign("publisher", "package.zip", "package.zip.minisig", false));
        boost::filesystem::copy_file(dir.file("package.zip"), dir.file("older.zip"));
        boost::filesystem::copy_file(dir.file("package.zip.minisig"), dir.file("older.zip.minisig"));
        file = dir.file("older.zip");
        break;
    case Signing::EMPTY_SIGNATURE:
        vezedtest::writeFile(dir.file("package.zip.minisig"), "");
        break;
    case Signing::SIGNATURE_BYTE_FLIPPED: {
        ASSERT_TRUE(minisign.sign("publisher", "package.zip", "package.zip.minisig", false));
        std::string signature = vezedtest::readFile(dir.file("package.zip.minisig"));
        // Line two is base64 of algorithm (2 bytes), key id (8) and signature (64): the 50th
        // character lies well inside the signature and far from the padding.
        char &flipped = signature.at(signature.find('\n') + 1 + 50);
        flipped = flipped == 'A' ? 'B' : 'A';
        vezedtest::writeFile(dir.file("package.zip.minisig"), signature);
        break;
    }
    }
    std::vector<std::string> arguments{"verify", file};
    switch (c.key) {
    case KeyGiven::NONE:
        break;
    case KeyGiven::PUB_FILE:
        arguments.insert(arguments.end(), {"--key", dir.file("publisher.pub")});
        break;
    case KeyGiven::LINE: {
        const std::string pub = vezedtest::readFile(dir.file("publisher.pub"));
        const std::string line = pub.substr(pub.find('\n') + 1);
        arguments.insert(arguments.end(), {"--key", "  " + line.substr(0, line.find('\n')) + " \n"});
        break;
    }
    case KeyGiven::NOT_A_KEY:
        arguments.insert(arguments.end(), {"--key", "RWQnot-a-key"});
        break;
    }
    if (c.json) {
        arguments.push_back("--json");
    }
    const clitest::CliResult result = clitest::runCli(arguments);

    const std::string id = minisign.printedKeyId("publisher");
    ASSERT_FALSE(id.empty());
    const auto pattern = [&id](std::string text) {
        for (std::size_t at = text.find("{id}"); at != std::string::npos; at = text.find("{id}", at)) {
            text.replace(at, 4, id);
        }
        return text;
    };
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_TRUE(clitest::containsPattern(result.out, pattern(c.out))) << result.out;
    EXPECT_TRUE(clitest::containsPattern(result.err, pattern(c.err))) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, CliVerifyTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<VerifyCase> &row) { return std::string(row.param.name); });

} // namespace

namespace {

// A --key that reads as a path names a file that is not there: said so, not read as key text.
TEST(CliVerifyKeyFile, AMissingKeyFileIsNamedAsAFile)
{
    vezedtest::TempDir dir;
    vezedtest::writeFile(dir.file("package.zip"), "the package's bytes");
    for (const std::string &key : {dir.file("publisher.pub"), std::string("./publisher.pub"), std::string("~/x.pub"),
                                   std::string("/nonexistent.pub")}) {
        const clitest::CliResult result = clitest::runCli({"verify", dir.file("package.zip"), "--key", key});
        EXPECT_EQ(result.exitCode, 2) << key;
        EXPECT_EQ(result.err, "vezed-cli: no file \"" + key + "\"\n");
    }
}

// A file named like the key given, put where the command runs by someone else, must not stand
// in for the key: the key text wins.
TEST(CliVerifyKeyFile, AFileNamedLikeTheKeyDoesNotStandInForIt)
{
    ASSERT_TRUE(MinisignTool::installed());
    TempDir dir;
    const MinisignTool minisign(dir);
    ASSERT_TRUE(minisign.generateKeys("publisher"));
    ASSERT_TRUE(minisign.generateKeys("other"));
    vezedtest::writeFile(dir.file("package.zip"), "the package's bytes");
    ASSERT_TRUE(minisign.sign("other", "package.zip", "package.zip.minisig", false));
    const std::string pub = vezedtest::readFile(dir.file("publisher.pub"));
    const std::string line = pub.substr(pub.find('\n') + 1, pub.find('\n', pub.find('\n') + 1) - pub.find('\n') - 1);
    // In the folder the command runs in; a '/' in the key's base64 makes folders of it.
    const boost::filesystem::path planted = boost::filesystem::current_path() / line;
    const boost::filesystem::path top = boost::filesystem::current_path() / line.substr(0, line.find('/'));
    boost::filesystem::create_directories(planted.parent_path());
    vezedtest::writeFile(planted.string(), vezedtest::readFile(dir.file("other.pub")));
    const clitest::CliResult result = clitest::runCli({"verify", dir.file("package.zip"), "--key", line});
    boost::filesystem::remove_all(top);
    EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
}

} // namespace
