/*
 * Fetches variable descriptions. The names become describe requests, or one describe_all when
 * there are none, sent one after another on the session. DescribeParser parses every name=value of
 * each describe_resp answer into a VariableInfo, kept in the order answered.
 */
#include "VariableDescriptions.h"

#include "CliError.h"
#include "TerminalText.h"
#include "VariableArguments.h"

#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/parsers/DescribeParser.h"

#include <exception>

namespace vezedcli {

std::vector<vxbase::VariableInfo> VariableDescriptions::ask(ServerSession &session,
                                                            const std::vector<std::string> &names)
{
    std::vector<vxprotocol::Command> requests = VariableArguments::nameLists(vxprotocol::CMD_NAME_DESCRIBE, names);
    if (requests.empty()) {
        requests.emplace_back(std::vector<vxprotocol::Expression>{}, vxprotocol::CMD_NAME_DESCRIBE_ALL);
    }
    std::vector<vxbase::VariableInfo> described;
    for (const vxprotocol::Command &request : requests) {
        const ServerSession::Commands response = session.request(request, vxprotocol::CMD_NAME_DESCRIBE_RESP);
        // Only the parsing is inside the try, so CliErrors from session.request pass through
        // unchanged.
        try {
            for (const vxprotocol::Command &command : response) {
                vxprotocol::walkThroughExpressions(
                    command.content(), vxprotocol::CMD_NAME_DESCRIBE_RESP,
                    [&described](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                        described.push_back(vxprotocol::parsers::DescribeParser::parse(lvalue, rvalue));
                        return true;
                    });
            }
        } catch (const std::exception &e) {
            // A description that fails to parse fails the whole call, and the descriptions already
            // gathered from earlier requests are dropped.
            throw CliError(ExitCode::COMMUNICATION,
                           session.address().text() + ": unusable description: " + withoutLocation(e.what()));
        }
    }
    return described;
}

} // namespace vezedcli
