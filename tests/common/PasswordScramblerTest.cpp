/*
 * Checks the password scrambler's output length, which is four characters per started group of
 * three bytes with no '=' padding. It round-trips every length from 0 to 40 and pins known
 * outputs. It also shows that decrypt stops at a zero byte and rejects text that is not valid.
 */
#include "common/helpers/PasswordScrambler.h"

#include "common/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace vezedtest {

namespace {

using common::helpers::decrypt;
using common::helpers::encrypt;

// Non-zero bytes of every kind, including the key itself and bytes above 0x7f.
std::string sampleText(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Values run from 1 to 255 and are never zero; for i = 7, 259 % 255 is 4, giving 5.
        text.push_back(static_cast<char>(1 + (i * 37) % 255));
    }
    return text;
}

TEST(PasswordScrambler, ThirtyTwoBytesBecomeFortyFourCharactersWithoutPadding)
{
    const std::string digest = "0123456789abcdef0123456789ABCDEF";
    const std::string scrambled = encrypt(digest);
    // (32 + 2) / 3 * 4 is 44.
    EXPECT_EQ(scrambled.size(), 44u);
    EXPECT_EQ(scrambled.find('='), std::string::npos);
    EXPECT_EQ(decrypt(scrambled), digest);
}

class PasswordScramblerLength : public testing::TestWithParam<std::size_t> {};

TEST_P(PasswordScramblerLength, RoundTripsAndPadsToWholeGroups)
{
    const std::string text = sampleText(GetParam());
    const std::string scrambled = encrypt(text);
    // Length 4 gives (4 + 2) / 3 * 4 = 8, and length 0 gives an empty string.
    EXPECT_EQ(scrambled.size(), (text.size() + 2) / 3 * 4);
    EXPECT_EQ(scrambled.find('='), std::string::npos);
    EXPECT_EQ(decrypt(scrambled), text);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PasswordScramblerLength, testing::Range<std::size_t>(0, 41));

TEST(PasswordScrambler, StoredValuesStayReadable)
{
    // Profiles already on disk hold values made with this key; changing it would lock them out.
    EXPECT_EQ(encrypt("abc"), "Ozg5");
    EXPECT_EQ(decrypt("Ozg5"), "abc");
    // Two bytes still make four characters, with no padding sign.
    EXPECT_EQ(encrypt("ab"), "Ozha");
}

TEST(PasswordScrambler, DecryptStopsAtTheFirstZeroByte)
{
    EXPECT_EQ(decrypt(encrypt(std::string("ab\0cd", 5))), "ab");
    EXPECT_EQ(decrypt(encrypt(std::string(4, '\0'))), "");
}

TEST(PasswordScrambler, EmptyTextDecryptsToEmpty)
{
    EXPECT_EQ(decrypt(""), "");
}

TEST(PasswordScrambler, TextThatIsNotBase64Throws)
{
    for (const std::string text : {"!!!!", "=", "Zg", "QUJD="}) {
        EXPECT_THROW(decrypt(text), common::utils::CryptoException) << text;
    }
}

} // namespace

} // namespace vezedtest
