#pragma once

#include "vxprotocol/Command.h"
#include "vxprotocol/CommandTokenizer.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/ExpressionTokenizer.h"
#include "vxprotocol/Frame.h"

#include <string>
#include <string_view>
#include <type_traits>

// Visiting received text in place. Every view handed to a callback points into the walked
// text, except an unescaped r-value that had escapes: that one points into a scratch
// string reused for the whole walk and is valid only during its callback. A callback
// returning false stops the whole walk at once; the first defect in the text raises and
// stops it too, after the callbacks already made.
//
// The callbacks are template parameters so that a walk over a large answer calls them
// inline, without an allocation or an indirect call per expression.
namespace vxprotocol {

// (name, commandText) and (name, expressionText)
template <typename Callback>
concept TextWalkCallback = std::is_invocable_r_v<bool, Callback &, std::string_view, std::string_view>;
// (name, lvalue, unescaped rvalue)
template <typename Callback>
concept PartsWalkCallback = std::is_invocable_r_v<bool, Callback &, std::string_view, std::string_view, std::string_view>;

namespace walkdetail {

// The next command named exactly commandName; false at the end of the message.
bool nextCommandNamed(CommandTokenizer &commands, std::string_view commandName, std::string_view &commandText);
// rawRValue without its escapes, in scratch.
std::string_view unescapeInto(std::string_view rawRValue, std::string &scratch);

template <typename Callback>
bool walkTexts(std::string_view name, std::string_view commandText, Callback &callback)
{
    return ExpressionTokenizer(commandText).forEach([&](const ExpressionTokenizer::Split &expression) {
        return static_cast<bool>(callback(name, expression.text()));
    });
}

template <typename Callback>
bool walkParts(std::string_view name, std::string_view commandText, Callback &callback, std::string &scratch)
{
    return ExpressionTokenizer(commandText).forEach([&](const ExpressionTokenizer::Split &expression) {
        if (expression.startsWithAssignment()) {
            Expression::throwMissingLValue();
        }
        std::string_view rvalue = expression.rvalue();
        if (expression.rvalueHasBackslash) {
            rvalue = unescapeInto(rvalue, scratch);
        }
        return static_cast<bool>(callback(name, expression.lvalue(), rvalue));
    });
}

} // namespace walkdetail

// Every command of the message, in order: callback(name, commandText).
template <TextWalkCallback Callback>
void walkThroughCommands(std::string_view messageText, Callback &&callback)
{
    CommandTokenizer commands(messageText);
    std::string_view command;
    while (commands.next(command)) {
        if (!callback(Command::getCommandName(command), command)) {
            return;
        }
    }
}

// Every expression, raw, of the commands named exactly commandName, in order:
// callback(name, expressionText). Other commands are passed over without looking into
// their expression lists.
template <TextWalkCallback Callback>
void walkThroughExpressions(std::string_view messageText, std::string_view commandName, Callback &&callback)
{
    CommandTokenizer commands(messageText);
    std::string_view command;
    while (walkdetail::nextCommandNamed(commands, commandName, command)) {
        if (!walkdetail::walkTexts(Command::getCommandName(command), command, callback)) {
            return;
        }
    }
}

// As above, each expression split at its first '=' and its r-value unescaped:
// callback(name, lvalue, rvalue).
template <PartsWalkCallback Callback>
void walkThroughExpressions(std::string_view messageText, std::string_view commandName, Callback &&callback)
{
    std::string scratch;
    CommandTokenizer commands(messageText);
    std::string_view command;
    while (walkdetail::nextCommandNamed(commands, commandName, command)) {
        if (!walkdetail::walkParts(Command::getCommandName(command), command, callback, scratch)) {
            return;
        }
    }
}

// The same over the payload of a valid frame.
template <TextWalkCallback Callback>
void walkThroughCommands(const Frame &frame, Callback &&callback)
{
    walkThroughCommands(frame.getMessageView(), callback);
}

template <typename Callback>
    requires TextWalkCallback<Callback> || PartsWalkCallback<Callback>
void walkThroughExpressions(const Frame &frame, std::string_view commandName, Callback &&callback)
{
    walkThroughExpressions(frame.getMessageView(), commandName, callback);
}

// The expressions of one command; the name passed on is the command's. Raises "command
// name empty" for a command without a name.
template <TextWalkCallback Callback>
void walkThroughExpressions(const Command &command, Callback &&callback)
{
    walkdetail::walkTexts(command.name(), command.content(), callback);
}

template <PartsWalkCallback Callback>
void walkThroughExpressions(const Command &command, Callback &&callback)
{
    std::string scratch;
    walkdetail::walkParts(command.name(), command.content(), callback, scratch);
}

} // namespace vxprotocol
