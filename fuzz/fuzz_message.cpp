// Received message text comes from peers we do not control: any bytes must either walk or
// raise one of the protocol's exceptions. Besides surviving, the input is checked for
// agreement between the ways of reading it (one expression at a time against the bulk
// walk, a view walk against the owning accessors) and, read as a recipe for expressions,
// for the round trip build -> walk.
#include "vxprotocol/Command.h"
#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/ExpressionTokenizer.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include "common/Exceptions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// std::abort is not an exception, so raises can never mistake a failed check for a protocol error.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Runs body; true when it raised one of the exceptions the protocol code may raise.
template <typename Body>
bool raises(Body &&body)
{
    // Only these two exception types count as raised; any other leaves raises and ends the run.
    try {
        body();
    } catch (const vxprotocol::Exception &) {
        return true;
    } catch (const common::BadParameterException &) {
        return true;
    }
    return false;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes just past the inserted text, so replaced text is never scanned again,
    // e.g. "a\=b" becomes "a=b" with the next search starting after the "=".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The three successive replacements, literally.
std::string unescapeReference(std::string text)
{
    // Order matters and escaped backslashes get no special treatment: the three characters "\\;"
    // become "\;", because only the last backslash and the ';' match.
    return replaceAll(replaceAll(replaceAll(std::move(text), "\\=", "="), "\\)", ")"), "\\;", ";");
}

// One way of cutting a text into expressions: what it produced before stopping, and whether it
// stopped by raising.
struct Cut {
    std::vector<std::string_view> expressions;
    bool failed = false;
};

void compareCuts(std::string_view commandText)
{
    Cut oneByOne;
    // Pulls expressions one at a time until next returns false.
    oneByOne.failed = raises([&] {
        vxprotocol::ExpressionTokenizer tokenizer(commandText);
        std::string_view expression;
        while (tokenizer.next(expression)) {
            oneByOne.expressions.push_back(expression);
        }
    });
    Cut bulk;
    bulk.failed = raises([&] {
        vxprotocol::ExpressionTokenizer(commandText).forEach([&](const vxprotocol::ExpressionTokenizer::Split &e) {
            bulk.expressions.push_back(e.text());
            // The split positions agree with the splitting rule.
            if (!e.startsWithAssignment()) {
                std::string_view lvalue;
                std::string_view rvalue;
                vxprotocol::Expression::getExpressionComponents(e.text(), lvalue, rvalue);
                check(lvalue == e.lvalue() && rvalue == e.rvalue());
                check(e.rvalueHasBackslash == (rvalue.find('\\') != std::string_view::npos));
            }
            return true;
        });
    });
    // Both ways must fail together and must have produced the same expressions up to that point.
    check(oneByOne.failed == bulk.failed);
    check(oneByOne.expressions == bulk.expressions);
}

void readExpression(std::string_view text)
{
    raises([&] {
        const vxprotocol::Expression expression{std::string(text)};
        std::string lvalue;
        std::string rvalue;
        expression.getExpressionComponents(lvalue, rvalue);
        // The r-value from getExpressionComponents must equal the raw r-value run through
        // unescapeReference.
        check(rvalue == unescapeReference(std::string(expression.getRValue())));
        std::optional<std::string> optionalRValue;
        expression.getExpressionComponents(lvalue, optionalRValue);
        // The optional overload must be empty exactly when the string overload gives an empty
        // r-value.
        check(optionalRValue.has_value() == !rvalue.empty());
        (void)expression.toString();
    });
}

void walkEverything(std::string_view text)
{
    // The views from getCommandViews are the reference that walkThroughCommands is checked
    // against, command by command.
    std::vector<std::string_view> commandTexts;
    std::set<std::string_view> names;
    const bool commandsFailed = raises([&] {
        vxprotocol::Message::getCommandViews(text, [&](std::string_view command) {
            commandTexts.push_back(command);
            return true;
        });
    });
    std::size_t walked = 0;
    const bool walkFailed = raises([&] {
        vxprotocol::walkThroughCommands(text, [&](std::string_view name, std::string_view command) {
            // Each walked command must be the next view getCommandViews gave, and its name what
            // Command::getCommandName reads from it.
            check(walked < commandTexts.size() && command == commandTexts[walked]);
            check(name == vxprotocol::Command::getCommandName(command));
            names.insert(name);
            ++walked;
            return true;
        });
    });
    // Both must fail or succeed together and must stop after the same number of commands.
    check(commandsFailed == walkFailed && walked == commandTexts.size());

    // The same text as the payload of a frame walks the same way.
    if (!text.empty()) {
        // The frame gets a MAC of MAC_SIZE zero bytes; walking it must give the same commands as
        // walking the plain text.
        const vxprotocol::Frame frame(text, std::vector<std::uint8_t>(vxprotocol::Frame::MAC_SIZE, 0), false);
        std::size_t inFrame = 0;
        const bool frameFailed = raises([&] {
            vxprotocol::walkThroughCommands(frame, [&](std::string_view, std::string_view command) {
                check(inFrame < commandTexts.size() && command == commandTexts[inFrame]);
                ++inFrame;
                return true;
            });
        });
        check(frameFailed == walkFailed && inFrame == walked);
        // Each name seen is walked in the frame only to show that it raises nothing unexpected.
        for (const std::string_view name : names) {
            raises([&] {
                vxprotocol::walkThroughExpressions(frame, name,
                                                   [](std::string_view, std::string_view) { return true; });
            });
        }
    }

    std::vector<vxprotocol::Command> commands;
    // Failures are tolerated; commands keeps whatever getCommands produced.
    raises([&] { vxprotocol::Message(text).getCommands(commands); });

    for (const std::string_view name : names) {
        std::vector<std::string_view> texts;
        // The first pass collects the raw expressions of every command with this name; the second
        // pass, with the split parts, is checked against them index by index.
        const bool textsFailed = raises([&] {
            vxprotocol::walkThroughExpressions(text, name,
                                               [&](std::string_view commandName, std::string_view expression) {
                                                   check(commandName == name);
                                                   texts.push_back(expression);
                                                   return true;
                                               });
        });
        std::size_t index = 0;
        const bool partsFailed = raises([&] {
            vxprotocol::walkThroughExpressions(
                text, name, [&](std::string_view commandName, std::string_view lvalue, std::string_view rvalue) {
                    check(commandName == name && index < texts.size());
                    std::string_view rawLValue;
                    std::string_view rawRValue;
                    vxprotocol::Expression::getExpressionComponents(texts[index], rawLValue, rawRValue);
                    check(lvalue == rawLValue);
                    // The r-value handed over must be the raw one unescaped exactly as
                    // unescapeReference does it.
                    check(rvalue == unescapeReference(std::string(rawRValue)));
                    ++index;
                    return true;
                });
        });
        // The split walk may stop early by raising, but it never yields more expressions than the
        // raw walk.
        check(index <= texts.size());
        // A split walk that succeeded implies the raw walk succeeded and both saw the same number
        // of expressions.
        if (!partsFailed) {
            check(!textsFailed && index == texts.size());
        }
    }

    for (const vxprotocol::Command &command : commands) {
        // Each command's content is cut both ways and each of its expressions is read on its own;
        // the remaining calls only have to survive.
        compareCuts(command.content());
        std::vector<vxprotocol::Expression> expressions;
        std::vector<std::string> lvalues;
        raises([&] { command.getExpressions(expressions); });
        raises([&] { command.getLValues(lvalues); });
        raises([&] {
            vxprotocol::walkThroughExpressions(command, [](std::string_view, std::string_view) { return true; });
        });
        raises([&] {
            vxprotocol::walkThroughExpressions(
                command, [](std::string_view, std::string_view, std::string_view) { return true; });
        });
        for (const vxprotocol::Expression &expression : expressions) {
            readExpression(expression.getRawContentView());
        }
    }
    // The whole text is also cut as one command body and read as one expression.
    compareCuts(text);
    readExpression(text);
}

// The input as a recipe: expressions built from chosen l-values (legal characters only)
// and arbitrary r-values, sent as one command, must walk back unchanged - unless an
// r-value ends in a backslash, which escapes the ';' after it.
void roundTrip(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    // At most 16 expressions; the loop also stops once the input runs out.
    const std::size_t count = provider.ConsumeIntegralInRange<std::size_t>(0, 16);
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    std::vector<vxprotocol::Expression> expressions;
    for (std::size_t i = 0; i < count && provider.remaining_bytes() > 0; ++i) {
        std::string lvalue;
        for (const char c : provider.ConsumeRandomLengthString(24)) {
            // Characters that isLValueCharacter rejects are dropped, and an l-value left empty
            // becomes "v".
            if (vxprotocol::isLValueCharacter(c)) {
                lvalue.push_back(c);
            }
        }
        if (lvalue.empty()) {
            lvalue = "v";
        }
        std::optional<std::string> rvalue;
        // A false bool gives an expression with no r-value, which must walk back as an empty one.
        if (provider.ConsumeBool()) {
            rvalue = provider.ConsumeRandomLengthString(40);
        }
        expressions.emplace_back(lvalue, rvalue);
        values.emplace_back(std::move(lvalue), std::move(rvalue));
    }
    // All expressions go into one command named CMD_NAME_SET inside one message.
    const vxprotocol::Message message({vxprotocol::Command(expressions, vxprotocol::CMD_NAME_SET)});

    // A trailing backslash escapes the ';' after it, so the expression-by-expression comparison is
    // skipped from then on.
    bool anyTrailingBackslash = false;
    for (const auto &value : values) {
        anyTrailingBackslash =
            anyTrailingBackslash || (value.second && !value.second->empty() && value.second->back() == '\\');
    }
    std::size_t index = 0;
    const bool failed = raises([&] {
        vxprotocol::walkThroughExpressions(message.rawMessageView(), vxprotocol::CMD_NAME_SET,
                                           [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                                               if (!anyTrailingBackslash) {
                                                   check(index < values.size());
                                                   check(lvalue == values[index].first);
                                                   check(rvalue == values[index].second.value_or(""));
                                               }
                                               ++index;
                                               return true;
                                           });
    });
    // Without a trailing backslash every expression must come back in order and nothing may raise.
    if (!anyTrailingBackslash) {
        check(!failed && index == values.size());
    } else if (values.back().second && !values.back().second->empty() && values.back().second->back() == '\\') {
        check(failed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The same bytes are read both as message text and as a recipe for roundTrip.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    walkEverything(text);
    roundTrip(data, size);
    return 0;
}
