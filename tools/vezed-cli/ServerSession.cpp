#include "ServerSession.h"

#include "CliError.h"
#include "TerminalText.h"

#include "common/Exceptions.h"
#include "common/helpers/Deadline.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/utils/Cr.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include <algorithm>
#include <exception>

namespace vezedcli {

namespace {

using vxprotocol::Command;
using vxprotocol::Expression;

Command credentialsCommand(const std::string &userName, const std::optional<std::string> &proof)
{
    std::vector<Expression> expressions{Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, userName)};
    if (proof) {
        expressions.emplace_back(vxprotocol::LVALUE_CREDENTIALS_PASSWORD, *proof);
    }
    return Command(expressions, vxprotocol::CMD_NAME_CREDENTIALS);
}

bool hasCommand(const ServerSession::Commands &commands, std::string_view name)
{
    return std::any_of(commands.begin(), commands.end(), [name](const Command &c) { return c.name() == name; });
}

// What the server's "error" commands say, for a failure text.
std::string errorsIn(const ServerSession::Commands &response)
{
    std::string text;
    for (const Command &command : response) {
        if (command.name() == vxprotocol::CMD_NAME_ERROR || command.name() == vxprotocol::CMD_NAME_ERRORS) {
            text += (text.empty() ? "" : " ") + command.content();
        }
    }
    return text;
}

} // namespace

ServerSession::ServerSession(ServerAddress address, int timeoutMs, std::optional<Login> login)
    : m_address(std::move(address)), m_timeoutMs(timeoutMs), m_login(std::move(login))
{
}

void ServerSession::transmit(const Commands &query, Commands &response)
{
    try {
        vxprotocol::Frame frame;
        vxprotocol::exchange(m_address.host, m_address.port, std::chrono::milliseconds(m_timeoutMs), query, response,
                             frame);
    } catch (const common::ConnectionException &e) {
        throw CliError(ExitCode::COMMUNICATION,
                       m_address.text() + ": cannot connect (" + withoutLocation(e.what()) + ")");
    } catch (const std::exception &e) {
        throw CliError(ExitCode::COMMUNICATION, m_address.text() + ": " + withoutLocation(e.what()));
    }
}

void ServerSession::fetchSalt()
{
    const Commands query{credentialsCommand(m_login->userName, std::nullopt)};
    Commands response;
    transmit(query, response);
    judgeCredentials(query, response, std::string(vxprotocol::CMD_NAME_CREDENTIALS));
}

ServerSession::Commands ServerSession::request(const Command &operation, std::string_view responseName)
{
    if (m_login && m_salt.empty()) {
        fetchSalt();
    }
    Commands query;
    if (m_login && !m_salt.empty()) {
        query.push_back(
            credentialsCommand(m_login->userName, vxprotocol::utils::Cr::pps(m_login->passwordDigest, m_salt)));
        // Every salt is good for one proof only.
        m_salt.clear();
    }
    query.push_back(operation);
    Commands response;
    transmit(query, response);
    judgeCredentials(query, response, operation.name());
    if (!hasCommand(response, responseName)) {
        const std::string errors = errorsIn(response);
        throw CliError(ExitCode::COMMUNICATION, m_address.text() + ": the answer has no " + std::string(responseName) +
                                                    (errors.empty() ? "" : ", only " + printable(errors)));
    }
    return response;
}

void ServerSession::forgetSalt()
{
    m_salt.clear();
}

void ServerSession::judgeCredentials(const Commands &query, const Commands &response, const std::string &operation)
{
    using namespace vxprotocol::utils;
    CrResponseAnalyzer analyzer;
    const unsigned flags = analyzer.analyze(query, response);
    if ((flags & CRF_UNAUTHORIZED_ACCESS) != 0) {
        throw CliError(ExitCode::LOGIN_REFUSED,
                       m_login ? m_address.text() + ": the server refused the login of user \"" +
                                     printable(m_login->userName) + "\" (wrong user name or password)"
                               : m_address.text() + ": the server wants a login: give --user NAME or --profile DIR");
    }
    if ((flags & (CRF_READ_ACCESS_DENIED | CRF_WRITE_ACCESS_DENIED)) != 0) {
        throw CliError(ExitCode::LOGIN_REFUSED, m_address.text() + ": user \"" +
                                                    printable(m_login ? m_login->userName : std::string()) +
                                                    "\" may not use \"" + operation + "\" on this server");
    }
    if ((flags & (CRF_NO_CREDENTIALS_COMMAND | CRF_CREDENTIALS_DISABLED)) != 0) {
        // The server takes everyone; the panel stops sending the login too.
        m_login.reset();
        m_salt.clear();
        return;
    }
    if ((flags & CRF_SALT_RECEIVED) != 0) {
        m_salt = analyzer.getSalt();
    }
}

} // namespace vezedcli
