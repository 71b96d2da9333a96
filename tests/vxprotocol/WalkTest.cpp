/*
 * Tests the functions that walk a raw vx-message. walkThroughCommands hands each command's name
 * and text to a callback. walkThroughExpressions visits only the expressions of commands with one
 * exact name. Its callback gets either the raw expression text or the l-value with an unescaped
 * r-value. Every callback returns whether the walk should go on, and a false return ends the whole
 * walk at once. Defects raise exceptions only when the walk reaches them, so the callbacks for
 * everything before the defect have already run. Overloads taking a Command or a Frame, and
 * messages built by Message, are walked the same way.
 */
#include "vxprotocol/Walk.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vezedtest {

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::ThrowsMessage;
using vxprotocol::Command;
using vxprotocol::Expression;
using vxprotocol::Frame;
using vxprotocol::Message;
using vxprotocol::VxCommandCorruptedException;
using vxprotocol::VxExpressionCorruptedException;
using vxprotocol::VxFrameCorruptedException;
using vxprotocol::walkThroughCommands;
using vxprotocol::walkThroughExpressions;

using Pair = std::pair<std::string, std::string>;
using Triple = std::tuple<std::string, std::string, std::string>;

// The exception texts start with a location prefix that ends in ']', so the tests match only the
// tail with EndsWith.
constexpr std::string_view PARSING_ERROR = "]: vx-command parsing error";
constexpr std::string_view MISSING_LVALUE = "]: unable to parse l-value of vx-expression";

// Has the size Frame::MAC_SIZE and is used only to construct the Frame walked in the WalkFrame
// test.
const std::vector<std::uint8_t> NO_MAC(Frame::MAC_SIZE, 0);

// Collects every command in order, because the callback always returns true; the text is the
// command as it stands in the message, for example "get(a;)" for get.
std::vector<Pair> commandsOf(std::string_view message)
{
    std::vector<Pair> seen;
    // The views are only valid during the walk, so emplace_back copies them into the pair's
    // strings before the walk moves on.
    walkThroughCommands(message, [&seen](std::string_view name, std::string_view text) {
        seen.emplace_back(name, text);
        return true;
    });
    return seen;
}

// Raw form: the two-argument callback gets each expression with its escapes kept, for example
// "T2=x\\;y".
std::vector<Pair> expressionsOf(std::string_view message, std::string_view command)
{
    std::vector<Pair> seen;
    walkThroughExpressions(message, command, [&seen](std::string_view name, std::string_view text) {
        seen.emplace_back(name, text);
        return true;
    });
    return seen;
}

// Split form: the three-argument callback gets the l-value and the unescaped r-value; an
// expression without '=' gives an empty r-value, as "T3" does below.
std::vector<Triple> partsOf(std::string_view message, std::string_view command)
{
    std::vector<Triple> seen;
    walkThroughExpressions(message, command,
                           [&seen](std::string_view name, std::string_view lvalue, std::string_view rvalue) {
                               seen.emplace_back(name, lvalue, rvalue);
                               return true;
                           });
    return seen;
}

TEST(WalkCommands, NamesEachCommandOfTheMessage)
{
    // A ';' separates a bare name like get_all from the next command, but a ')' needs no ';' after
    // it; the escaped ')' in set(b=\);) does not close the list.
    EXPECT_THAT(commandsOf("get_all;get(a;)set(b=\\);)"),
                ElementsAre(Pair("get_all", "get_all"), Pair("get", "get(a;)"), Pair("set", "set(b=\\);)")));
    // An empty message calls nothing and raises nothing.
    EXPECT_TRUE(commandsOf("").empty());
}

TEST(WalkExpressions, VisitOnlyCommandsOfExactlyTheGivenName)
{
    // Four commands, two of them get_resp; the match is exact and case-sensitive, so "get" picks
    // neither get_resp nor GET.
    const std::string message = "get(a;)get_resp(T1=1;T2=x\\;y;)GET(b;)get_resp(T3;)";
    EXPECT_THAT(expressionsOf(message, "get_resp"),
                ElementsAre(Pair("get_resp", "T1=1"), Pair("get_resp", "T2=x\\;y"), Pair("get_resp", "T3")));
    // Walking "get" sees only get(a;), which shows that a name sharing a prefix is not a match.
    EXPECT_THAT(expressionsOf(message, "get"), ElementsAre(Pair("get", "a")));
    EXPECT_TRUE(expressionsOf(message, "set").empty());
    // Here the escaped ';' in x\;y comes out as "x;y", and T3 with no '=' gets an empty r-value.
    EXPECT_THAT(
        partsOf(message, "get_resp"),
        ElementsAre(Triple("get_resp", "T1", "1"), Triple("get_resp", "T2", "x;y"), Triple("get_resp", "T3", "")));
}

// Only the lists of the commands asked for are read: a broken list elsewhere goes unnoticed.
TEST(WalkExpressions, LeaveOtherCommandListsUnread)
{
    // "errors(;)" holds an empty expression and is only rejected when its own list is walked.
    const std::string message = "errors(;)get_resp(a=1;)";
    EXPECT_THAT(partsOf(message, "get_resp"), ElementsAre(Triple("get_resp", "a", "1")));
    EXPECT_THAT([&] { partsOf(message, "errors"); },
                ThrowsMessage<VxCommandCorruptedException>(EndsWith(PARSING_ERROR)));
}

// Escape-free r-values are handed out as views into the walked text; escaped ones are
// unescaped into a scratch string.
TEST(WalkExpressions, HandOutViewsIntoTheTextUnlessUnescaped)
{
    const std::string message = "get_resp(a=plain;b=x\\=y;c=;)";
    // Tells a view into the message's buffer from one into a scratch string by comparing the
    // pointer range.
    const auto inMessage = [&message](std::string_view view) {
        return view.data() >= message.data() && view.data() + view.size() <= message.data() + message.size();
    };
    std::vector<bool> rvalueInMessage;
    walkThroughExpressions(message, "get_resp",
                           [&](std::string_view name, std::string_view lvalue, std::string_view rvalue) {
                               EXPECT_TRUE(inMessage(name));
                               EXPECT_TRUE(inMessage(lvalue));
                               // An empty r-value cannot be placed, so c= counts as not in the
                               // message; this gives (true, false, false) for plain, x\=y and the
                               // empty value.
                               rvalueInMessage.push_back(!rvalue.empty() && inMessage(rvalue));
                               return true;
                           });
    EXPECT_THAT(rvalueInMessage, ElementsAre(true, false, false));
}

TEST(WalkExpressions, StopTheWholeWalkWhenTheCallbackSaysSo)
{
    // The trailing "broken(" is malformed, so no exception here shows that each of these walks
    // stopped before reaching it.
    const std::string message = "get_resp(a=1;b=2;)get_resp(c=3;)broken(";
    std::vector<std::string> lvalues;
    walkThroughExpressions(message, "get_resp",
                           [&lvalues](std::string_view, std::string_view lvalue, std::string_view) {
                               lvalues.emplace_back(lvalue);
                               // Returns false after the second l-value, so the walk stops inside
                               // the first get_resp and "c" is never seen.
                               return lvalues.size() < 2;
                           });
    EXPECT_THAT(lvalues, ElementsAre("a", "b"));

    std::vector<std::string> texts;
    walkThroughExpressions(message, "get_resp", [&texts](std::string_view, std::string_view text) {
        texts.emplace_back(text);
        // Returning false at once stops the raw walk after its first expression, "a=1".
        return false;
    });
    EXPECT_THAT(texts, ElementsAre("a=1"));

    std::vector<std::string> names;
    walkThroughCommands(message, [&names](std::string_view name, std::string_view) {
        names.emplace_back(name);
        // Stops after the second command, which is still before "broken(".
        return names.size() < 2;
    });
    EXPECT_THAT(names, ElementsAre("get_resp", "get_resp"));
}

TEST(WalkExpressions, RaiseAtTheDefectAfterTheCallbacksBeforeIt)
{
    struct Case {
        std::string message;
        std::vector<std::string> before;
        std::string_view text;
    };
    // The defects are: an empty expression after a=1 and b=2; a second get_resp whose last
    // expression lacks its ';'; and C:\; where the backslash escapes the terminating ';'.
    const std::vector<Case> commandDefects = {
        {"get_resp(a=1;b=2;;)", {"a", "b"}, PARSING_ERROR},
        {"get_resp(a=1;)get_resp(b=2)", {"a"}, PARSING_ERROR},
        {"get_resp(p=C:\\;)", {}, PARSING_ERROR},
    };
    for (const Case &c : commandDefects) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> seen;
        EXPECT_THAT(
            [&] {
                walkThroughExpressions(c.message, "get_resp",
                                       [&seen](std::string_view, std::string_view lvalue, std::string_view) {
                                           seen.emplace_back(lvalue);
                                           return true;
                                       });
            },
            ThrowsMessage<VxCommandCorruptedException>(EndsWith(c.text)));
        // The callbacks for every expression before the defect ran before the throw, in order.
        EXPECT_EQ(seen, c.before);
    }
    // An empty l-value fails only in the split form, and only after a=1 was already delivered.
    EXPECT_THAT([] { partsOf("get_resp(a=1;=2;)", "get_resp"); },
                ThrowsMessage<VxExpressionCorruptedException>(EndsWith(MISSING_LVALUE)));
    EXPECT_THAT(expressionsOf("get_resp(=2;)", "get_resp"), ElementsAre(Pair("get_resp", "=2")))
        << "the raw walk does not split";
    // Even a walk for get_resp scans every command name, so the garbage "x[" after a valid command
    // raises a message-level exception.
    EXPECT_THAT([] { partsOf("get_resp(a=1;)x[", "get_resp"); }, ThrowsMessage<vxprotocol::VxMessageCorruptedException>(
                                                                     EndsWith("]: not found '(' follow command name")));
}

TEST(WalkCommandExpressions, PassTheCommandsName)
{
    // This overload takes the name from the Command itself and needs no name argument.
    const Command command(std::string("set_resp(a=\\;;b;)"));
    std::vector<Pair> texts;
    walkThroughExpressions(command, [&texts](std::string_view name, std::string_view text) {
        texts.emplace_back(name, text);
        return true;
    });
    EXPECT_THAT(texts, ElementsAre(Pair("set_resp", "a=\\;"), Pair("set_resp", "b")));

    std::vector<Triple> parts;
    walkThroughExpressions(command, [&parts](std::string_view name, std::string_view lvalue, std::string_view rvalue) {
        parts.emplace_back(name, lvalue, rvalue);
        return true;
    });
    // The raw text "a=\\;" becomes the r-value ";" once it is split and unescaped.
    EXPECT_THAT(parts, ElementsAre(Triple("set_resp", "a", ";"), Triple("set_resp", "b", "")));

    EXPECT_THAT(
        [] {
            // A command with an empty name is rejected as corrupted.
            walkThroughExpressions(Command(std::string("(a;)")),
                                   [](std::string_view, std::string_view) { return true; });
        },
        ThrowsMessage<VxCommandCorruptedException>(EndsWith("]: command name empty")));
}

TEST(WalkFrame, WalksThePayloadOfAValidFrameOnly)
{
    // The payload holds two commands, each followed by ';'.
    const Frame frame(std::string_view("get_resp(T1=21;);errors(no_command;);"), NO_MAC, false);
    std::vector<std::string> names;
    walkThroughCommands(frame, [&names](std::string_view name, std::string_view) {
        names.emplace_back(name);
        return true;
    });
    EXPECT_THAT(names, ElementsAre("get_resp", "errors"));

    std::vector<Triple> parts;
    // The Frame overloads walk the frame's payload with the same rules as for a raw message.
    walkThroughExpressions(frame, vxprotocol::CMD_NAME_GET_RESP,
                           [&parts](std::string_view name, std::string_view lvalue, std::string_view rvalue) {
                               parts.emplace_back(name, lvalue, rvalue);
                               return true;
                           });
    EXPECT_THAT(parts, ElementsAre(Triple("get_resp", "T1", "21")));

    std::vector<Pair> errors;
    walkThroughExpressions(frame, vxprotocol::CMD_NAME_ERRORS, [&errors](std::string_view name, std::string_view text) {
        errors.emplace_back(name, text);
        return true;
    });
    EXPECT_THAT(errors, ElementsAre(Pair("errors", "no_command")));

    // A default-constructed Frame has no payload to walk and raises an exception instead.
    const Frame empty;
    EXPECT_THAT([&] { walkThroughCommands(empty, [](std::string_view, std::string_view) { return true; }); },
                ThrowsMessage<VxFrameCorruptedException>(EndsWith("]: frame not initialized")));
}

// What a client builds, a peer walks back unchanged - except an r-value ending in a
// backslash, which escapes the ';' that terminates it.
TEST(WalkRoundTrip, BuiltMessagesWalkBackIntoTheSameValues)
{
    // The values hold every character that needs escaping, a nullopt, and four arbitrary bytes
    // given with an explicit length so the embedded NUL is kept.
    const std::vector<std::pair<std::string, std::optional<std::string>>> values = {
        {"T1", std::string("a=b;c)d")},
        {"T2", std::string("")},
        {"T3", std::nullopt},
        {"a.b_1", std::string("\\x(")},
        {"u", std::string("\xC3\xA9\x00\x7F", 4)},
        {"v", std::string("\\\\;")},
        {"w", std::string(";;==))")},
        {"9x", std::string("=")},
    };
    std::vector<Expression> expressions;
    for (const auto &[lvalue, rvalue] : values) {
        expressions.emplace_back(lvalue, rvalue);
    }
    const Command set(expressions, vxprotocol::CMD_NAME_SET);
    const Message message({set, Command({}, vxprotocol::CMD_NAME_GET_ALL)});
    std::vector<Triple> walked;
    walkThroughExpressions(message.rawMessageView(), vxprotocol::CMD_NAME_SET,
                           [&walked](std::string_view name, std::string_view lvalue, std::string_view rvalue) {
                               walked.emplace_back(name, lvalue, rvalue);
                               return true;
                           });
    // ASSERT so that the indexed loop below never reads past walked.
    ASSERT_EQ(walked.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].first);
        // A nullopt r-value walks back as "", the same as an empty string, so a reader cannot tell
        // the two apart.
        EXPECT_EQ(walked[i], Triple("set", values[i].first, values[i].second.value_or("")));
    }
    // A command built with no expressions is rendered with empty parentheses, "get_all()".
    EXPECT_THAT(commandsOf(message.rawMessageView()),
                ElementsAre(Pair("set", set.content()), Pair("get_all", "get_all()")));

    const Message trailingBackslash({Command({Expression("p", std::string_view("C:\\"))}, "set")});
    EXPECT_EQ(trailingBackslash.rawMessage(), "set(p=C:\\;);");
    EXPECT_THAT([&] { partsOf(trailingBackslash.rawMessageView(), "set"); },
                ThrowsMessage<VxCommandCorruptedException>(EndsWith(PARSING_ERROR)));
}

// A large answer crosses every internal block and stretch boundary of the walk, with
// escapes among the values.
TEST(WalkRoundTrip, LargeAnswerWalksBackCompletely)
{
    std::vector<Expression> expressions;
    std::vector<std::pair<std::string, std::string>> values;
    // There are 3000 expressions. Every 7th r-value holds ';', '=' and ')', for example i=0 gives
    // "v;0=)". Others are numbers, for example i=5 gives 5*31%1000=155, which becomes "155.5".
    // Every 97th also gets i%300 'z' characters, so i=291 gets 291 of them.
    for (int i = 0; i < 3000; ++i) {
        std::string lvalue = "Simulation.Pump.out.value" + std::to_string(i);
        std::string rvalue = i % 7 == 0 ? "v;" + std::to_string(i) + "=)" : std::to_string(i * 31 % 1000) + ".5";
        if (i % 97 == 0) {
            rvalue += std::string(static_cast<std::size_t>(i % 300), 'z');
        }
        expressions.emplace_back(lvalue, std::string_view(rvalue));
        values.emplace_back(std::move(lvalue), std::move(rvalue));
    }
    const Message message({Command(expressions, vxprotocol::CMD_NAME_GET_RESP)});
    std::size_t index = 0;
    walkThroughExpressions(message.rawMessageView(), vxprotocol::CMD_NAME_GET_RESP,
                           [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                               // Expressions must arrive in build order, because index advances by
                               // one per callback.
                               EXPECT_EQ(lvalue, values[index].first);
                               EXPECT_EQ(rvalue, values[index].second);
                               ++index;
                               return true;
                           });
    // All 3000 expressions were delivered, not just a prefix.
    EXPECT_EQ(index, values.size());
}

} // namespace

} // namespace vezedtest
