/*
 * Checks Expression, the name=value unit, from three sides: building from an l-value and an
 * optional r-value with escaping, splitting raw text at the first '=' with and without unescaping,
 * and the escape helpers on their own. Parameterised tables cover fixed cases. Two brute-force
 * loops enumerate every short text over the characters that matter: one compares unescaping with
 * plain string replacement, the other checks that canCarryRValue agrees with what survives a trip
 * through a Command.
 */
#include "vxprotocol/Expression.h"

#include "vxprotocol/Command.h"
#include "vxprotocol/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vezedtest {

namespace {

using testing::EndsWith;
using testing::ThrowsMessage;
using vxprotocol::Expression;
using vxprotocol::VxExpressionCorruptedException;

// Only this suffix is compared, because the thrown message begins with a bracketed prefix that
// differs from case to case.
constexpr std::string_view MISSING_LVALUE = "]: unable to parse l-value of vx-expression";

struct BuildCase {
    const char *label;
    std::string lvalue;
    std::optional<std::string> rvalue;
    std::string raw;
};

// Gives gtest a readable dump of a case when an expectation fails.
void PrintTo(const BuildCase &c, std::ostream *out)
{
    *out << testing::PrintToString(c.lvalue) << " " << testing::PrintToString(c.rvalue);
}

class ExpressionBuild : public testing::TestWithParam<BuildCase> {};

// Building escapes '=', ')' and ';' of the r-value and nothing else; splitting and
// unescaping gives back what was built.
TEST_P(ExpressionBuild, EscapesTheRValueAndSplitsBack)
{
    const BuildCase &c = GetParam();
    const Expression expression(c.lvalue, c.rvalue);
    EXPECT_EQ(expression.getRawContent(), c.raw);
    // getSize counts the escaped raw text, not the original r-value.
    EXPECT_EQ(expression.getSize(), c.raw.size());

    std::string lvalue;
    std::string rvalue;
    expression.getExpressionComponents(lvalue, rvalue);
    EXPECT_EQ(lvalue, c.lvalue);
    EXPECT_EQ(rvalue, c.rvalue.value_or(""));

    // Preset to a value so the test can see the call overwrite it rather than leave it.
    std::optional<std::string> optionalRValue = "stale";
    expression.getExpressionComponents(lvalue, optionalRValue);
    if (c.rvalue && !c.rvalue->empty()) {
        EXPECT_EQ(optionalRValue, c.rvalue);
    } else {
        EXPECT_EQ(optionalRValue, std::nullopt) << "an absent or empty r-value leaves it unset";
    }
}

// The BackslashBeforeSpecial row shows that a lone backslash is never doubled: \; is built as \\;,
// and unescaping removes only the backslash before ';', giving \; back. '(' and backslashes
// elsewhere pass through untouched.
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionBuild,
                         testing::Values(BuildCase{"AllSpecials", "T1", "a=b;c)d", "T1=a\\=b\\;c\\)d"},
                                         BuildCase{"EmptyRValue", "T1", "", "T1="},
                                         BuildCase{"NoRValue", "T1", std::nullopt, "T1"},
                                         BuildCase{"DottedLValue", "a.b_1", "x", "a.b_1=x"},
                                         BuildCase{"LeadingDigit", "9x", std::nullopt, "9x"},
                                         BuildCase{"BackslashAndParenKept", "p", "C:\\(x\\y", "p=C:\\(x\\y"},
                                         BuildCase{"BackslashBeforeSpecial", "p", "\\;", "p=\\\\;"},
                                         BuildCase{"Utf8", "t", "\xC3\xA9t\xC3\xA9", "t=\xC3\xA9t\xC3\xA9"},
                                         BuildCase{"OnlySpecials", "v", "=);", "v=\\=\\)\\;"}),
                         [](const testing::TestParamInfo<BuildCase> &param) { return std::string(param.param.label); });

TEST(ExpressionBuild, RejectsLValueCharactersOutsideTheirClass)
{
    // Each pair gives a bad l-value and the first character the message must name. For the
    // two-byte UTF-8 text, only its first byte is reported.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Temp 1", " "}, {"a-b", "-"}, {"a=b", "="}, {"a;", ";"}, {"x(1)", "("}, {"\xC3\xA9", "\xC3"}};
    for (const auto &[badLValue, found] : cases) {
        SCOPED_TRACE(badLValue);
        const std::string &lvalue = badLValue; // a lambda may not capture a structured binding
        EXPECT_THAT([&] { (void)Expression(lvalue, std::string_view("1")); },
                    ThrowsMessage<VxExpressionCorruptedException>(
                        EndsWith("]: l-value of vx-expression must contains alpha-numerical characters or '.' or '_' "
                                 "but found: '" +
                                 found + "'")));
    }
}

TEST(ExpressionBuild, ResetAcceptsViewsIntoItsOwnContent)
{
    Expression expression(std::string("T1=5"));
    // Both views point into the content that reset replaces; the unchanged result shows that reset
    // copes with that overlap.
    expression.reset(expression.getLValue(), expression.getRValue());
    EXPECT_EQ(expression.getRawContent(), "T1=5");
    // Passing nullopt drops the r-value together with its '='.
    expression.reset(expression.getLValue(), std::nullopt);
    EXPECT_EQ(expression.getRawContent(), "T1");
}

TEST(ExpressionRaw, KeepsTheTextUncheckedAndRefusesToPrintEmptyContent)
{
    // The raw constructor stores the text without checks, even with spaces and a stray ';'.
    const Expression raw(std::string("not an = expression;"));
    EXPECT_EQ(raw.getRawContentView(), "not an = expression;");
    EXPECT_EQ(raw.toString(), "not an = expression;");
    EXPECT_FALSE(raw.empty());

    // A default Expression is empty, and toString refuses it instead of returning an empty string.
    const Expression empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_THAT([&] { (void)empty.toString(); },
                ThrowsMessage<VxExpressionCorruptedException>(EndsWith("]: raw content is empty")));
}

struct SplitCase {
    const char *label;
    std::string text;
    std::string lvalue;
    std::string rawRValue;
    std::string rvalue; // unescaped
};

void PrintTo(const SplitCase &c, std::ostream *out)
{
    *out << testing::PrintToString(c.text);
}

class ExpressionSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(ExpressionSplit, CutsAtTheFirstAssignment)
{
    const SplitCase &c = GetParam();
    std::string_view lvalue;
    std::string_view rvalue;
    // The view overload returns the r-value with its escapes still in place; only the string
    // overload below unescapes.
    Expression::getExpressionComponents(std::string_view(c.text), lvalue, rvalue);
    EXPECT_EQ(lvalue, c.lvalue);
    EXPECT_EQ(rvalue, c.rawRValue);

    const Expression expression(c.text);
    EXPECT_EQ(expression.getLValue(), c.lvalue);
    EXPECT_EQ(expression.getRValue(), c.rawRValue);

    std::string lvalueCopy = "stale";
    std::string rvalueCopy = "stale";
    Expression::getExpressionComponents(c.text, lvalueCopy, rvalueCopy);
    EXPECT_EQ(lvalueCopy, c.lvalue);
    EXPECT_EQ(rvalueCopy, c.rvalue);
}

// UncheckedLValue shows that splitting does not apply the l-value character rule that building
// enforces. TrailingBackslash keeps a final backslash because no special character follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionSplit,
    testing::Values(SplitCase{"LValueOnly", "T1", "T1", "", ""}, SplitCase{"EmptyRValue", "T1=", "T1", "", ""},
                    SplitCase{"SecondAssignmentStaysInRValue", "a=b=c", "a", "b=c", "b=c"},
                    SplitCase{"EscapedRValue", "T1=a\\=b\\;c\\)d", "T1", "a\\=b\\;c\\)d", "a=b;c)d"},
                    SplitCase{"UncheckedLValue", "a b=1", "a b", "1", "1"},
                    SplitCase{"TrailingBackslash", "p=C:\\", "p", "C:\\", "C:\\"}),
    [](const testing::TestParamInfo<SplitCase> &param) { return std::string(param.param.label); });

TEST(ExpressionSplit, RefusesTextWithoutLValue)
{
    // Each text has nothing before its first '=', so all three ways to split must throw the same
    // l-value error.
    for (const std::string text : {"", "=5", "="}) {
        SCOPED_TRACE(text);
        std::string_view lvalue;
        std::string_view rvalue;
        EXPECT_THAT([&] { Expression::getExpressionComponents(std::string_view(text), lvalue, rvalue); },
                    ThrowsMessage<VxExpressionCorruptedException>(EndsWith(MISSING_LVALUE)));
        EXPECT_THAT([&] { (void)Expression(text).getLValue(); },
                    ThrowsMessage<VxExpressionCorruptedException>(EndsWith(MISSING_LVALUE)));
        std::string lvalueCopy;
        std::string rvalueCopy;
        EXPECT_THAT([&] { Expression(text).getExpressionComponents(lvalueCopy, rvalueCopy); },
                    ThrowsMessage<VxExpressionCorruptedException>(EndsWith(MISSING_LVALUE)));
    }
}

// The view splitter does not touch the r-value of a text without '='; callers start empty.
TEST(ExpressionSplit, ViewSplitterLeavesTheCallersRValueWithoutAssignment)
{
    std::string_view lvalue;
    std::string_view rvalue = "preset";
    Expression::getExpressionComponents(std::string_view("T1"), lvalue, rvalue);
    EXPECT_EQ(lvalue, "T1");
    EXPECT_EQ(rvalue, "preset");
}

TEST(ExpressionEscapes, RemovesOnlyBackslashesBeforeSpecialCharacters)
{
    // \\\\= is backslash, backslash, '='. The first backslash has no special character after it
    // and stays, the second escapes '=', leaving \=.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},           {"plain", "plain"}, {"a\\=b\\)c\\;d", "a=b)c;d"}, {"\\x\\(", "\\x\\("},
        {"end\\", "end\\"}, {"\\\\=", "\\="},   {"\\\\\\;", "\\\\;"},         {"\\=\\=", "=="},
    };
    for (const auto &[raw, expected] : cases) {
        SCOPED_TRACE(raw);
        std::string text = raw;
        Expression::removeRValueEscapeCharacters(text);
        EXPECT_EQ(text, expected);
        // appendUnescapedRValue adds to what the string already holds, so the expected result
        // keeps the leading x.
        std::string appended = "x";
        Expression::appendUnescapedRValue(raw, appended);
        EXPECT_EQ(appended, "x" + expected);
    }
}

// Makes a single left-to-right pass; the search resumes after the inserted text, so a replacement
// is never rescanned.
std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Every short text over the characters that matter: unescaping is the three replacements in
// their order, and building then unescaping gives back any r-value.
TEST(ExpressionEscapes, AgreeWithTheThreeReplacementsAndRoundTripExhaustively)
{
    const std::string alphabet = "\\=);a(";
    std::vector<std::string> texts = {""};
    // Grows the set one length at a time. Indices first to last hold the previous length, and each
    // of those texts gains every alphabet character, so lengths 0 to 6 give
    // 1+6+36+216+1296+7776+46656 = 55987 texts.
    for (std::size_t length = 1, first = 0; length <= 6; ++length) {
        const std::size_t last = texts.size();
        for (std::size_t i = first; i < last; ++i) {
            for (const char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        first = last;
    }
    for (const std::string &text : texts) {
        std::string unescaped = text;
        Expression::removeRValueEscapeCharacters(unescaped);
        const std::string reference = replaceAll(replaceAll(replaceAll(text, "\\=", "="), "\\)", ")"), "\\;", ";");
        // ASSERT stops at the first mismatch, so a broken rule does not flood the output with tens
        // of thousands of failures.
        ASSERT_EQ(unescaped, reference) << text;

        std::string lvalue;
        std::string rvalue;
        // Building escapes the text and splitting unescapes it, so every text must come back
        // unchanged.
        Expression("v", std::string_view(text)).getExpressionComponents(lvalue, rvalue);
        ASSERT_EQ(rvalue, text);
    }
}

// Every r-value said to travel comes back whole from a command that carries it beside
// another expression, and every one refused would have spoilt that command: the rule is the
// tokenizer's, not a guess.
TEST(ExpressionEscapes, CarriableRValuesAreExactlyThoseThatSurviveACommand)
{
    // Five characters up to length 5 give 1+5+25+125+625+3125 = 3906 texts, each placed as the
    // r-value of x beside y=1.
    const std::string alphabet = "\\=);a";
    std::vector<std::string> texts = {""};
    for (std::size_t length = 1, first = 0; length <= 5; ++length) {
        const std::size_t last = texts.size();
        for (std::size_t i = first; i < last; ++i) {
            for (const char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        first = last;
    }
    std::size_t refused = 0;
    for (const std::string &text : texts) {
        const vxprotocol::Command command({Expression("x", std::string_view(text)), Expression("y", "1")}, "set");
        std::vector<Expression> back;
        bool whole = false;
        // A throw while reading back counts the same as a wrong split: the text did not survive.
        try {
            command.getExpressions(back);
            std::string lvalue;
            std::string rvalue;
            if (back.size() == 2) {
                back[0].getExpressionComponents(lvalue, rvalue);
                whole = lvalue == "x" && rvalue == text;
                back[1].getExpressionComponents(lvalue, rvalue);
                whole = whole && lvalue == "y" && rvalue == "1";
            }
        } catch (const std::exception &) {
            whole = false;
        }
        // canCarryRValue must say yes exactly when both expressions came back intact.
        ASSERT_EQ(Expression::canCarryRValue(text), whole) << text;
        refused += whole ? 0 : 1;
    }
    // Requiring at least one refusal keeps the check from passing merely because every text
    // happened to survive.
    EXPECT_GT(refused, 0u);
}

} // namespace

} // namespace vezedtest
