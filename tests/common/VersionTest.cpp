/*
 * Checks common::Version. It reads up to four dot-separated unsigned numbers from the start of a
 * text and zeroes the fields it does not reach. It rejects text that does not begin with a number,
 * prints all four fields and orders versions field by field. Parsing stops at the first part that
 * is not a plain number and drops a fifth field; a leading space is accepted. Each order case goes
 * through <, >, == and <=>, so all the operators must agree.
 */
#include "common/Version.h"

#include "common/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <string>

namespace vezedtest {

namespace {

using common::Version;

struct ParseCase {
    std::string text;
    std::uint32_t major, minor, third, fourth;
};

class VersionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(VersionParse, ReadsLeadingNumbersAndZeroesTheRest)
{
    const ParseCase &c = GetParam();
    const Version version(c.text);
    EXPECT_EQ(version.getMajor(), c.major);
    EXPECT_EQ(version.getMinor(), c.minor);
    EXPECT_EQ(version.getThird(), c.third);
    EXPECT_EQ(version.getFourth(), c.fourth);
}

// '1.2x.3' keeps 2 and drops all after the x. '3..4' stops at the empty field, so 4 is lost.
// 4294967295 is the largest value a uint32 field holds.
INSTANTIATE_TEST_SUITE_P(Texts, VersionParse,
                         testing::Values(ParseCase{"5", 5, 0, 0, 0}, ParseCase{"5.1", 5, 1, 0, 0},
                                         ParseCase{"5.1.2", 5, 1, 2, 0}, ParseCase{"5.1.2.1533", 5, 1, 2, 1533},
                                         ParseCase{"5.1.2.1533.9", 5, 1, 2, 1533}, ParseCase{"1.2x.3", 1, 2, 0, 0},
                                         ParseCase{"3..4", 3, 0, 0, 0}, ParseCase{"7.1-beta", 7, 1, 0, 0},
                                         ParseCase{" 7.1", 7, 1, 0, 0},
                                         ParseCase{"4294967295.0.0.1", 4294967295u, 0, 0, 1}));

class VersionRejects : public testing::TestWithParam<std::string> {};

TEST_P(VersionRejects, TextWithoutALeadingNumber)
{
    const std::string &text = GetParam();
    // The temporary is built only to trigger the constructor's exception. The message ends with
    // the rejected text verbatim, even when it is empty.
    EXPECT_THAT([&] { Version{text}; }, testing::ThrowsMessage<common::VersionException>(testing::AllOf(
                                            testing::StartsWith("["), testing::HasSubstr("]: "),
                                            testing::EndsWith("Not supported version format: " + text))));
}

// '.5' and 'v1.0' show that one non-digit first character is refused, unlike the leading space
// accepted above.
INSTANTIATE_TEST_SUITE_P(Texts, VersionRejects, testing::Values("x5", "", ".5", "v1.0", "a.b.c.d"));

TEST(Version, PrintsAllFourNumbers)
{
    // Fields missing from the text print as zeros.
    EXPECT_EQ(Version("5.1").toString(), "5.1.0.0");
    EXPECT_EQ(Version("5.1.2.1533").toString(), "5.1.2.1533");
}

struct OrderCase {
    std::string lower;
    std::string higher;
};

class VersionOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(VersionOrder, ComparesFieldByFieldAsNumbers)
{
    const Version lower(GetParam().lower);
    const Version higher(GetParam().higher);
    EXPECT_TRUE(lower < higher);
    EXPECT_TRUE(higher > lower);
    EXPECT_FALSE(lower == higher);
    EXPECT_EQ(lower <=> higher, std::strong_ordering::less);
    EXPECT_EQ(higher <=> lower, std::strong_ordering::greater);
}

INSTANTIATE_TEST_SUITE_P(Pairs, VersionOrder,
                         testing::Values(OrderCase{"5", "5.0.0.1"}, OrderCase{"5.0.9.9", "5.1"},
                                         OrderCase{"9.9.9.9", "10"}, OrderCase{"1.2.3.4", "1.2.4.0"},
                                         OrderCase{"1.2.3.9", "1.2.3.10"}, OrderCase{"1.0", "4294967295"}));

TEST(Version, EqualWhenAllFieldsMatch)
{
    EXPECT_EQ(Version("5.1"), Version("5.1.0.0"));
    EXPECT_EQ(Version("5.1.2.1533") <=> Version("5.1.2.1533"), std::strong_ordering::equal);
    EXPECT_NE(Version("5.1.2.1533"), Version("5.1.2.1534"));
}

} // namespace

} // namespace vezedtest
