/*
 * Turns a server session's answer into name/value pairs, matches those pairs to the names asked,
 * and collects the texts of error commands. answerList parses every matching command's expressions
 * in order, and answersByPosition places them by name and position. serverErrors gives the text
 * for a failure message.
 */
#include "AnswerValues.h"

#include "CliError.h"
#include "TerminalText.h"

#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include <exception>

namespace vezedcli {

AnswerList answerList(const ServerSession::Commands &response, std::string_view command, const std::string &server)
{
    AnswerList values;
    try {
        for (const vxprotocol::Command &answer : response) {
            vxprotocol::walkThroughExpressions(
                answer.content(), command,
                [&values](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                    values.emplace_back(std::string(lvalue), std::string(rvalue));
                    return true;
                });
        }
    } catch (const std::exception &e) {
        // Any parse failure becomes a communication error naming the server, with the location
        // part of the message removed.
        throw CliError(ExitCode::COMMUNICATION, server + ": unusable answer: " + withoutLocation(e.what()));
    }
    return values;
}

std::vector<std::optional<std::string>> answersByPosition(const std::vector<std::string> &asked,
                                                          const AnswerList &answers)
{
    std::vector<std::optional<std::string>> matched(asked.size());
    // Returns the first unanswered slot at or after `from` for `name`, or asked.size() when there
    // is none.
    const auto unansweredFrom = [&](std::size_t from, const std::string &name) {
        for (std::size_t i = from; i < asked.size(); ++i) {
            if (!matched[i] && asked[i] == name) {
                return i;
            }
        }
        return asked.size();
    };
    std::size_t next = 0;
    for (const auto &[name, value] : answers) {
        // Asked {a,b,a} with answers a=1, a=2: the first goes to slot 0, next becomes 1, and the
        // second goes to slot 2. Asked {a,b} with answers b=1, a=2: b goes to slot 1, the search
        // from 2 fails, and the search from 0 puts a at slot 0.
        std::size_t at = unansweredFrom(next, name);
        if (at == asked.size()) {
            at = unansweredFrom(0, name);
        }
        if (at == asked.size()) {
            continue;
        }
        matched[at] = value;
        next = at + 1;
    }
    return matched;
}

std::string serverErrors(const ServerSession::Commands &response)
{
    std::string text;
    for (const vxprotocol::Command &command : response) {
        if (command.name() == vxprotocol::CMD_NAME_ERROR || command.name() == vxprotocol::CMD_NAME_ERRORS) {
            // Joins the contents of the error commands with one space.
            text += (text.empty() ? "" : " ") + command.content();
        }
    }
    return text;
}

} // namespace vezedcli
