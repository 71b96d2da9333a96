/*
 * Checks the base 16 and base 64 coders and the string wiping of common::utils against fixed
 * vectors, round trips and bad input. Decoding goes through the same two steps the helpers here
 * take: ask for the calculated decoded length, hand over a buffer of that size, then keep only the
 * count the decoder returns. Failures are expected as CryptoException, whose message carries a
 * bracketed location before the reason, and only the reason is pinned. The malformed base 64 cases
 * put guard bytes behind the buffer to catch any write past the size handed over.
 */
#include "common/utils/Crypto.h"

#include "common/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vezedtest {

namespace {

using common::utils::CryptoException;
using Bytes = std::vector<std::uint8_t>;
using testing::ThrowsMessage;

// Leaves the location part free: whatever stands between "[" and "]: " matches, and only the end
// of the message must equal text.
testing::Matcher<std::string> locatedMessage(const std::string &text)
{
    return testing::AllOf(testing::StartsWith("["), testing::HasSubstr("]: "), testing::EndsWith(text));
}

std::string asText(const Bytes &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes base16Decode(const std::string &text)
{
    // Sizes the buffer from the calculated length, then shrinks it to the count the decoder
    // reports, so a calculated length larger than the real output leaves no trailing zero bytes in
    // the result.
    Bytes out(common::utils::cryptoBase16CalculateDecodedLenght(text));
    out.resize(common::utils::cryptoBase16Decode(text, out.data(), out.size()));
    return out;
}

Bytes base64Decode(const std::string &text)
{
    // Same two steps as base16Decode: the returned count, not the calculated length, decides the
    // size of the result.
    Bytes out(common::utils::cryptoBase64CalculateDecodedLenght(text));
    out.resize(common::utils::cryptoBase64Decode(text, out.data(), out.size()));
    return out;
}

// ---------------------------------------------------------------- base 16

struct Base16Case {
    Bytes bytes;
    std::string encoded;
};

class Base16Coding : public testing::TestWithParam<Base16Case> {};

TEST_P(Base16Coding, EncodesLowerCaseAndDecodesBack)
{
    const Base16Case &c = GetParam();
    // Encoding must give lower-case digits exactly, and decoding that text must restore the bytes;
    // the empty case checks both directions on zero bytes.
    EXPECT_EQ(common::utils::cryptoBase16Encode(c.bytes.data(), c.bytes.size()), c.encoded);
    EXPECT_EQ(base16Decode(c.encoded), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Base16Coding,
                         testing::Values(Base16Case{{}, ""}, Base16Case{{0x00, 0xAB, 0xFF}, "00abff"},
                                         Base16Case{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
                                                    "0123456789abcdef"}));

TEST(Base16, EveryByteValueSurvivesARoundTrip)
{
    // All 256 byte values, each written as two hex digits, give 256 * 2 = 512 characters.
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    const std::string text = common::utils::cryptoBase16Encode(all.data(), all.size());
    EXPECT_EQ(text.size(), 512u);
    EXPECT_EQ(base16Decode(text), all);
}

TEST(Base16, DecodingAcceptsEitherLetterCase)
{
    EXPECT_EQ(base16Decode("00ABff"), (Bytes{0x00, 0xAB, 0xFF}));
    EXPECT_EQ(base16Decode("AbCdEf"), (Bytes{0xAB, 0xCD, 0xEF}));
}

TEST(Base16, CalculatedLengthRoundsOddLengthsUp)
{
    // Expected counts are half the text length rounded up, e.g. "abc" gives (3 + 1) / 2 = 2,
    // although the decoder itself refuses such odd texts.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0}, {"a", 1}, {"ab", 1}, {"abc", 2}, {"abcd", 2}};
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(common::utils::cryptoBase16CalculateDecodedLenght(text), expected) << text;
    }
}

struct Base16ErrorCase {
    std::string text;
    std::size_t bufferSize;
    std::string message;
};

class Base16DecodeError : public testing::TestWithParam<Base16ErrorCase> {};

TEST_P(Base16DecodeError, ThrowsCryptoExceptionWithTheReason)
{
    const Base16ErrorCase &c = GetParam();
    // The buffer size comes from the case, not from the calculated length, so the last case can
    // hand over one byte where "0011" needs two.
    Bytes out(c.bufferSize);
    EXPECT_THAT([&] { common::utils::cryptoBase16Decode(c.text, out.data(), out.size()); },
                ThrowsMessage<CryptoException>(locatedMessage(c.message)));
}

// 103 and 32 are the character codes of 'g' and the space; in the odd-length cases the buffer
// would cover the calculated count, yet the length is refused.
INSTANTIATE_TEST_SUITE_P(Cases, Base16DecodeError,
                         testing::Values(Base16ErrorCase{"0g", 1, "unsupported hex character: ASCII DEC: 103"},
                                         Base16ErrorCase{"g0", 1, "unsupported hex character: ASCII DEC: 103"},
                                         Base16ErrorCase{"00 1", 2, "unsupported hex character: ASCII DEC: 32"},
                                         // bytes above 0x7f are reported as the signed char they are
                                         Base16ErrorCase{"0\xff", 1, "unsupported hex character: ASCII DEC: -1"},
                                         Base16ErrorCase{"abc", 2, "odd number of characters in base 16 string: 3"},
                                         Base16ErrorCase{"a", 1, "odd number of characters in base 16 string: 1"},
                                         Base16ErrorCase{
                                             "0011", 1,
                                             "wrong calculated decoded data size, expected at least: 2, arrived: 1"}));

// ---------------------------------------------------------------- base 64

struct Base64Vector {
    std::string decoded;
    std::string encoded;
};

class Base64Rfc4648 : public testing::TestWithParam<Base64Vector> {};

TEST_P(Base64Rfc4648, EncodesAndDecodesTheStandardVectors)
{
    const Base64Vector &v = GetParam();
    EXPECT_EQ(common::utils::cryptoBase64Encode(v.decoded.data(), v.decoded.size()), v.encoded);
    // Each vector is checked three ways, and the length is calculated from the padded text, e.g.
    // "Zm8=" has one padding sign, so 3 - 1 = 2 bytes for "fo".
    EXPECT_EQ(common::utils::cryptoBase64CalculateDecodedLenght(v.encoded), v.decoded.size());
    EXPECT_EQ(asText(base64Decode(v.encoded)), v.decoded);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Base64Rfc4648,
                         testing::Values(Base64Vector{"", ""}, Base64Vector{"f", "Zg=="}, Base64Vector{"fo", "Zm8="},
                                         Base64Vector{"foo", "Zm9v"}, Base64Vector{"foob", "Zm9vYg=="},
                                         Base64Vector{"fooba", "Zm9vYmE="}, Base64Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64, LongInputIsEncodedWithoutLineBreaks)
{
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // i * 7 + 3 wraps modulo 256, and as 7 is odd, each run of 256 indexes hits every byte
        // value once.
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    // 1000 bytes are 333 full three-byte groups and one byte more, which still takes a whole
    // four-character group.
    const std::string text = common::utils::cryptoBase64Encode(data.data(), data.size());
    EXPECT_EQ(text.size(), 1336u); // 334 groups, the last one padded
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(base64Decode(text), data);
}

TEST(Base64, CalculatedLengthFollowsThePaddingAndNeverWrapsAround)
{
    // Expected values follow three bytes per four characters, less one per padding sign, e.g.
    // "QUI=" gives 3 - 1 = 2; texts that would come out below zero, such as "=" or "a=", and texts
    // short of a whole group, such as "abc", must give 0.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0}, {"=", 0}, {"==", 0}, {"a=", 0}, {"abc", 0}, {"QQ==", 1}, {"QUI=", 2}, {"QUJD", 3}, {"Zm9vYmFy", 6}};
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(common::utils::cryptoBase64CalculateDecodedLenght(text), expected) << text;
    }
}

TEST(Base64, OnePaddingCharacterNeedsExactlyTwoBytes)
{
    // Exactly the calculated two bytes must suffice; one byte less is refused, with both sizes in
    // the message, rather than filled in part.
    Bytes two(2);
    EXPECT_EQ(common::utils::cryptoBase64Decode("QUI=", two.data(), two.size()), 2u);
    EXPECT_EQ(asText(two), "AB");

    Bytes one(1);
    EXPECT_THAT([&] { common::utils::cryptoBase64Decode("QUI=", one.data(), one.size()); },
                ThrowsMessage<CryptoException>(
                    locatedMessage("wrong calculated decoded data size, expected at least: 2, arrived: 1")));
}

TEST(Base64, TextWithoutDecodableDataThrows)
{
    // Each of these must fail in the underlying read, whose message alone is pinned; "Zg" is two
    // characters without padding, unlike the padded "Zg==" that decodes to "f".
    for (const std::string text : {"!!!!", "=", "Zg"}) {
        Bytes out(8);
        EXPECT_THAT([&] { common::utils::cryptoBase64Decode(text, out.data(), out.size()); },
                    ThrowsMessage<CryptoException>(locatedMessage("::BIO_read() failed")))
            << text;
    }
}

TEST(Base64, PaddingInTheWrongPlaceCannotOverrunTheCalculatedBuffer)
{
    // "QUJD=" claims two bytes through its padding but carries three.
    Bytes out(2);
    // The buffer has exactly the two bytes the padding suggests, so the third carried byte must be
    // refused with the buffer size named, not written.
    EXPECT_THAT(
        [&] { common::utils::cryptoBase64Decode("QUJD=", out.data(), out.size()); },
        ThrowsMessage<CryptoException>(locatedMessage("decoded data do not fit into the output buffer of size: 2")));
}

class Base64Malformed : public testing::TestWithParam<std::string> {};

TEST_P(Base64Malformed, NeverWritesPastTheBuffer)
{
    constexpr std::size_t GUARD = 16;
    constexpr std::uint8_t GUARD_BYTE = 0xA5;
    const std::string &text = GetParam();
    // The decoder is given only size; the GUARD bytes set to 0xA5 behind it must come back
    // untouched, so any write past the end shows.
    const std::size_t size = common::utils::cryptoBase64CalculateDecodedLenght(text);
    Bytes out(size + GUARD, GUARD_BYTE);
    try {
        // A returned count may fall below size but never above it.
        EXPECT_LE(common::utils::cryptoBase64Decode(text, out.data(), size), size);
    } catch (const CryptoException &) {
        // refusing the text is fine; writing past `size` is not
    }
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(size), out.end(),
                            [](std::uint8_t b) { return b == GUARD_BYTE; }));
}

// The texts mix misplaced or surplus padding, lengths not divisible by four, padding before data,
// a blank, a line break, invalid characters and an embedded NUL, whose string is built with an
// explicit length of 9 so that the NUL and the bytes after it stay in it.
INSTANTIATE_TEST_SUITE_P(Texts, Base64Malformed,
                         testing::Values("QUJD=", "Zm9vYmFy==", "QUJDQUJD=", "Zm9vYmFyZg", "Zm9vYmFyZm8",
                                         "QUJD====", "QQ==QUJD", "Zm9v YmFy", "Zm9v\nYmFy", "!!!!", "=",
                                         "==", "a=", std::string("Zm9v\0YmFy", 9)));

TEST(CryptoClrStr, ZeroesEveryByteAndKeepsTheLength)
{
    // Wiping works in place and keeps the size: six characters become six NULs, and an empty
    // string stays empty without error.
    std::string secret = "s3cr3t";
    common::utils::cryptoClrStr(secret);
    EXPECT_EQ(secret, std::string(6, '\0'));

    std::string empty;
    common::utils::cryptoClrStr(empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace

} // namespace vezedtest
