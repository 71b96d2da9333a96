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
concept PartsWalkCallback =
    std::is_invocable_r_v<bool, Callback &, std::string_view, std::string_view, std::string_view>;

namespace walkdetail {

// Where the message's last ')' stands when it is not escaped, else npos. Every expression list
// that begins before it is closed, by it or by an earlier ')'.
std::size_t lastListEnd(std::string_view messageText);
// rawRValue without its escapes, in scratch.
std::string_view unescapeInto(std::string_view rawRValue, std::string &scratch);

template <typename Callback>
bool walkTexts(std::string_view name, ExpressionTokenizer &expressions, Callback &callback)
{
    return expressions.forEach([&](const ExpressionTokenizer::Split &expression) {
        return static_cast<bool>(callback(name, expression.text()));
    });
}

template <typename Callback>
bool walkParts(std::string_view name, ExpressionTokenizer &expressions, Callback &callback, std::string &scratch)
{
    return expressions.forEach([&](const ExpressionTokenizer::Split &expression) {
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

// onList(name, ExpressionTokenizer &) -> bool for the expression list of every command named
// exactly commandName, in order, until it returns false; other commands are passed over without
// looking into their lists. A list known to be closed is cut in the same pass that finds its
// end; otherwise its end is found first, as Message reads it, so that a message whose list never
// closes raises before any of that list's expressions is handed out.
template <typename OnList>
void forEachListNamed(std::string_view messageText, std::string_view commandName, OnList &&onList)
{
    const std::size_t closedBefore = lastListEnd(messageText);
    CommandTokenizer commands(messageText);
    std::string_view name;
    std::size_t listBegin = CommandTokenizer::NO_LIST;
    while (commands.nextHead(name, listBegin)) {
        if (listBegin == CommandTokenizer::NO_LIST) {
            continue; // a bare name holds no expressions
        }
        if (name != commandName) {
            commands.finishList();
            continue;
        }
        if (closedBefore != std::string_view::npos && listBegin <= closedBefore) {
            ExpressionTokenizer list = ExpressionTokenizer::openList(messageText, listBegin);
            if (!onList(name, list)) {
                return;
            }
            commands.resumeAfterList(list.listEnd());
        } else {
            ExpressionTokenizer list(commands.finishList());
            if (!onList(name, list)) {
                return;
            }
        }
    }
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
    walkdetail::forEachListNamed(messageText, commandName, [&](std::string_view name, ExpressionTokenizer &list) {
        return walkdetail::walkTexts(name, list, callback);
    });
}

// As above, each expression split at its first '=' and its r-value unescaped:
// callback(name, lvalue, rvalue).
template <PartsWalkCallback Callback>
void walkThroughExpressions(std::string_view messageText, std::string_view commandName, Callback &&callback)
{
    std::string scratch;
    walkdetail::forEachListNamed(messageText, commandName, [&](std::string_view name, ExpressionTokenizer &list) {
        return walkdetail::walkParts(name, list, callback, scratch);
    });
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
    const std::string_view name = command.name();
    ExpressionTokenizer expressions(command.content());
    walkdetail::walkTexts(name, expressions, callback);
}

template <PartsWalkCallback Callback>
void walkThroughExpressions(const Command &command, Callback &&callback)
{
    std::string scratch;
    const std::string_view name = command.name();
    ExpressionTokenizer expressions(command.content());
    walkdetail::walkParts(name, expressions, callback, scratch);
}

} // namespace vxprotocol
