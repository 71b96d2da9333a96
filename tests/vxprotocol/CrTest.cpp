/*
 * Checks Cr only through what its members return: ep on fixed and random inputs, the rule that pps
 * of two texts equals ep of their concatenation, proofs that match only their exact text and salt,
 * and salts that come out as fresh 40-digit lowercase hex strings.
 */
#include "vxprotocol/utils/Cr.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vezedtest {

using vxprotocol::utils::Cr;

namespace {

bool isLowerHex(const std::string &text, std::size_t length)
{
    // The regex alone would also accept an empty string, so the length test is what fixes the
    // size.
    return text.size() == length && std::regex_match(text, std::regex("[0-9a-f]*"));
}

} // namespace

TEST(CrDigest, FoldedSha256AsThirtyTwoHexDigits)
{
    // SHA-256("") = e3b0c442 98fc1c14 9afbf4c8 996fb924 27ae41e4 649b934c a495991b 7852b855;
    // byte i of the result is d[i] ^ d[i + 16] ^ i.
    EXPECT_EQ(Cr::ep(""), "c41f87a5f862895f366767d8ed300f7e");
    // The inputs include a long run and a two-byte text holding a NUL. That text is built with an
    // explicit length so the NUL is not cut off.
    for (const std::string &text : {std::string("a"), std::string(1000, 'x'), std::string("\0\xff", 2)}) {
        EXPECT_TRUE(isLowerHex(Cr::ep(text), 32)) << text.size();
    }
    EXPECT_NE(Cr::ep("secret"), Cr::ep("Secret"));
    EXPECT_EQ(Cr::pps("digest", "salt"), Cr::ep("digestsalt"));
}

TEST(CrDigest, ProofMatchesOnlyTheExactText)
{
    Cr fromPassword("op", "secret", false, true, false);
    Cr fromDigest("op", Cr::ep("secret"), true, true, false);
    EXPECT_EQ(fromPassword.un(), "op");
    EXPECT_TRUE(fromPassword.hrp());
    EXPECT_FALSE(fromPassword.hwp());

    const std::string proof = fromPassword.pps();
    EXPECT_TRUE(fromPassword.mp(proof));
    std::string altered = proof;
    // Swaps one character for a different letter whatever it was, so the proof always changes at
    // exactly one position.
    altered[5] = altered[5] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(fromPassword.mp(altered));
    EXPECT_FALSE(fromPassword.mp(proof.substr(1)));
    EXPECT_EQ(Cr::pps(Cr::ep("secret"), fromDigest.gs()), fromDigest.pps());

    const std::string renewed = fromPassword.gns();
    EXPECT_EQ(renewed, fromPassword.gs());
    EXPECT_FALSE(fromPassword.mp(proof)) << "a proof is bound to its salt";
}

TEST(CrSalt, FreshFortyHexDigitsEachTime)
{
    std::set<std::string> salts;
    for (int i = 0; i < 50; ++i) {
        const std::string salt = Cr::grs();
        EXPECT_TRUE(isLowerHex(salt, 40)) << salt;
        salts.insert(salt);
    }
    // A set size of 50 means none of the draws repeated.
    EXPECT_EQ(salts.size(), 50u);
}

} // namespace vezedtest
