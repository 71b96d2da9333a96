/*
 * Tests how vxprotocol::Message cuts its raw text into commands and builds text from commands.
 * getCommandViews is driven with a callback that collects each view and returns true to continue,
 * so tests can see which commands were delivered before a parse error, and that returning false
 * stops the walk. getCommands is checked against the same views. Build tests cover the delimiter
 * after each command, a single exact reservation, and the errors for empty lists, empty commands
 * and nameless commands.
 */
#include "vxprotocol/Message.h"

#include "common/Exceptions.h"
#include "vxprotocol/CommandTokenizer.h"
#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vezedtest {

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::ThrowsMessage;
using vxprotocol::Command;
using vxprotocol::Expression;
using vxprotocol::Message;
using vxprotocol::VxMessageCorruptedException;

struct CommandsCase {
    const char *label;
    std::string message;
    std::vector<std::string> commands;
};

// Found by argument-dependent lookup, so gtest prints a failing parameter as its message text
// alone.
void PrintTo(const CommandsCase &c, std::ostream *out)
{
    *out << testing::PrintToString(c.message);
}

class MessageCommands : public testing::TestWithParam<CommandsCase> {};

TEST_P(MessageCommands, CutsEveryCommandInOrder)
{
    const CommandsCase &c = GetParam();
    std::vector<std::string> views;
    Message::getCommandViews(c.message, [&views](std::string_view command) {
        views.emplace_back(command);
        return true;
    });
    EXPECT_EQ(views, c.commands);

    // The stale entry must disappear: getCommands replaces the vector's contents instead of
    // appending.
    std::vector<Command> commands = {Command(std::string("stale"))};
    Message(c.message).getCommands(commands);
    ASSERT_EQ(commands.size(), c.commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].content(), c.commands[i]);
        EXPECT_EQ(commands[i].name(), Command::getCommandName(c.commands[i]));
    }
}

// Each case is named by its label. The cases cover ';' as an optional separator, an empty message
// with no commands, bare names without a list, a backslash-escaped ')', an empty list, and
// non-ASCII and control bytes, '(' and ';' inside a list kept as content.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageCommands,
    testing::Values(CommandsCase{"MixedSeparators", "a;b(x;)c(y;);", {"a", "b(x;)", "c(y;)"}},
                    CommandsCase{"Built", "get(a;);set(b=1;);", {"get(a;)", "set(b=1;)"}},
                    CommandsCase{"Adjacent", "get(a;)set(b;)", {"get(a;)", "set(b;)"}}, CommandsCase{"Empty", "", {}},
                    CommandsCase{"BareName", "get_all", {"get_all"}},
                    CommandsCase{"BareNameDelimited", "describe_all;", {"describe_all"}},
                    CommandsCase{"EscapedClose", "set(v=\\);)", {"set(v=\\);)"}},
                    CommandsCase{"EmptyList", "get();x", {"get()", "x"}},
                    CommandsCase{"BytesInsideList", "set(t=\xC3\xA9\x01(;)", {"set(t=\xC3\xA9\x01(;)"}}),
    [](const testing::TestParamInfo<CommandsCase> &param) { return std::string(param.param.label); });

// Each malformed message must throw on its first defect, after the callback has received every
// command that came before it. A space between commands or a stray ')' counts as an empty token.
TEST(MessageCommands, RaiseOnTheFirstDefectAfterTheCommandsBeforeIt)
{
    struct Case {
        std::string message;
        std::vector<std::string> before;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a;;b", {"a"}, "token empty"},
        {"(x;)", {}, "token empty"},
        {";", {}, "token empty"},
        {"get(a;))", {"get(a;)"}, "token empty"},
        {"get(a;);;", {"get(a;)"}, "token empty"},
        {"get[1]", {}, "not found '(' follow command name"},
        {"get(a;) set(b;)", {"get(a;)"}, "token empty"},
        {"get-all", {}, "not found '(' follow command name"},
        {"get(a;", {}, "command parsing error"},
        {"set(v=\\)", {}, "command parsing error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> seen;
        EXPECT_THAT(
            [&] {
                Message::getCommandViews(c.message, [&seen](std::string_view command) {
                    seen.emplace_back(command);
                    return true;
                });
            },
            ThrowsMessage<VxMessageCorruptedException>(EndsWith("]: " + c.text)));
        EXPECT_EQ(seen, c.before);
    }
}

// The exception text carries its source file, and this shows the tokenizer raised it, not Message.
TEST(MessageCommands, ReportTheTokenizerAsTheSourceOfADefect)
{
    EXPECT_THAT([] { Message::getCommandViews("a;;", [](std::string_view) { return true; }); },
                ThrowsMessage<VxMessageCorruptedException>(HasSubstr("vxprotocol/src/CommandTokenizer.cpp:")));
}

// The callback returns false after the second command, so the unterminated "c(;" is never parsed
// and nothing throws.
TEST(MessageCommands, StopWhenTheCallbackSaysSo)
{
    std::vector<std::string> seen;
    Message::getCommandViews("a;b;c(;", [&seen](std::string_view command) {
        seen.emplace_back(command);
        return seen.size() < 2;
    });
    EXPECT_THAT(seen, ElementsAre("a", "b")) << "the broken third command is never reached";
}

// An Expression without a value renders as "a;", and one with a value renders as "b=1;". Each
// command is then followed by ';'.
TEST(MessageBuild, JoinsCommandsEachFollowedByTheDelimiter)
{
    const std::vector<Command> commands = {Command({Expression("a", std::nullopt)}, vxprotocol::CMD_NAME_GET),
                                           Command({Expression("b", std::string_view("1"))}, vxprotocol::CMD_NAME_SET)};
    const Message message(commands);
    EXPECT_EQ(message.rawMessage(), "get(a;);set(b=1;);");

    std::vector<Command> back;
    message.getCommands(back);
    ASSERT_EQ(back.size(), 2U);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].name(), commands[i].name());
        EXPECT_EQ(back[i].content(), commands[i].content());
    }
}

// Three commands, each followed by one delimiter, need 3 * (content + 1) characters. Capacity
// equal to size shows one exact reserve with no regrowth.
TEST(MessageBuild, ReservesExactlyOnce)
{
    // Long enough that the string's own growth policy does not hide the reservation.
    const Command command({Expression("Simulation.Pump.out.value", std::string_view("1"))}, "set");
    const Message message({command, command, command});
    EXPECT_EQ(message.rawMessage().size(), 3 * (command.getContentSize() + 1));
    EXPECT_EQ(message.rawMessage().capacity(), message.rawMessage().size());
}

// An empty command is refused even when a valid one comes before it, and "(a;)" fails in Command
// for lacking a name.
TEST(MessageBuild, RefusesEmptyListsAndEmptyCommands)
{
    EXPECT_THAT([] { (void)Message(std::vector<Command>{}); },
                ThrowsMessage<common::BadParameterException>(EndsWith("]: no commands found")));
    EXPECT_THAT(
        [] {
            (void)Message(std::vector<Command>{Command(std::string("get(a;)")), Command()});
        },
        ThrowsMessage<common::BadParameterException>(EndsWith("]: command content is empty")));
    EXPECT_THAT([] { (void)Message(std::vector<Command>{Command(std::string("(a;)"))}); },
                ThrowsMessage<vxprotocol::VxCommandCorruptedException>(EndsWith("]: command name empty")));
}

// Covers the move, string_view, literal and copy constructors, then copy assignment, which must
// take the new text.
TEST(MessageRaw, KeepsTheTextFromEveryConstructor)
{
    std::string owned = "get(a;);";
    const Message moved(std::move(owned));
    const Message fromView(std::string_view("get(b;);"));
    const Message fromLiteral("get(c;);");
    Message copy(moved);
    EXPECT_EQ(moved.rawMessageView(), "get(a;);");
    EXPECT_EQ(fromView.getRawMessage(), "get(b;);");
    EXPECT_EQ(fromLiteral.rawMessage(), "get(c;);");
    EXPECT_EQ(copy.rawMessage(), "get(a;);");
    copy = fromView;
    std::string out;
    copy.getRawMessage(out);
    EXPECT_EQ(out, "get(b;);");
}

} // namespace

} // namespace vezedtest
