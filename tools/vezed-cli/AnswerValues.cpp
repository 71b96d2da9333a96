#include "AnswerValues.h"

#include "CliError.h"
#include "TerminalText.h"

#include "vxprotocol/Walk.h"

#include <exception>

namespace vezedcli {

std::map<std::string, std::string, std::less<>> answerValues(const ServerSession::Commands &response,
                                                             std::string_view command, const std::string &server)
{
    std::map<std::string, std::string, std::less<>> values;
    try {
        for (const vxprotocol::Command &answer : response) {
            vxprotocol::walkThroughExpressions(
                answer.content(), command,
                [&values](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                    values.emplace(std::string(lvalue), std::string(rvalue));
                    return true;
                });
        }
    } catch (const std::exception &e) {
        throw CliError(ExitCode::COMMUNICATION, server + ": unusable answer: " + withoutLocation(e.what()));
    }
    return values;
}

} // namespace vezedcli
