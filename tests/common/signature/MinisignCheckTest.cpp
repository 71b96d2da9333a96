// Signatures made by the real minisign tool, checked against files and in-memory bytes.
#include "common/utils/Crypto.h"
#include "common/utils/Minisign.h"

#include "MinisignTool.h"
#include "TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vezedtest {

namespace {

using common::utils::checkMinisignData;
using common::utils::checkMinisignFile;
using common::utils::MinisignKey;
using common::utils::parseMinisignKey;
using common::utils::SignatureCheck;
using common::utils::SignatureVerdict;

// The expected file name passed to every check; a signature whose trusted comment names another
// file yields OTHER_FILE even when the bytes match.
const std::string SIGNED_NAME = "package.zip";

// Every byte value, so that nothing in the check treats the file as text.
std::string packageContent()
{
    // 131 is odd, so i * 131 runs through all 256 values in each run of 256 indexes; adding i /
    // 256 shifts each run's order.
    std::string content;
    for (int i = 0; i < 5000; ++i) {
        content.push_back(static_cast<char>((i * 131 + i / 256) & 0xff));
    }
    return content;
}

// Replaces only the first match and returns the text unchanged when from is absent.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Splits on '\n' and keeps any '\r'. A trailing newline adds no empty last element: "a\nb\n" gives
// {"a", "b"}.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// The line end follows every part, the last included, so joined(lines(t), "\n") restores a text t
// that ended in a newline.
std::string joined(const std::vector<std::string> &parts, const std::string &lineEnd)
{
    std::string text;
    for (const std::string &part : parts) {
        text += part + lineEnd;
    }
    return text;
}

// The same signature with one byte of the Ed25519 signature itself flipped.
std::string withSignatureByteFlipped(const std::string &signatureText)
{
    std::vector<std::string> parts = lines(signatureText);
    std::vector<std::uint8_t> raw(common::utils::cryptoBase64CalculateDecodedLenght(parts.at(1)));
    raw.resize(common::utils::cryptoBase64Decode(parts.at(1), raw.data(), raw.size()));
    // The first 2 + 8 bytes are the algorithm tag and key id, so this offset lands inside the
    // signature bytes. The key id stays intact, which is why the case still shows the signer.
    raw.at(2 + 8 + 20) ^= 0x01;
    parts.at(1) = common::utils::cryptoBase64Encode(raw.data(), raw.size());
    return joined(parts, "\n");
}

// Each value names one way of presenting the signature text; NONE stands for no signature at all.
enum class Signature {
    PREHASHED,
    LEGACY,
    CRLF_LINE_ENDS,
    SIGNATURE_BYTE_CHANGED,
    TRUSTED_COMMENT_CHANGED,
    BY_OTHER_KEY,
    FOR_OTHER_FILE,
    WITHOUT_FILE_FIELD,
    TRUNCATED,
    NONE,
};

enum class Content { ORIGINAL, BYTE_CHANGED };

enum class SignerShown { SIGNER, OTHER, NOBODY };

// One row of the parameter table. keySet says whether the signer's public key is passed as
// trusted. accepted is the expected signatureAccepted result. keyId says whose printed id the
// check must report, and trustedCommentShown says whether the trusted comment must come back.
struct CheckCase {
    const char *name;
    Signature signature;
    Content content;
    bool keySet;
    SignatureVerdict verdict;
    bool accepted;
    SignerShown keyId;
    bool trustedCommentShown;
};

// gtest uses this printer for the parameter in failure messages, so a row shows by its name rather
// than its raw bytes.
void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

// Keys, files and signatures made once for all cases; the tool takes a few milliseconds a call.
class Material {
public:
    // m_dir is declared before m_tool, so it exists before m_tool is constructed with it.
    Material() : m_tool(m_dir) {}

    // Steps run in order until one fails; the returned result carries the first failure's message,
    // and later steps are skipped.
    testing::AssertionResult make()
    {
        const std::string content = packageContent();
        std::string changed = content;
        // XOR with 0x40 changes one bit of the middle byte, so changed.zip differs from the signed
        // content by a single byte.
        changed[content.size() / 2] = static_cast<char>(changed[content.size() / 2] ^ 0x40);
        writeFile(m_dir.file(SIGNED_NAME), content);
        // Same bytes as the signed file under another name, so a signature for it differs only in
        // the file its trusted comment names.
        writeFile(m_dir.file("other.zip"), content);
        writeFile(m_dir.file("changed.zip"), changed);
        testing::AssertionResult result = MinisignTool::installed();
        for (const char *key : {"signer", "other"}) {
            if (result) {
                result = m_tool.generateKeys(key);
            }
        }
        if (result) {
            result = m_tool.sign("signer", SIGNED_NAME, "prehashed.minisig", false);
        }
        if (result) {
            result = m_tool.sign("signer", SIGNED_NAME, "legacy.minisig", true);
        }
        if (result) {
            result = m_tool.sign("other", SIGNED_NAME, "other-key.minisig", false);
        }
        if (result) {
            result = m_tool.sign("signer", "other.zip", "other-file.minisig", false);
        }
        if (result) {
            // The extra argument sets the trusted comment to text with no file field, which the
            // check must treat as another file.
            result = m_tool.sign("signer", SIGNED_NAME, "no-file.minisig", false, "release 1.0");
        }
        return result;
    }

    std::optional<std::string> signatureText(Signature signature) const
    {
        const std::string prehashed = readFile(m_dir.file("prehashed.minisig"));
        switch (signature) {
        case Signature::PREHASHED:
            return prehashed;
        case Signature::LEGACY:
            return readFile(m_dir.file("legacy.minisig"));
        case Signature::CRLF_LINE_ENDS:
            return joined(lines(prehashed), "\r\n");
        case Signature::SIGNATURE_BYTE_CHANGED:
            return withSignatureByteFlipped(prehashed);
        case Signature::TRUSTED_COMMENT_CHANGED:
            // Inserting "1" after "timestamp:" alters the trusted comment, so the signature over
            // that comment no longer verifies.
            return replaced(prehashed, "timestamp:", "timestamp:1");
        case Signature::BY_OTHER_KEY:
            return readFile(m_dir.file("other-key.minisig"));
        case Signature::FOR_OTHER_FILE:
            return readFile(m_dir.file("other-file.minisig"));
        case Signature::WITHOUT_FILE_FIELD:
            return readFile(m_dir.file("no-file.minisig"));
        case Signature::TRUNCATED:
            // The search starts at size - 2, past the final newline, so the last line is dropped.
            // For example, "a\nb\nc\n" becomes "a\nb\n".
            return prehashed.substr(0, prehashed.rfind('\n', prehashed.size() - 2) + 1);
        case Signature::NONE:
            break;
        }
        return std::nullopt;
    }

    std::string path(Content content) const
    {
        return m_dir.file(content == Content::ORIGINAL ? SIGNED_NAME : "changed.zip");
    }

    MinisignKey key(const std::string &name) const { return parseMinisignKey(readFile(m_dir.file(name + ".pub"))); }
    const MinisignTool &tool() const { return m_tool; }

private:
    TempDir m_dir;
    MinisignTool m_tool;
};

class MinisignCheck : public testing::TestWithParam<CheckCase> {
protected:
    // Material is built once for the whole suite, and its result is kept in s_made.
    static void SetUpTestSuite()
    {
        s_material = std::make_unique<Material>();
        s_made = s_material->make();
    }

    static void TearDownTestSuite() { s_material.reset(); }

    // Each case asserts the setup result, so a missing tool or a failed signing fails every case
    // with the recorded reason instead of reading absent files.
    void SetUp() override { ASSERT_TRUE(s_made); }

    static const Material &material() { return *s_material; }

private:
    static std::unique_ptr<Material> s_material;
    static testing::AssertionResult s_made;
};

std::unique_ptr<Material> MinisignCheck::s_material;
// Starts as a failure, so cases fail unless SetUpTestSuite recorded a success.
testing::AssertionResult MinisignCheck::s_made = testing::AssertionFailure();

TEST_P(MinisignCheck, VerdictKeyIdAndAcceptance)
{
    const CheckCase &c = GetParam();
    const std::optional<std::string> signature = material().signatureText(c.signature);
    const std::optional<MinisignKey> key =
        c.keySet ? std::optional<MinisignKey>(material().key("signer")) : std::nullopt;
    const std::string path = material().path(c.content);
    // The expected id is the one the tool printed for that key; NOBODY expects an empty id.
    const std::string expectedKeyId = c.keyId == SignerShown::SIGNER  ? material().tool().printedKeyId("signer")
                                      : c.keyId == SignerShown::OTHER ? material().tool().printedKeyId("other")
                                                                      : std::string();
    // An empty printed id would make SIGNER rows pass as NOBODY, so it is rejected here.
    ASSERT_TRUE(c.keyId == SignerShown::NOBODY || !expectedKeyId.empty());

    // The file path and the in-memory path must give identical results for every row.
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "checkMinisignFile" : "checkMinisignData");
        const SignatureCheck check = fromFile ? checkMinisignFile(path, signature, key, SIGNED_NAME)
                                              : checkMinisignData(readFile(path), signature, key, SIGNED_NAME);
        EXPECT_EQ(check.verdict, c.verdict) << check.reason;
        EXPECT_EQ(common::utils::signatureAccepted(check, c.keySet), c.accepted);
        EXPECT_EQ(check.keyId, expectedKeyId);
        // reason is empty exactly when the verdict is GOOD, and explains every other verdict.
        EXPECT_EQ(check.reason.empty(), c.verdict == SignatureVerdict::GOOD) << check.reason;
        if (c.trustedCommentShown) {
            ASSERT_TRUE(signature.has_value());
            EXPECT_NE(check.trustedComment, "");
            // The third line of the signature text holds the trusted comment; its trailing '\r' is
            // stripped so the CRLF row compares equal.
            std::string commentLine = lines(*signature).at(2);
            if (!commentLine.empty() && commentLine.back() == '\r') {
                commentLine.pop_back();
            }
            EXPECT_EQ(commentLine, "trusted comment: " + check.trustedComment);
        } else {
            EXPECT_EQ(check.trustedComment, "");
        }
    }
}

// clang-format off
const CheckCase CHECK_CASES[] = {
    // name                          signature                          content                keySet verdict                            accepted keyId                  trustedCommentShown
    {"good_prehashed",               Signature::PREHASHED,              Content::ORIGINAL,     true,  SignatureVerdict::GOOD,            true,    SignerShown::SIGNER,  true},
    {"good_legacy",                  Signature::LEGACY,                 Content::ORIGINAL,     true,  SignatureVerdict::GOOD,            true,    SignerShown::SIGNER,  true},
    {"good_crlf_line_ends",          Signature::CRLF_LINE_ENDS,         Content::ORIGINAL,     true,  SignatureVerdict::GOOD,            true,    SignerShown::SIGNER,  true},
    {"file_byte_changed_prehashed",  Signature::PREHASHED,              Content::BYTE_CHANGED, true,  SignatureVerdict::INVALID,         false,   SignerShown::SIGNER,  true},
    {"file_byte_changed_legacy",     Signature::LEGACY,                 Content::BYTE_CHANGED, true,  SignatureVerdict::INVALID,         false,   SignerShown::SIGNER,  true},
    {"signature_byte_changed",       Signature::SIGNATURE_BYTE_CHANGED, Content::ORIGINAL,     true,  SignatureVerdict::INVALID,         false,   SignerShown::SIGNER,  false},
    {"trusted_comment_changed",      Signature::TRUSTED_COMMENT_CHANGED,Content::ORIGINAL,     true,  SignatureVerdict::INVALID,         false,   SignerShown::SIGNER,  false},
    {"signed_by_other_key",          Signature::BY_OTHER_KEY,           Content::ORIGINAL,     true,  SignatureVerdict::OTHER_KEY,       false,   SignerShown::OTHER,   false},
    {"trusted_comment_other_file",   Signature::FOR_OTHER_FILE,         Content::ORIGINAL,     true,  SignatureVerdict::OTHER_FILE,      false,   SignerShown::SIGNER,  true},
    {"trusted_comment_without_file", Signature::WITHOUT_FILE_FIELD,     Content::ORIGINAL,     true,  SignatureVerdict::OTHER_FILE,      false,   SignerShown::SIGNER,  true},
    {"signature_truncated",          Signature::TRUNCATED,              Content::ORIGINAL,     true,  SignatureVerdict::INVALID,         false,   SignerShown::NOBODY,  false},
    {"not_signed_key_set",           Signature::NONE,                   Content::ORIGINAL,     true,  SignatureVerdict::NOT_SIGNED,      false,   SignerShown::NOBODY,  false},
    {"not_signed_no_key",            Signature::NONE,                   Content::ORIGINAL,     false, SignatureVerdict::NOT_SIGNED,      true,    SignerShown::NOBODY,  false},
    {"signed_no_key",                Signature::PREHASHED,              Content::ORIGINAL,     false, SignatureVerdict::NO_TRUSTED_KEY,  true,    SignerShown::SIGNER,  false},
    {"signed_by_other_key_no_key",   Signature::BY_OTHER_KEY,           Content::ORIGINAL,     false, SignatureVerdict::NO_TRUSTED_KEY,  true,    SignerShown::OTHER,   false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ToolMade, MinisignCheck, testing::ValuesIn(CHECK_CASES),
                         [](const testing::TestParamInfo<CheckCase> &row) { return std::string(row.param.name); });

// Each test gets a fresh directory and new keys rather than the shared Material.
class MinisignToolKeys : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MinisignTool::installed()); }

    TempDir m_dir;
    // Declared after m_dir, so the directory exists when the tool is built with it.
    MinisignTool m_tool{m_dir};
};

// The id must read as the tool prints it, or an operator comparing it with the publisher's
// ".pub" file would see two different keys; random ids show a wrong byte order at once.
TEST_F(MinisignToolKeys, KeyIdReadsAsTheToolPrintsIt)
{
    // Parsing the whole .pub file and parsing only its second line, the base64 key, must yield the
    // same id and public key.
    for (const std::string name : {"first", "second", "third"}) {
        ASSERT_TRUE(m_tool.generateKeys(name));
        const std::string pubFile = readFile(m_dir.file(name + ".pub"));
        const MinisignKey fromFile = parseMinisignKey(pubFile);
        const MinisignKey fromLine = parseMinisignKey(lines(pubFile).at(1));
        EXPECT_EQ(fromFile.keyId, fromLine.keyId);
        EXPECT_EQ(fromFile.publicKey, fromLine.publicKey);
        EXPECT_EQ(common::utils::minisignKeyIdText(fromFile.keyId), m_tool.printedKeyId(name));
    }
}

// The signature is valid for what was signed, but the checked path does not exist. The verdict is
// INVALID, with "cannot open" in the reason.
TEST_F(MinisignToolKeys, MissingFileIsInvalid)
{
    ASSERT_TRUE(m_tool.generateKeys("signer"));
    writeFile(m_dir.file(SIGNED_NAME), "content");
    ASSERT_TRUE(m_tool.sign("signer", SIGNED_NAME, "signature.minisig", false));
    const MinisignKey key = parseMinisignKey(readFile(m_dir.file("signer.pub")));

    const SignatureCheck check =
        checkMinisignFile(m_dir.file("absent.zip"), readFile(m_dir.file("signature.minisig")), key, SIGNED_NAME);

    EXPECT_EQ(check.verdict, SignatureVerdict::INVALID);
    EXPECT_THAT(check.reason, testing::HasSubstr("cannot open"));
}

// The legacy form holds the whole file in memory; a sparse file makes the oversize one cheaply.
TEST_F(MinisignToolKeys, LegacyFormRefusesFilesOver64MiB)
{
    ASSERT_TRUE(m_tool.generateKeys("signer"));
    writeFile(m_dir.file(SIGNED_NAME), "content");
    ASSERT_TRUE(m_tool.sign("signer", SIGNED_NAME, "legacy.minisig", true));
    // Grows the file to one byte past 64 MiB after signing; the added bytes are not written, so
    // the file stays cheap on disk.
    boost::filesystem::resize_file(m_dir.file(SIGNED_NAME), 64U * 1024U * 1024U + 1U);
    const MinisignKey key = parseMinisignKey(readFile(m_dir.file("signer.pub")));

    const SignatureCheck check =
        checkMinisignFile(m_dir.file(SIGNED_NAME), readFile(m_dir.file("legacy.minisig")), key, SIGNED_NAME);

    EXPECT_EQ(check.verdict, SignatureVerdict::INVALID);
    EXPECT_THAT(check.reason, testing::HasSubstr("too large"));
}

} // namespace

} // namespace vezedtest
