/*
 * Checks command-line variable names and NAME=VALUE operands against what the protocol can carry,
 * and throws usage CliErrors before anything is sent. It then builds name(...) and set(...)
 * commands from them. nameLists splits long name lists into several requests, each kept within
 * MAX_REQUEST_TEXT characters unless a single name is longer.
 */
#include "VariableArguments.h"

#include "CliError.h"
#include "TerminalText.h"

#include "vxprotocol/Expression.h"
#include "vxprotocol/Protocol.h"

#include <algorithm>

namespace vezedcli {

void VariableArguments::requireName(const std::string &name)
{
    if (name.empty()) {
        throw CliError(ExitCode::USAGE, "empty variable name");
    }
    // isLValueCharacter judges each byte. The message quotes the first bad byte through
    // printable(), so a control byte shows as \xNN.
    const auto bad = std::find_if(name.begin(), name.end(), [](char c) { return !vxprotocol::isLValueCharacter(c); });
    if (bad != name.end()) {
        throw CliError(ExitCode::USAGE, "bad variable name \"" + printable(name) +
                                            "\": only letters, digits, '_' and '.' can be sent, not '" +
                                            printable(std::string(1, *bad)) + "'");
    }
}

VariableArguments::Assignment VariableArguments::parseAssignment(const std::string &text)
{
    // Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        throw CliError(ExitCode::USAGE, "\"" + printable(text) + "\" is no NAME=VALUE: the '=' is missing");
    }
    Assignment assignment{text.substr(0, equals), text.substr(equals + 1)};
    // The name is checked before the value, so a bad name is what gets reported when both are
    // wrong.
    requireName(assignment.name);
    if (!vxprotocol::Expression::canCarryRValue(assignment.value)) {
        throw CliError(ExitCode::USAGE, "the value for " + assignment.name +
                                            " cannot be sent: the protocol cannot carry a value ending in a backslash");
    }
    return assignment;
}

vxprotocol::Command VariableArguments::nameList(std::string_view command, const std::vector<std::string> &names)
{
    std::vector<vxprotocol::Expression> expressions;
    expressions.reserve(names.size());
    for (const std::string &name : names) {
        requireName(name);
        expressions.emplace_back(name, std::nullopt);
    }
    return vxprotocol::Command(expressions, command);
}

std::vector<vxprotocol::Command> VariableArguments::nameLists(std::string_view command,
                                                              const std::vector<std::string> &names)
{
    // All names are checked before any request is built, so a bad name late in a long list fails
    // the call before anything is returned.
    for (const std::string &name : names) {
        requireName(name);
    }
    // "name(" and ")", then each name with its ';'.
    const std::size_t frame = command.size() + 2;
    std::vector<vxprotocol::Command> requests;
    std::vector<vxprotocol::Expression> expressions;
    std::size_t size = frame;
    for (const std::string &name : names) {
        // The non-empty test lets an over-long name start a request alone instead of flushing an
        // empty one. Names of 100 characters add 101 each, so one request holds (262144 - 5) / 101
        // = 2595 of them.
        if (!expressions.empty() && size + name.size() + 1 > MAX_REQUEST_TEXT) {
            requests.emplace_back(expressions, command);
            expressions.clear();
            size = frame;
        }
        expressions.emplace_back(name, std::nullopt);
        size += name.size() + 1;
    }
    if (!expressions.empty()) {
        requests.emplace_back(expressions, command);
    }
    return requests;
}

vxprotocol::Command VariableArguments::assignments(const std::vector<Assignment> &values)
{
    std::vector<vxprotocol::Expression> expressions;
    expressions.reserve(values.size());
    for (const Assignment &value : values) {
        expressions.emplace_back(value.name, std::optional<std::string_view>(value.value));
    }
    return vxprotocol::Command(expressions, vxprotocol::CMD_NAME_SET);
}

} // namespace vezedcli
