// The key and signature parsers on texts built here byte by byte, so that each case differs from
// a well-formed text in exactly the one way it names.
#include "common/Exceptions.h"
#include "common/utils/Crypto.h"
#include "common/utils/Minisign.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vezedtest {

namespace {

using common::utils::MinisignFormatException;
using common::utils::MinisignKey;
using common::utils::MinisignSignature;
using common::utils::parseMinisignKey;
using common::utils::parseMinisignSignature;
using common::utils::SignatureCheck;
using common::utils::SignatureVerdict;
using Bytes = std::vector<std::uint8_t>;

// The key id written into every built key and signature. Accepted cases check that the parser
// returns these eight bytes in this order.
const Bytes KEY_ID = {0x6f, 0x72, 0x7a, 0xfe, 0xe8, 0xf0, 0xc1, 0x37};

// Bytes count up from `first` and wrap modulo 256 through the cast, so sequence(4, 0x10) gives 10
// 11 12 13 hex. Known first and last values let accepted cases find a field that starts one byte
// too early or too late.
Bytes sequence(std::size_t size, std::uint8_t first)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Every line under test comes out of this encoder, so the malformed cases edit its output instead
// of writing base64 by hand.
std::string base64(const Bytes &bytes)
{
    return common::utils::cryptoBase64Encode(bytes.data(), bytes.size());
}

// The decoded payload is the algorithm bytes, then KEY_ID, then bodySize counting bytes from 0x10.
// ("Ed", 32) gives 2 + 8 + 32 = 42 bytes, a key. ("ED", 64) gives 74 bytes, a signature. Changing
// only the algorithm or the size yields the one-difference cases below.
Bytes payload(const std::string &algorithm, std::size_t bodySize)
{
    Bytes bytes(algorithm.begin(), algorithm.end());
    bytes.insert(bytes.end(), KEY_ID.begin(), KEY_ID.end());
    const Bytes body = sequence(bodySize, 0x10);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// 42 bytes encode to exactly 56 base64 characters, with no padding.
const std::string KEY_LINE = base64(payload("Ed", 32));
const std::string SIGNATURE_LINE = base64(payload("ED", 64));
// The same 74-byte shape as SIGNATURE_LINE, differing only in the algorithm bytes, for the
// good_legacy case.
const std::string LEGACY_SIGNATURE_LINE = base64(payload("Ed", 64));
// 64 bytes make 22 base64 groups, so 88 characters. Index 85 is the last data character, and
// indexes 86 and 87 are the two '=' characters that the padding cases cut or overwrite.
const std::string GLOBAL_LINE = base64(sequence(64, 0x80));

// Every line is followed by lineEnd, the last line included. Cases that need the final line end
// missing cut it off afterwards.
std::string signatureText(const std::string &untrusted, const std::string &signatureLine, const std::string &trusted,
                          const std::string &globalLine, const std::string &lineEnd = "\n")
{
    return "untrusted comment: " + untrusted + lineEnd + signatureLine + lineEnd + "trusted comment: " + trusted +
           lineEnd + globalLine + lineEnd;
}

// The well-formed text most cases start from. Its trusted comment has the tab-separated
// timestamp/file/hashed layout and names a.zip.
const std::string GOOD_SIGNATURE =
    signatureText("signature from minisign secret key", SIGNATURE_LINE, "timestamp:1\tfile:a.zip\thashed", GLOBAL_LINE);

// Changes one character of a base64 text (by index from the start).
std::string withCharacter(std::string text, std::size_t index, char c)
{
    // at() throws std::out_of_range for an index past the end, so a case built with a wrong index
    // fails at construction instead of writing past the string.
    text.at(index) = c;
    return text;
}

// `accepted` chooses the branch of the test. True means the parsed fields are checked, false means
// a MinisignFormatException is expected.
struct FormatCase {
    const char *name;
    std::string text;
    bool accepted;
};

// gtest calls PrintTo to show a parameter in messages. Printing only the name keeps texts of 16
// KiB and more out of the output.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

// Test names come from the case names, so each name must be unique in its suite and contain only
// letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<FormatCase> &info)
{
    return info.param.name;
}

class SignatureFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(SignatureFormat, AcceptsOnlyTheToolsForm)
{
    const FormatCase &c = GetParam();
    // Accepted texts must give back KEY_ID, a signature running 0x10 to 0x4F and a global
    // signature running 0x80 to 0xBF. The endpoints are the values set by payload and GLOBAL_LINE.
    if (c.accepted) {
        const MinisignSignature signature = parseMinisignSignature(c.text);
        EXPECT_EQ(std::vector<std::uint8_t>(signature.keyId.begin(), signature.keyId.end()), KEY_ID);
        EXPECT_EQ(signature.signature[0], 0x10);
        EXPECT_EQ(signature.signature[63], 0x10 + 63);
        EXPECT_EQ(signature.globalSignature[0], 0x80);
        EXPECT_EQ(signature.globalSignature[63], 0x80 + 63);
    } else {
        EXPECT_THROW(parseMinisignSignature(c.text), MinisignFormatException);
        // A text the parser refuses is an invalid signature to the check, never an exception.
        const SignatureCheck check = common::utils::checkMinisignData("data", c.text, std::nullopt, "a.zip");
        // No trusted key is passed, yet a malformed text is still INVALID rather than
        // NO_TRUSTED_KEY, and no key id is reported for it.
        EXPECT_EQ(check.verdict, SignatureVerdict::INVALID);
        EXPECT_EQ(check.keyId, "");
    }
}

// The longest comments minisign reads: its buffers take a trusted comment line of 8191 bytes and
// an untrusted one of 1023, line ends included.
const std::string LONGEST_TRUSTED(8191 - std::string("trusted comment: \n").size(), 't');
// 1023 minus the 20 bytes of prefix and "\n" leaves 1003 'u' characters, so the full line is
// exactly 1023 bytes. LONGEST_TRUSTED works the same way: 8191 - 18 = 8173 characters.
const std::string LONGEST_UNTRUSTED(1023 - std::string("untrusted comment: \n").size(), 'u');

// Bound cases differ from an accepted one by one byte: one more 't' or 'u', or "\r\n" in place of
// "\n". truncated_in_global_signature drops the final "\n" and nine base64 characters.
// good_without_last_line_end drops only the "\n".
INSTANTIATE_TEST_SUITE_P(
    Texts, SignatureFormat,
    testing::Values(
        FormatCase{"good", GOOD_SIGNATURE, true},
        FormatCase{"good_without_last_line_end", GOOD_SIGNATURE.substr(0, GOOD_SIGNATURE.size() - 1), true},
        FormatCase{"good_crlf", signatureText("c", SIGNATURE_LINE, "t", GLOBAL_LINE, "\r\n"), true},
        FormatCase{"good_legacy", signatureText("c", LEGACY_SIGNATURE_LINE, "t", GLOBAL_LINE), true},
        FormatCase{"good_empty_comments", signatureText("", SIGNATURE_LINE, "", GLOBAL_LINE), true},
        FormatCase{"good_with_longest_trusted_comment",
                   signatureText("c", SIGNATURE_LINE, LONGEST_TRUSTED, GLOBAL_LINE), true},
        FormatCase{"trusted_comment_too_long", signatureText("c", SIGNATURE_LINE, LONGEST_TRUSTED + "t", GLOBAL_LINE),
                   false},
        FormatCase{"longest_trusted_comment_crlf",
                   signatureText("c", SIGNATURE_LINE, LONGEST_TRUSTED, GLOBAL_LINE, "\r\n"), false},
        FormatCase{"good_with_longest_untrusted_comment",
                   signatureText(LONGEST_UNTRUSTED, SIGNATURE_LINE, "t", GLOBAL_LINE), true},
        FormatCase{"oversize", signatureText(LONGEST_UNTRUSTED + "u", SIGNATURE_LINE, "t", GLOBAL_LINE), false},
        FormatCase{"empty", "", false},
        FormatCase{"truncated_to_three_lines", "untrusted comment: c\n" + SIGNATURE_LINE + "\ntrusted comment: t\n",
                   false},
        FormatCase{"truncated_in_global_signature", GOOD_SIGNATURE.substr(0, GOOD_SIGNATURE.size() - 10), false},
        // The tool reads four lines and nothing after them.
        FormatCase{"extra_empty_line", GOOD_SIGNATURE + "\n", true},
        FormatCase{"extra_line", GOOD_SIGNATURE + "more\n", true},
        FormatCase{"extra_text_beyond_16_KiB", GOOD_SIGNATURE + std::string(16 * 1024, 'x'), true},
        FormatCase{"blank_line_inside",
                   "untrusted comment: c\n\n" + SIGNATURE_LINE + "\ntrusted comment: t\n" + GLOBAL_LINE + "\n", false},
        FormatCase{"untrusted_prefix_missing", GOOD_SIGNATURE.substr(std::string("untrusted ").size()), false},
        FormatCase{"trusted_prefix_missing", "untrusted comment: c\n" + SIGNATURE_LINE + "\nt\n" + GLOBAL_LINE + "\n",
                   false},
        FormatCase{"trusted_prefix_upper_case",
                   "untrusted comment: c\n" + SIGNATURE_LINE + "\nTrusted comment: t\n" + GLOBAL_LINE + "\n", false},
        FormatCase{"lines_swapped", signatureText("c", GLOBAL_LINE, "t", SIGNATURE_LINE), false},
        // The tool cuts a line at its first carriage return.
        FormatCase{"carriage_return_inside_line", signatureText("c\rd", SIGNATURE_LINE, "t", GLOBAL_LINE), true},
        FormatCase{"carriage_return_then_text_in_signature_line",
                   signatureText("c", SIGNATURE_LINE + "\rx", "t", GLOBAL_LINE), false},
        FormatCase{"zero_byte_in_trusted_comment",
                   signatureText("c", SIGNATURE_LINE, std::string("file:a.zip\0x", 12), GLOBAL_LINE), false},
        FormatCase{"bad_base64_character", signatureText("c", withCharacter(SIGNATURE_LINE, 40, '*'), "t", GLOBAL_LINE),
                   false},
        FormatCase{"url_safe_alphabet", signatureText("c", withCharacter(SIGNATURE_LINE, 40, '-'), "t", GLOBAL_LINE),
                   false},
        FormatCase{"space_after_signature", signatureText("c", SIGNATURE_LINE + " ", "t", GLOBAL_LINE), false},
        FormatCase{"padding_missing", signatureText("c", SIGNATURE_LINE, "t", GLOBAL_LINE.substr(0, 86)), false},
        FormatCase{"padding_replaced", signatureText("c", SIGNATURE_LINE, "t", withCharacter(GLOBAL_LINE, 86, 'A')),
                   false},
        // 64 bytes leave four spare bits in the last character; the tool always writes them zero.
        FormatCase{"non_canonical_trailing_bits",
                   signatureText("c", SIGNATURE_LINE, "t",
                                 withCharacter(GLOBAL_LINE, 85, static_cast<char>(GLOBAL_LINE[85] + 1))),
                   false},
        FormatCase{"algorithm_unknown", signatureText("c", base64(payload("Ex", 64)), "t", GLOBAL_LINE), false},
        FormatCase{"algorithm_lower_case", signatureText("c", base64(payload("ed", 64)), "t", GLOBAL_LINE), false},
        FormatCase{"signature_one_byte_short", signatureText("c", base64(payload("ED", 63)), "t", GLOBAL_LINE), false},
        FormatCase{"signature_one_byte_long", signatureText("c", base64(payload("ED", 65)), "t", GLOBAL_LINE), false},
        FormatCase{"global_signature_short", signatureText("c", SIGNATURE_LINE, "t", base64(sequence(63, 0))), false},
        FormatCase{"global_signature_long", signatureText("c", SIGNATURE_LINE, "t", base64(sequence(66, 0))), false}),
    caseName);

// Keys reuse FormatCase. Accepted key texts must give KEY_ID and a 32-byte public key running 0x10
// to 0x2F.
class KeyFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(KeyFormat, AcceptsOnlyTheToolsForm)
{
    const FormatCase &c = GetParam();
    if (c.accepted) {
        const MinisignKey key = parseMinisignKey(c.text);
        EXPECT_EQ(std::vector<std::uint8_t>(key.keyId.begin(), key.keyId.end()), KEY_ID);
        EXPECT_EQ(key.publicKey[0], 0x10);
        EXPECT_EQ(key.publicKey[31], 0x10 + 31);
    } else {
        EXPECT_THROW(parseMinisignKey(c.text), MinisignFormatException);
    }
}

// Three forms of key text are accepted: the bare line, the line with one line end, and the line
// after an "untrusted comment:" line with "\n" or "\r\n". Any further line, even an empty one, a
// space, a "Ed" payload of the wrong size, or the "ED" algorithm is refused. In oversize, the
// comment line is 19 + 1000 + 1 = 1020 bytes with its line end.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeyFormat,
    testing::Values(FormatCase{"line_alone", KEY_LINE, true}, FormatCase{"line_with_line_end", KEY_LINE + "\n", true},
                    FormatCase{"pub_file",
                               "untrusted comment: minisign public key 37C1F0E8FE7A726F\n" + KEY_LINE + "\n", true},
                    FormatCase{"pub_file_crlf", "untrusted comment: k\r\n" + KEY_LINE + "\r\n", true},
                    FormatCase{"empty", "", false}, FormatCase{"comment_alone", "untrusted comment: k\n", false},
                    FormatCase{"comment_prefix_wrong", "comment: k\n" + KEY_LINE + "\n", false},
                    FormatCase{"three_lines", "untrusted comment: k\n" + KEY_LINE + "\n" + KEY_LINE + "\n", false},
                    FormatCase{"extra_empty_line", KEY_LINE + "\n\n", false},
                    FormatCase{"leading_space", " " + KEY_LINE, false},
                    FormatCase{"trailing_space", KEY_LINE + " ", false},
                    FormatCase{"bad_base64_character", withCharacter(KEY_LINE, 10, '!'), false},
                    FormatCase{"algorithm_prehashed", base64(payload("ED", 32)), false},
                    FormatCase{"one_byte_short", base64(payload("Ed", 31)), false},
                    FormatCase{"one_byte_long", base64(payload("Ed", 33)), false},
                    FormatCase{"signature_not_key", SIGNATURE_LINE, false},
                    FormatCase{"oversize", "untrusted comment: " + std::string(1000, 'k') + "\n" + KEY_LINE, false}),
    caseName);

// std::nullopt means no single usable file field was found. An empty string means the field is
// present with an empty name.
struct FileNameCase {
    const char *name;
    std::string trustedComment;
    std::optional<std::string> fileName;
};

void PrintTo(const FileNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class TrustedFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(TrustedFileName, IsTheSingleFileField)
{
    // The rows fix the rules. The field may stand alone or follow a tab, and its value runs to the
    // next tab or the end, spaces included. "profile:" does not count. Two file fields give
    // std::nullopt rather than either name.
    EXPECT_EQ(common::utils::minisignTrustedFileName(GetParam().trustedComment), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Comments, TrustedFileName,
    testing::Values(FileNameCase{"tool_default", "timestamp:1797198819\tfile:package.zip\thashed", "package.zip"},
                    FileNameCase{"legacy_default", "timestamp:1797198819\tfile:package.zip", "package.zip"},
                    FileNameCase{"field_alone", "file:lang.zip", "lang.zip"},
                    FileNameCase{"space_in_name", "file:my package.zip", "my package.zip"},
                    FileNameCase{"empty_name", "timestamp:1\tfile:", ""},
                    FileNameCase{"no_field", "release 1.0", std::nullopt}, FileNameCase{"empty", "", std::nullopt},
                    FileNameCase{"field_name_inside_word", "profile:x.zip", std::nullopt},
                    FileNameCase{"two_fields", "file:a.zip\tfile:b.zip", std::nullopt}),
    [](const testing::TestParamInfo<FileNameCase> &row) { return std::string(row.param.name); });

TEST(MinisignKeyIdText, LittleEndianUpperCaseWithoutLeadingZeros)
{
    // Bytes are printed from last to first in upper-case hex. For {ab 0c 00 00 00 00 01 00},
    // reversing gives "0001000000000CAB", and dropping the leading zeros gives "1000000000CAB".
    // Eight zero bytes keep a single "0".
    EXPECT_EQ(common::utils::minisignKeyIdText({0x6f, 0x72, 0x7a, 0xfe, 0xe8, 0xf0, 0xc1, 0x37}), "37C1F0E8FE7A726F");
    EXPECT_EQ(common::utils::minisignKeyIdText({0xab, 0x0c, 0, 0, 0, 0, 0x01, 0x00}), "1000000000CAB");
    EXPECT_EQ(common::utils::minisignKeyIdText({0, 0, 0, 0, 0, 0, 0, 0}), "0");
}

TEST(SignatureAccepted, KeySetRequiresGoodOtherwiseUnsignedPasses)
{
    struct Row {
        SignatureVerdict verdict;
        bool withKey;
        bool withoutKey;
    };
    // With a trusted key, only GOOD passes. Without one, NOT_SIGNED and NO_TRUSTED_KEY pass too.
    // INVALID, OTHER_KEY and OTHER_FILE fail either way.
    const Row rows[] = {
        {SignatureVerdict::GOOD, true, true},         {SignatureVerdict::NOT_SIGNED, false, true},
        {SignatureVerdict::INVALID, false, false},    {SignatureVerdict::OTHER_KEY, false, false},
        {SignatureVerdict::OTHER_FILE, false, false}, {SignatureVerdict::NO_TRUSTED_KEY, false, true},
    };
    for (const Row &row : rows) {
        // Only the verdict is set, so nothing else in the check can steer signatureAccepted.
        SignatureCheck check;
        check.verdict = row.verdict;
        // Failures inside the loop carry the verdict's number, which tells the rows apart.
        SCOPED_TRACE(static_cast<int>(row.verdict));
        EXPECT_EQ(common::utils::signatureAccepted(check, true), row.withKey);
        EXPECT_EQ(common::utils::signatureAccepted(check, false), row.withoutKey);
    }
}

} // namespace

} // namespace vezedtest
