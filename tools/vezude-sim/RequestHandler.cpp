/*
 * Turns one request message into one response message. answer() splits the request into
 * credentials commands and operations, decides from the CredentialsMode whether the operations may
 * run, lets runOperation fill response commands and error expressions against the VariableTable,
 * then appends a fresh salt and the errors. handle() passes the finished text through the tap, if
 * set, before returning it.
 */
#include "RequestHandler.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/parsers/DescribeParser.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include "common/Log.h"

#include <optional>

namespace vezudesim {

namespace vx = vxprotocol;

namespace {

// The whole answer for a request that cannot be split into commands or expressions; it replaces
// any partial answer.
constexpr std::string_view MALFORMED_ANSWER = "error(malformed_message=1;);";

bool isReading(std::string_view name)
{
    return name == vx::CMD_NAME_GET || name == vx::CMD_NAME_GET_ALL || name == vx::CMD_NAME_DESCRIBE ||
           name == vx::CMD_NAME_DESCRIBE_ALL;
}

vx::Expression assignment(std::string_view lvalue, std::string_view rvalue)
{
    return vx::Expression(lvalue, std::optional<std::string_view>(rvalue));
}

// Credentials fields collected over the whole request: commands counts every credentials command,
// and a later username or password overwrites an earlier one.
struct CredentialsRequest {
    int commands = 0;
    std::optional<std::string> userName;
    std::optional<std::string> password;
};

std::vector<std::string> lvaluesOf(const vx::Command &command)
{
    std::vector<std::string> names;
    command.getLValues(names);
    return names;
}

} // namespace

RequestHandler::RequestHandler(VariableTable &variables, CredentialsBook &credentials, CredentialsMode mode)
    : m_variables(variables), m_credentials(credentials), m_mode(mode)
{
}

std::string RequestHandler::handle(std::string_view request)
{
    std::string response = answer(request);
    // The tap gets the response by reference, so whatever it leaves there is what the client
    // receives.
    if (m_tap) {
        m_tap(request, response);
    }
    return response;
}

std::string RequestHandler::answer(std::string_view request)
{
    std::vector<vx::Command> operations;
    CredentialsRequest credentials;
    try {
        // Credentials commands are unpacked at once with their r-values unescaped, other l-values
        // in them ignored; every other command is kept in order, to run only after authorization
        // is decided.
        vx::walkThroughCommands(request, [&](std::string_view name, std::string_view text) {
            if (name == vx::CMD_NAME_CREDENTIALS) {
                ++credentials.commands;
                vx::Command::getExpressionViews(text, [&](std::string_view lvalue, std::string_view rvalue) {
                    std::string value(rvalue);
                    vx::Expression::removeRValueEscapeCharacters(value);
                    if (lvalue == vx::LVALUE_CREDENTIALS_USERNAME) {
                        credentials.userName = value;
                    } else if (lvalue == vx::LVALUE_CREDENTIALS_PASSWORD) {
                        credentials.password = value;
                    }
                    return true;
                });
            } else {
                operations.emplace_back(std::string(text));
            }
            return true;
        });
    } catch (const vx::Exception &e) {
        common::Log(common::LogLevel::Warning) << "malformed request: " << e.what();
        return std::string(MALFORMED_ANSWER);
    }

    std::vector<vx::Command> answer;
    std::vector<vx::Expression> errors;
    const CredentialsBook::User *user = nullptr;
    bool operationsAllowed = true;
    std::optional<std::string> nextSaltFor;

    // With UNKNOWN or DISABLED a credentials command only adds an error, and operations still run
    // with no user, so runOperation checks no rights. REQUIRED needs exactly one credentials
    // command with a username: a username alone asks for a salt and is allowed only without
    // operations, while a username and password must pass verify().
    if (credentials.commands > 0 && m_mode == CredentialsMode::UNKNOWN) {
        errors.push_back(assignment(vx::LVALUE_ERR_NO_COMMAND, vx::CMD_NAME_CREDENTIALS));
    } else if (credentials.commands > 0 && m_mode == CredentialsMode::DISABLED) {
        errors.push_back(assignment(vx::LVALUE_ERR_CREDENTIALS_DISABLED, "1"));
    } else if (m_mode == CredentialsMode::REQUIRED) {
        if (credentials.commands != 1 || !credentials.userName) {
            operationsAllowed = false;
        } else if (!credentials.password) {
            // A salt request: the operation, if any, waits for the proof.
            nextSaltFor = *credentials.userName;
            operationsAllowed = operations.empty();
        } else {
            user = m_credentials.verify(*credentials.userName, *credentials.password);
            operationsAllowed = user != nullptr;
            if (user != nullptr) {
                nextSaltFor = *credentials.userName;
            }
        }
        if (!operationsAllowed) {
            errors.push_back(assignment(vx::LVALUE_ERR_UNAUTHORIZED_ACCESS, "1"));
        }
    }

    if (operationsAllowed) {
        // An expression list that does not split (a value swallowing its delimiter) is only
        // found here; a client's bad request must not end the service.
        try {
            for (const vx::Command &operation : operations) {
                runOperation(operation, user, answer, errors);
            }
        } catch (const vx::Exception &e) {
            common::Log(common::LogLevel::Warning) << "malformed request: " << e.what();
            return std::string(MALFORMED_ANSWER);
        }
    }
    // A salt follows a salt request or a successful proof, never a failure; the response order is
    // operation answers, the credentials response, then errors.
    if (nextSaltFor) {
        const std::string salt = m_credentials.issueSalt(*nextSaltFor);
        answer.emplace_back(std::vector<vx::Expression>{assignment(vx::LVALUE_CREDENTIALS_SALT, salt)},
                            vx::CMD_NAME_CREDENTIALS_RESP);
    }
    if (!errors.empty()) {
        answer.emplace_back(errors, vx::CMD_NAME_ERROR);
    }
    // Keeps the response from being empty, e.g. for a request with no commands when the mode is
    // not REQUIRED.
    if (answer.empty()) {
        answer.emplace_back(std::vector<vx::Expression>{}, vx::CMD_NAME_ERROR);
    }
    return vx::Message(answer).rawMessage();
}

// Anything besides set and the four reading commands gives no_command; with a user, reading needs
// its read right and set its write right, else access_denied. describe and get answer for the
// named variables, their all-variables forms for every name in the table, skipping names the table
// does not know.
void RequestHandler::runOperation(const vx::Command &command, const CredentialsBook::User *user,
                                  std::vector<vx::Command> &answer, std::vector<vx::Expression> &errors)
{
    const std::string &name = command.name();
    const bool reading = isReading(name);
    if (!reading && name != vx::CMD_NAME_SET) {
        errors.push_back(assignment(vx::LVALUE_ERR_NO_COMMAND, name));
        return;
    }
    if (user != nullptr && ((reading && !user->read) || (!reading && !user->write))) {
        errors.push_back(assignment(vx::LVALUE_ERR_ACCESS_DENIED, name));
        return;
    }

    std::vector<vx::Expression> expressions;
    if (name == vx::CMD_NAME_DESCRIBE || name == vx::CMD_NAME_DESCRIBE_ALL) {
        const std::vector<std::string> names = name == vx::CMD_NAME_DESCRIBE ? lvaluesOf(command) : m_variables.names();
        for (const std::string &variable : names) {
            if (const auto info = m_variables.describe(variable)) {
                expressions.push_back(vx::parsers::DescribeParser(info->getName(), info->isReadable(),
                                                                  info->isWritable(), info->getType(), info->getGroup(),
                                                                  info->getMinValue(), info->getMaxValue(),
                                                                  info->getDefaultValue(), info->getFlags())
                                          .getExpression());
            }
        }
        answer.emplace_back(expressions, vx::CMD_NAME_DESCRIBE_RESP);
    } else if (name == vx::CMD_NAME_GET || name == vx::CMD_NAME_GET_ALL) {
        const std::vector<std::string> names = name == vx::CMD_NAME_GET ? lvaluesOf(command) : m_variables.names();
        for (const std::string &variable : names) {
            if (const auto value = m_variables.read(variable)) {
                expressions.push_back(assignment(variable, *value));
            }
        }
        answer.emplace_back(expressions, vx::CMD_NAME_GET_RESP);
    } else {
        // Each assignment is written; UNKNOWN results are left out of the answer, but every write
        // is logged, at Info only when it succeeded.
        vx::walkThroughExpressions(command, [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
            const WriteResult result = m_variables.write(std::string(lvalue), std::string(rvalue));
            if (result != WriteResult::UNKNOWN) {
                expressions.push_back(assignment(lvalue, toText(result)));
            }
            common::Log(result == WriteResult::OK ? common::LogLevel::Info : common::LogLevel::Notice)
                << "set " << lvalue << "=" << rvalue << ": " << toText(result);
            return true;
        });
        answer.emplace_back(expressions, vx::CMD_NAME_SET_RESP);
    }
}

} // namespace vezudesim
