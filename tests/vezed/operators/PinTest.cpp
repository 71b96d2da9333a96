/*
 * Checks which strings are accepted as PINs, that a stored hash matches only its own PIN and
 * reveals neither it nor its plain digest, and that malformed or too costly stored texts never
 * match. It also checks how PinLockout lengthens the wait after repeated wrong entries.
 */
#include "vezed/operators/PinHash.h"
#include "vezed/operators/PinLockout.h"

#include "common/utils/Crypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>

namespace {

using vezed::PinLockout;

// Cheap costs: the rules are the same, the test need not spend the default's memory.
constexpr vezed::PinHashCost CHEAP{10, 8, 1};

TEST(PinRule, FourToTwelveDigitsOnly)
{
    // Only 4 to 12 ASCII digits pass; a letter, a leading space, a trailing newline or non-ASCII
    // digits all fail.
    const std::pair<const char *, bool> cases[] = {
        {"1234", true}, {"123456789012", true}, {"123", false},  {"1234567890123", false}, {"12a4", false},
        {"", false},    {" 1234", false},       {"١٢٣٤", false}, {"1234\n", false},
    };
    for (const auto &[pin, valid] : cases) {
        EXPECT_EQ(vezed::pinProblem(pin).empty(), valid) << pin;
    }
    EXPECT_EQ(vezed::pinProblem("12"), "A PIN is 4 to 12 digits.");
}

TEST(PinHash, MatchesOnlyItsPinAndHoldsNeitherThePinNorItsPlainDigest)
{
    const std::string stored = vezed::hashPin("482913", CHEAP);
    EXPECT_TRUE(vezed::pinMatches("482913", stored));
    EXPECT_FALSE(vezed::pinMatches("482914", stored));
    EXPECT_FALSE(vezed::pinMatches("", stored));
    // Two hashes of one PIN differ, so each carries its own salt.
    EXPECT_NE(stored, vezed::hashPin("482913", CHEAP)) << "salted: the same PIN never stores alike";

    std::array<unsigned char, 32> digest{};
    unsigned int size = 0;
    // The plain SHA-256 of the PIN, in hex or Base64, must not appear in the stored text.
    ASSERT_EQ(EVP_Digest("482913", 6, digest.data(), &size, EVP_sha256(), nullptr), 1);
    for (const std::string &plain : {std::string("482913"), common::utils::cryptoBase16Encode(digest.data(), size),
                                     common::utils::cryptoBase64Encode(digest.data(), size)}) {
        EXPECT_EQ(stored.find(plain), std::string::npos) << plain;
    }
}

TEST(PinHash, AStoredTextThatIsNotAHashOrAsksTooMuchNeverMatches)
{
    const std::string good = vezed::hashPin("1234", CHEAP);
    // With CHEAP the text starts "scrypt$10$8$1", 13 characters, so '$' searched from index 12 is
    // found at index 13; salt runs from there up to the last '$'.
    const std::string salt = good.substr(good.find("$", 12), good.rfind('$') - good.find("$", 12));
    // Rejected: empty, the bare PIN, empty salt and hash, another scheme, the first cost raised
    // from 10 to 40, the right salt with a wrong hash, and a truncated good text.
    for (const std::string &stored : {std::string(), std::string("1234"), std::string("scrypt$10$8$1$$"),
                                      "bcrypt" + good.substr(6), "scrypt$40$8$1" + good.substr(good.find("$", 12)),
                                      "scrypt$10$8$1" + salt + "$AAAA", good.substr(0, good.size() - 4)}) {
        EXPECT_FALSE(vezed::pinMatches("1234", stored)) << stored;
    }
}

TEST(PinLockout, FiveWrongLockForThirtySecondsThenEachWrongDoublesUpToFifteenMinutes)
{
    PinLockout lockout;
    std::int64_t now = 1'000'000;
    // The first FREE_TRIES - 1 wrong entries lock nothing and return 0.
    for (int i = 0; i < PinLockout::FREE_TRIES - 1; ++i) {
        ASSERT_TRUE(lockout.mayTry(now));
        EXPECT_EQ(lockout.wrong(now), 0);
        now += 1000;
    }
    // Each later wrong entry doubles the lock: 30, 60, 120, 240 and 480 seconds; 960 would pass
    // the 900 000 ms cap, so it stays at 900 000.
    const std::int64_t expected[] = {30'000, 60'000, 120'000, 240'000, 480'000, 900'000, 900'000};
    for (const std::int64_t length : expected) {
        ASSERT_TRUE(lockout.mayTry(now));
        EXPECT_EQ(lockout.wrong(now), length);
        EXPECT_FALSE(lockout.mayTry(now + length - 1));
        EXPECT_EQ(lockout.refusedUntilMs(now + 1), now + length);
        now += length;
    }
    // right() clears the count, so the next wrong entry is free again.
    lockout.right();
    EXPECT_TRUE(lockout.mayTry(now));
    EXPECT_EQ(lockout.wrong(now), 0) << "a right PIN starts over";
}

} // namespace
