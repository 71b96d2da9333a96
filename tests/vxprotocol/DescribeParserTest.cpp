/*
 * Exercises DescribeParser in both directions. It reads an expression whose l-value is a name and
 * whose r-value is a JSON description into vxbase::VariableInfo, and it builds such an expression
 * from separate fields. Accepted rows pin how each JSON field is coerced by its kind. Rejected
 * rows check that every failure surfaces as one DescribeParserException with a bracketed prefix,
 * and the build tests parse their own output back to the same fields.
 */
#include "vxprotocol/parsers/DescribeParser.h"

#include "vxprotocol/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vezedtest {

using testing::HasSubstr;
using testing::StartsWith;
using vxprotocol::Expression;
using vxprotocol::parsers::DescribeParser;
using vxprotocol::parsers::DescribeParserException;

namespace {

vxbase::VariableInfo parseRaw(const std::string &raw)
{
    return DescribeParser(Expression(raw)).parse();
}

// Returns the exception text, or a marker that cannot start with '[', so an input that parses by
// mistake fails the prefix check.
std::string messageOf(const std::string &raw)
{
    try {
        parseRaw(raw);
    } catch (const DescribeParserException &e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

// Expected outcome of one accepted description. The readable and writable values are checked
// against both the plain and the external accessors.
struct AcceptedCase {
    const char *title;
    std::string raw;
    vxbase::Type type;
    bool readable;
    bool writable;
    vxbase::OptionalVariantValue minValue;
    vxbase::OptionalVariantValue defaultValue;
    vxbase::VariableInfoFlags flags;
};

TEST(DescribeParser, ReadsEveryFieldByItsKindRules)
{
    // Only a JSON true or a non-zero integer reads as permitted; the strings "0" and "true", null
    // and 1.0 all read as not permitted. A min or default must be a string: the number 16 is
    // dropped as no limit, while "0x10" reads as 16 for T_INT.
    const std::vector<AcceptedCase> cases = {
        {"json booleans and string permissions", R"j(T1={"group":"g","type":"T_UINTHEX","rd":true,"wr":"0"})j",
         vxbase::T_UINTHEX, true, false, std::nullopt, std::nullopt, 0},
        {"hex text for a signed type", R"j(T1={"group":"g","type":"T_INT","rd":1,"wr":1,"min":"0x10"})j", vxbase::T_INT,
         true, true, vxbase::Variant(std::int32_t{16}), std::nullopt, 0},
        {"number instead of string means no limit",
         R"j(T1={"group":"g","type":"T_INT","rd":1,"wr":1,"min":16,"default":"-3"})j", vxbase::T_INT, true, true,
         std::nullopt, vxbase::Variant(std::int32_t{-3}), 0},
        {"flags as text", R"j(T1={"group":"g","type":"T_UINT","rd":0,"wr":1,"flags":"7"})j", vxbase::T_UINT, false,
         true, std::nullopt, std::nullopt, 7},
        {"flags as number keep the low 32 bits",
         R"j(T1={"group":"g","type":"T_UINT","rd":1,"wr":1,"flags":4294967303})j", vxbase::T_UINT, true, true,
         std::nullopt, std::nullopt, 7},
        {"rd 2 is true, rd \"true\" and null are false", R"j(T1={"group":"g","type":"T_STRING","rd":2,"wr":"true"})j",
         vxbase::T_STRING, true, false, std::nullopt, std::nullopt, 0},
        {"null permission is false, unknown keys ignored",
         R"j(T1={"group":"g","type":"T_STRING","rd":null,"wr":1.0,"extra":[1,2]})j", vxbase::T_STRING, false, false,
         std::nullopt, std::nullopt, 0},
        {"escaped json travels", R"j(T1={"group":"a\=b\;c\)","type":"T_STRING","rd":1,"wr":1,"default":"x\=y"})j",
         vxbase::T_STRING, true, true, std::nullopt, vxbase::Variant(std::string("x=y")), 0},
    };
    // A flags number keeps only its low 32 bits: 4294967303 - 4294967296 = 7, the same result as
    // the text "7".
    for (const AcceptedCase &c : cases) {
        SCOPED_TRACE(c.title);
        const vxbase::VariableInfo info = parseRaw(c.raw);
        EXPECT_EQ(info.getName(), "T1");
        EXPECT_EQ(info.getType(), c.type);
        EXPECT_EQ(info.isReadable(), c.readable);
        EXPECT_EQ(info.isExternalReadable(), c.readable);
        EXPECT_EQ(info.isWritable(), c.writable);
        EXPECT_EQ(info.isExternalWritable(), c.writable);
        EXPECT_EQ(info.getMinValue(), c.minValue);
        // No row sets max, so it must stay absent in every row.
        EXPECT_FALSE(info.getMaxValue().has_value());
        EXPECT_EQ(info.getDefaultValue(), c.defaultValue);
        EXPECT_EQ(info.getFlags(), c.flags);
        // getFlag stays false in every row, whatever the flags word holds.
        EXPECT_FALSE(info.getFlag());
    }
    // The backslashes are protocol escapes, and they are removed before the JSON is read because
    // \= is not a JSON escape. That is how the group arrives as a=b;c).
    EXPECT_EQ(parseRaw(R"j(T1={"group":"a\=b\;c\)","type":"T_STRING","rd":1,"wr":1})j").getGroup(), "a=b;c)");
}

TEST(DescribeParser, FieldsAreNotCrossCheckedLikeAConstructedDescription)
{
    // A parameter flag with external reading would be refused by the checked constructor.
    const vxbase::VariableInfo info = parseRaw(R"j(P={"group":"g","type":"T_INT","rd":1,"wr":0,"flags":1})j");
    EXPECT_EQ(info.getFlags(), 1u);
    EXPECT_TRUE(info.isExternalReadable());
}

struct RejectedCase {
    const char *title;
    std::string raw;
    const char *cause; // part of the underlying text
};

TEST(DescribeParser, EveryDefectBecomesOneParserException)
{
    // An empty cause matches any text, so those rows check only the bracketed prefix and the
    // caught-error wrapper.
    const std::vector<RejectedCase> cases = {
        {"missing wr", R"j(T1={"group":"g","type":"T_INT","rd":1})j", ""},
        {"array instead of object", R"j(T1=[1,2])j", ""},
        {"empty r-value", "T1=", ""},
        {"no r-value at all", "T1", ""},
        {"unknown type name", R"j(T1={"group":"g","type":"T_FLOAT","rd":1,"wr":1})j", "Unknown string: T_FLOAT"},
        {"group is a number", R"j(T1={"group":5,"type":"T_INT","rd":1,"wr":1})j", ""},
        {"flags text without digits", R"j(T1={"group":"g","type":"T_INT","rd":1,"wr":1,"flags":"x"})j", "stoull"},
        {"default that does not convert", R"j(T1={"group":"g","type":"T_INT","rd":1,"wr":1,"default":"abc"})j",
         "casting problem from string: abc"},
        {"broken json", R"j(T1={"group":"g")j", ""},
        {"empty l-value", R"j(={"group":"g","type":"T_INT","rd":1,"wr":1})j", "unable to parse l-value"},
    };
    for (const RejectedCase &c : cases) {
        SCOPED_TRACE(c.title);
        const std::string message = messageOf(c.raw);
        EXPECT_THAT(message, StartsWith("["));
        EXPECT_THAT(message, HasSubstr("]: caught error: "));
        EXPECT_THAT(message, HasSubstr(c.cause));
    }
}

TEST(DescribeParser, BuiltDescriptionParsesBackToTheSameFields)
{
    // For T_UINTHEX the values are written as 0x and eight lowercase hex digits, so 255 becomes
    // 0x000000ff and 1 becomes 0x00000001. rd and wr are written as 1 and 0, the keys come in a
    // fixed order, and the absent max is left out.
    const DescribeParser built("T1", true, false, vxbase::T_UINTHEX, "g", vxbase::Variant(std::uint32_t{255}),
                               std::nullopt, vxbase::Variant(std::uint32_t{1}), 1);
    EXPECT_EQ(
        built.getExpression().getRawContent(),
        R"j(T1={"group":"g","type":"T_UINTHEX","rd":1,"wr":0,"flags":1,"min":"0x000000ff","default":"0x00000001"})j");

    // Reading the built expression back returns the values it was built from.
    const vxbase::VariableInfo info = built.parse();
    EXPECT_EQ(info.getName(), "T1");
    EXPECT_EQ(info.getType(), vxbase::T_UINTHEX);
    EXPECT_TRUE(info.isReadable());
    EXPECT_FALSE(info.isWritable());
    EXPECT_EQ(info.getGroup(), "g");
    EXPECT_EQ(info.getMinValue(), vxbase::OptionalVariantValue(vxbase::Variant(std::uint32_t{255})));
    EXPECT_FALSE(info.getMaxValue().has_value());
    EXPECT_EQ(info.getFlags(), 1u);

    // Special characters of the protocol inside the JSON are escaped on the way out.
    const DescribeParser awkward("S", true, true, vxbase::T_STRING, "a=b;c)", std::nullopt, std::nullopt,
                                 vxbase::Variant(std::string("x;y")), 0);
    EXPECT_EQ(awkward.getExpression().getRawContent(),
              R"j(S={"group":"a\=b\;c\)","type":"T_STRING","rd":1,"wr":1,"flags":0,"default":"x\;y"})j");
    // Parsing undoes those escapes and returns the group unchanged.
    EXPECT_EQ(awkward.parse().getGroup(), "a=b;c)");
}

TEST(DescribeParser, BuildingWithABadNameOrTypeRaisesTheParserException)
{
    // A name containing a space and a type value cast from 42 are both refused while building,
    // with the same exception type that parsing throws.
    EXPECT_THROW(
        DescribeParser("bad name", true, true, vxbase::T_INT, "g", std::nullopt, std::nullopt, std::nullopt, 0),
        DescribeParserException);
    EXPECT_THROW(DescribeParser("T", true, true, static_cast<vxbase::Type>(42), "g", std::nullopt, std::nullopt,
                                std::nullopt, 0),
                 DescribeParserException);
}

TEST(DescribeParser, SplitFormParsesWithoutAnExpression)
{
    // The static overload takes the name and the JSON text separately, with no expression to
    // split, and still reports broken JSON as DescribeParserException.
    const vxbase::VariableInfo info =
        DescribeParser::parse("Simulation.Pump.out.value", R"j({"group":"pump","type":"T_LONGLONG","rd":1,"wr":0})j");
    EXPECT_EQ(info.getName(), "Simulation.Pump.out.value");
    EXPECT_EQ(info.getType(), vxbase::T_LONGLONG);
    EXPECT_THROW(DescribeParser::parse("x", "{"), DescribeParserException);
}

} // namespace vezedtest
