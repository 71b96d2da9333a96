/*
 * Tests how vx-command texts are cut into expressions and how Command builds, names and lists
 * them. Every tokenizer case runs through two paths: ExpressionTokenizer::next one expression at a
 * time, and the bulk Command::getExpressionViews walk. Both must cut the same expressions and stop
 * with the same parsing error at the same point; offset and generated-text checks compare the two
 * paths directly. The remaining tests cover building content from Expression values, reading the
 * name, the accessors a nameless command refuses, and listing expressions, l-values and split
 * views.
 */
#include "vxprotocol/Command.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/ExpressionTokenizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vezedtest {

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::ThrowsMessage;
using vxprotocol::Command;
using vxprotocol::Expression;
using vxprotocol::ExpressionTokenizer;
using vxprotocol::VxCommandCorruptedException;
using vxprotocol::VxExpressionCorruptedException;

// Every tokenizer failure message ends with this text after its bracketed location prefix.
constexpr std::string_view PARSING_ERROR = "]: vx-command parsing error";

// What a tokenizer made of a command text: the expressions cut before it stopped, and
// whether it stopped with the parsing error.
struct Cut {
    // Expressions are kept up to the failure, so equal Cuts also mean both paths failed at the
    // same place.
    std::vector<std::string> expressions;
    bool failed = false;

    // Defaulted equality lets EXPECT_EQ compare whole cuts; the PrintTo below gives gtest a
    // readable form on mismatch.
    bool operator==(const Cut &) const = default;
};

void PrintTo(const Cut &cut, std::ostream *out)
{
    *out << testing::PrintToString(cut.expressions) << (cut.failed ? " then failed" : "");
}

// Through next(), one expression at a time.
Cut cutOneByOne(std::string_view commandText)
{
    Cut cut;
    try {
        ExpressionTokenizer tokenizer(commandText);
        std::string_view expression;
        // next returns false once the list ends; a defect throws instead, after the expressions
        // already cut.
        while (tokenizer.next(expression)) {
            cut.expressions.emplace_back(expression);
        }
    } catch (const VxCommandCorruptedException &e) {
        EXPECT_THAT(e.what(), EndsWith(PARSING_ERROR));
        cut.failed = true;
    }
    return cut;
}

// Through the bulk walk the walking functions use.
Cut cutInBulk(std::string_view commandText)
{
    Cut cut;
    try {
        // The callback returns true to keep walking, so every expression is collected.
        Command::getExpressionViews(commandText, [&cut](std::string_view expression) {
            cut.expressions.emplace_back(expression);
            return true;
        });
    } catch (const VxCommandCorruptedException &e) {
        EXPECT_THAT(e.what(), EndsWith(PARSING_ERROR));
        cut.failed = true;
    }
    return cut;
}

struct TokenizerCase {
    const char *label;
    std::string commandText;
    Cut expected;
};

// Test output shows only the command text; the label already names each instantiated test.
void PrintTo(const TokenizerCase &c, std::ostream *out)
{
    *out << testing::PrintToString(c.commandText);
}

class ExpressionTokenizing : public testing::TestWithParam<TokenizerCase> {};

TEST_P(ExpressionTokenizing, CutsEveryTerminatedExpression)
{
    const TokenizerCase &c = GetParam();
    EXPECT_EQ(cutOneByOne(c.commandText), c.expected);
    EXPECT_EQ(cutInBulk(c.commandText), c.expected);
}

// With no parenthesized list nothing is cut. Every expression must end with an unescaped ';' and
// is kept raw with its escapes. A missing final ')' is tolerated only right after a terminator,
// and ')' inside an expression is ordinary text. Text or ';' after the close, an empty expression,
// a backslash escaping the last ';' or an unterminated expression fails after what was already
// cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionTokenizing,
    testing::Values(
        TokenizerCase{"EmptyList", "get()", {}}, TokenizerCase{"BareName", "get_all", {}},
        TokenizerCase{"EmptyText", "", {}}, TokenizerCase{"One", "get(a;)", {{"a"}}},
        TokenizerCase{"Two", "set(a;b=1;)", {{"a", "b=1"}}}, TokenizerCase{"MissingCloseTolerated", "get(a;", {{"a"}}},
        TokenizerCase{"EscapedDelimiterAndClose", "set(v=a\\;b;w=\\);)", {{"v=a\\;b", "w=\\)"}}},
        TokenizerCase{"LeadingAssignmentIsNotSplitHere", "get(=5;)", {{"=5"}}},
        TokenizerCase{"ParenInsideExpression", "get(a)b;)", {{"a)b"}}},
        TokenizerCase{"TextBeforeListIgnored", "x=y(a;)", {{"a"}}}, TokenizerCase{"Unterminated", "get(a)", {{}, true}},
        TokenizerCase{"EmptyExpression", "get(a;;)", {{"a"}, true}},
        TokenizerCase{"OnlyDelimiter", "get(;)", {{}, true}},
        TokenizerCase{"RValueEndingInBackslash", "set(p=C:\\;)", {{}, true}},
        TokenizerCase{"TextAfterClose", "get(a;)x", {{"a"}, true}},
        TokenizerCase{"DelimiterAfterClose", "get(a;);", {{"a"}, true}}, TokenizerCase{"OpenAtEnd", "get(", {{}, true}},
        TokenizerCase{"UnterminatedSecond", "get(a;b", {{"a"}, true}}),
    [](const testing::TestParamInfo<TokenizerCase> &param) { return std::string(param.param.label); });

// The bulk walk lists special characters per 64-byte block and 1024-byte stretch: an
// expression, an escape or the list's end may fall on any of those boundaries.
TEST(ExpressionTokenizing, AgreesOneByOneAndInBulkAtEveryOffset)
{
    // Padding 0 to 199 shifts each tail across several 64-byte block boundaries; the long
    // expression of over 1000 characters crosses a 1024-byte stretch.
    for (std::size_t padding = 0; padding < 200; ++padding) {
        SCOPED_TRACE(padding);
        // The tails mix an escaped delimiter, an escaped backslash before a real terminator, a
        // leading '=', an empty expression and text after the close.
        for (const std::string tail : {"=a\\;b;c;)", "=\\\\;)", "=x;=y;)", "\\;;)", "=1;;)", "=1;)z"}) {
            const std::string text = "c(" + std::string(padding, 'p') + tail;
            ASSERT_EQ(cutInBulk(text), cutOneByOne(text)) << text;
        }
        const std::string longExpression = "c(a;" + std::string(1000 + padding, 'q') + "=v\\;w;b;)";
        ASSERT_EQ(cutInBulk(longExpression), cutOneByOne(longExpression));
    }
}

// Differential check over many generated texts made of the characters that matter.
TEST(ExpressionTokenizing, AgreesOneByOneAndInBulkOnGeneratedTexts)
{
    // The fixed seed keeps every run on the same texts. The alphabet holds two letters and the
    // characters the tokenizer treats specially, with 0 to 89 of them after "c(".
    std::mt19937 random(20240613);
    const std::string alphabet = "ab=;\\)(";
    for (int round = 0; round < 20000; ++round) {
        std::string text = "c(";
        const std::size_t length = random() % 90;
        for (std::size_t i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        ASSERT_EQ(cutInBulk(text), cutOneByOne(text)) << text;
    }
}

TEST(CommandBuild, WrapsTheExpressionsTerminatingEachOne)
{
    struct Case {
        std::vector<Expression> expressions;
        std::string content;
    };
    const std::vector<Case> cases = {
        {{Expression("a", std::nullopt), Expression("b", std::string_view("1"))}, "x(a;b=1;)"},
        {{}, "x()"},
        {{Expression("v", std::string_view("a;b"))}, "x(v=a\\;b;)"},
        {{Expression(std::string("raw;text"))}, "x(raw;text;)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        const Command command(c.expressions, "x");
        EXPECT_EQ(command.content(), c.content);
        EXPECT_EQ(command.name(), "x");
        EXPECT_EQ(command.getName(), "x");
        EXPECT_EQ(command.getContentSize(), c.content.size());
    }
    // Long enough to leave the string's inline buffer: the reservation is exact.
    const std::vector<Expression> many(10, Expression("Simulation.Pump.out.value", std::string_view("1")));
    // Worked size: "set" (3), plus "(" and ")" (2), plus ten times "Simulation.Pump.out.value=1;"
    // (25 + 3 = 28), gives 285 characters, and the capacity must match exactly.
    EXPECT_EQ(Command(many, "set").content().capacity(), 3U + 2U + 10U * 28U);
}

TEST(CommandBuild, RefusesAMissingNameOrAnEmptyExpression)
{
    // An empty name is refused at construction. A default Expression has empty raw content and is
    // refused even when it follows a valid one.
    EXPECT_THAT([] { (void)Command({Expression("a", std::nullopt)}, ""); },
                ThrowsMessage<VxCommandCorruptedException>(EndsWith("]: trying to create vx-command without name")));
    EXPECT_THAT(
        [] {
            (void)Command({Expression("a", std::nullopt), Expression()}, "x");
        },
        ThrowsMessage<VxExpressionCorruptedException>(EndsWith("]: raw content is empty")));
}

TEST(CommandName, IsTheTextBeforeTheFirstParenthesis)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"get(a;)", "get"}, {"get_all", "get_all"}, {"(x;)", ""}, {"a(b(c", "a"}, {"x=y(1;)", "x=y"}};
    for (const auto &[text, name] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Command::getCommandName(text), name);
    }
    EXPECT_THAT([] { (void)Command::getCommandName(""); },
                ThrowsMessage<VxCommandCorruptedException>(EndsWith("]: command name not found")));
    EXPECT_THAT([] { (void)Command(std::string()); },
                ThrowsMessage<VxCommandCorruptedException>(EndsWith("]: command name not found")));
}

TEST(CommandRaw, WithoutNameRefusesTheCheckedAccessors)
{
    // Built from raw text, this command has an empty name, so the unchecked content accessors work
    // while every accessor that needs a name throws.
    const Command command(std::string("(a;)"));
    EXPECT_EQ(command.getContent(), "(a;)");
    EXPECT_EQ(command.content(), "(a;)");
    std::string content;
    std::vector<Expression> expressions;
    std::vector<std::string> lvalues;
    const auto nameEmpty = ThrowsMessage<VxCommandCorruptedException>(EndsWith("]: command name empty"));
    EXPECT_THAT([&] { (void)command.getName(); }, nameEmpty);
    EXPECT_THAT([&] { (void)command.name(); }, nameEmpty);
    EXPECT_THAT([&] { command.getContent(content); }, nameEmpty);
    EXPECT_THAT([&] { command.getExpressions(expressions); }, nameEmpty);
    EXPECT_THAT([&] { command.getLValues(lvalues); }, nameEmpty);
}

TEST(CommandRaw, HandsOutItsContent)
{
    Command command(std::string("set(a=1;)"));
    std::string content;
    command.getContent(content);
    EXPECT_EQ(content, "set(a=1;)");
    // takeContent yields the same text that getContent copied out.
    EXPECT_EQ(command.takeContent(), "set(a=1;)");
}

TEST(CommandExpressions, ListsRawExpressionsAndLValuesReservingOnce)
{
    const Command command(std::string("get_resp(T1=a\\=b;T2;T3=;)"));
    // The stale element shows that getExpressions replaces the vector's contents rather than
    // appending.
    std::vector<Expression> expressions = {Expression(std::string("stale"))};
    command.getExpressions(expressions);
    ASSERT_EQ(expressions.size(), 3U);
    // Raw content keeps its escapes, "T3=" keeps the bare '=', and l-values stop at the first
    // unescaped '='.
    EXPECT_EQ(expressions[0].getRawContent(), "T1=a\\=b");
    EXPECT_EQ(expressions[1].getRawContent(), "T2");
    EXPECT_EQ(expressions[2].getRawContent(), "T3=");

    std::vector<std::string> lvalues;
    command.getLValues(lvalues);
    EXPECT_THAT(lvalues, ElementsAre("T1", "T2", "T3"));
    // Capacity 3 for three l-values shows the count is taken before a single reservation.
    EXPECT_EQ(lvalues.capacity(), 3U) << "counted first, reserved once";

    std::vector<Expression> none = {Expression(std::string("stale"))};
    // A command without a list clears the output.
    Command(std::string("get_all")).getExpressions(none);
    EXPECT_TRUE(none.empty());
}

TEST(CommandExpressions, RaiseOnTheFirstDefect)
{
    std::vector<Expression> expressions;
    std::vector<std::string> lvalues;
    EXPECT_THAT([&] { Command(std::string("get(a;;)")).getExpressions(expressions); },
                ThrowsMessage<VxCommandCorruptedException>(EndsWith(PARSING_ERROR)));
    // getLValues rejects the empty l-value of "=5", which the tokenizer itself accepts.
    EXPECT_THAT([&] { Command(std::string("get(a;=5;)")).getLValues(lvalues); },
                ThrowsMessage<VxExpressionCorruptedException>(EndsWith("]: unable to parse l-value of vx-expression")));
}

TEST(CommandExpressionViews, SplitsWithoutUnescapingAndStopsOnFalse)
{
    std::vector<std::pair<std::string, std::string>> parts;
    // The two-argument callback gets the l-value and the still-escaped r-value, and "b" yields an
    // empty r-value. Returning false ends the walk after that call, so the second call stops it
    // and "c=3" is never seen.
    Command::getExpressionViews("set(a=x\\;y;b;c=3;)", [&parts](std::string_view lvalue, std::string_view rvalue) {
        parts.emplace_back(lvalue, rvalue);
        return parts.size() < 2;
    });
    EXPECT_THAT(parts, ElementsAre(std::pair<std::string, std::string>("a", "x\\;y"),
                                   std::pair<std::string, std::string>("b", "")));

    std::vector<std::string> texts;
    // The single-argument form stops after its first call because it returns false.
    Command::getExpressionViews("set(a;b;c;)", [&texts](std::string_view text) {
        texts.emplace_back(text);
        return false;
    });
    EXPECT_THAT(texts, ElementsAre("a"));

    // Only the split form parses l-values, so "=1" throws here although the single-argument walk
    // cuts it.
    EXPECT_THAT(
        [] { Command::getExpressionViews("set(=1;)", [](std::string_view, std::string_view) { return true; }); },
        ThrowsMessage<VxExpressionCorruptedException>(EndsWith("]: unable to parse l-value of vx-expression")));
}

} // namespace

} // namespace vezedtest
