// The fingerprint operators compare and the comparison of keys by their bytes: the values are
// SHA-256 prefixes worked out apart from the code under test (Python's hashlib).
#include "common/utils/Minisign.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vezedtest {

namespace {

using common::utils::MinisignKey;
using common::utils::parseMinisignKey;

// A key minisign made (its secret half is gone), and one with its id but other key bytes: what a
// hostile server published as the real publisher's key.
const std::string PUBLISHER = "RWRxNGlL4L5JEZyN0yBi8KJMD/pLEDAXsmT2BQvT6D3hrdCXuDIztQPe";
const std::string SAME_ID_OTHER_BYTES = "RWRxNGlL4L5JEQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB";

struct FingerprintCase {
    const char *name;
    std::string keyLine;
    std::string fingerprint;
};

std::ostream &operator<<(std::ostream &out, const FingerprintCase &c)
{
    return out << c.name;
}

class MinisignFingerprint : public testing::TestWithParam<FingerprintCase> {};

TEST_P(MinisignFingerprint, IsTheSha256PrefixOfTheKeyBytesInGroupsOfFour)
{
    const FingerprintCase &c = GetParam();
    const MinisignKey key = parseMinisignKey(c.keyLine);
    EXPECT_EQ(common::utils::minisignKeyFingerprint(key.publicKey), c.fingerprint);
    EXPECT_EQ(common::utils::minisignKeyLine(key), c.keyLine);
}

const FingerprintCase FINGERPRINT_CASES[] = {
    {"publisher", PUBLISHER, "2222 9ac5 d277 49fb b597 a320 aacc ab3d"},
    {"same_id_other_bytes", SAME_ID_OTHER_BYTES, "72cd 6e84 22c4 07fb 6d09 8690 f113 0b7d"},
};

INSTANTIATE_TEST_SUITE_P(Keys, MinisignFingerprint, testing::ValuesIn(FINGERPRINT_CASES),
                         [](const testing::TestParamInfo<FingerprintCase> &row) {
                             return std::string(row.param.name);
                         });

TEST(MinisignFingerprint, AllZeroKey)
{
    EXPECT_EQ(common::utils::minisignKeyFingerprint({}), "6668 7aad f862 bd77 6c8f c18b 8e9f 8e20");
}

// The id is 8 free bytes: a key carrying the publisher's id is still another key.
TEST(SameMinisignKey, ComparesTheBytesNotTheId)
{
    const MinisignKey publisher = parseMinisignKey(PUBLISHER);
    const MinisignKey impostor = parseMinisignKey(SAME_ID_OTHER_BYTES);
    ASSERT_EQ(publisher.keyId, impostor.keyId);
    EXPECT_FALSE(common::utils::sameMinisignKey(publisher, impostor));
    EXPECT_TRUE(common::utils::sameMinisignKey(publisher, parseMinisignKey(PUBLISHER)));
    MinisignKey otherId = publisher;
    otherId.keyId[0] ^= 0x01;
    EXPECT_FALSE(common::utils::sameMinisignKey(publisher, otherId));
}

} // namespace

} // namespace vezedtest
