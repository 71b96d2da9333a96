/*
 * Carries out the exchanges of one server session and, when a login is held, puts a salted
 * credentials proof in front of each operation. exchange calls tryOperation. When no salt is held,
 * tryOperation first gets one with a bare credentials command. It then sends the proof and the
 * operation together through transmit, and judgeCredentials reads the answer: it keeps the next
 * salt, drops the login for a server without credentials, and reports a refusal. transmit maps
 * stop signals and failures to CliError exit codes, and request also checks that the expected
 * response command is present.
 */
#include "ServerSession.h"

#include "AnswerValues.h"
#include "CliError.h"
#include "ExchangeFailureText.h"
#include "TerminalText.h"

#include "common/Exceptions.h"
#include "common/StoppedException.h"
#include "common/helpers/Deadline.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "vxprotocol/Exceptions.h"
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

// Without a proof the command names only the user, which is how fetchSalt asks for a salt; with
// one it carries the user name and the proof.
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

} // namespace

ServerSession::ServerSession(ServerAddress address, int timeoutMs, std::optional<Login> login)
    : m_address(std::move(address)), m_timeoutMs(timeoutMs), m_login(std::move(login)),
      m_stop(std::make_unique<StopSignals>())
{
}

ServerSession::~ServerSession() = default;
ServerSession::ServerSession(ServerSession &&) noexcept = default;
ServerSession &ServerSession::operator=(ServerSession &&) noexcept = default;

void ServerSession::transmit(const Commands &query, Commands &response)
{
    // Returns a new CliError at each throw site, naming the signal received and using the exit
    // code StopSignals gives for it.
    const auto stopped = [this] {
        return CliError(m_stop->exitCode(), m_address.text() + ": stopped by " + m_stop->receivedName());
    };
    // A signal that arrived between exchanges stops the run before another connection is opened.
    if (m_stop->flag().load()) {
        throw stopped();
    }
    // The TCP client names the peer as it was given, without the brackets of an IPv6 address.
    const std::string device = m_address.host + ":" + m_address.port;
    try {
        vxprotocol::Frame frame;
        // The stop flag is passed in so that a signal can break off the exchange under way; the
        // frame lives only for this one exchange.
        vxprotocol::exchange(m_address.host, m_address.port, std::chrono::milliseconds(m_timeoutMs), query, response,
                             frame, &m_stop->flag());
    } catch (const common::StoppedException &) {
        throw stopped();
    } catch (const vxprotocol::Exception &e) {
        throw CliError(ExitCode::COMMUNICATION,
                       m_address.text() + ": unusable answer (" + exchangeFailureText(e.what(), device) + ")");
    } catch (const std::exception &e) {
        // A stop can surface as an ordinary failure, such as a broken connection, so the flag is
        // checked again to report it as a stop.
        if (m_stop->flag().load()) {
            throw stopped();
        }
        throw CliError(ExitCode::COMMUNICATION, m_address.text() + ": " + exchangeFailureText(e.what(), device));
    }
}

void ServerSession::fetchSalt()
{
    const Commands query{credentialsCommand(m_login->userName, std::nullopt)};
    Commands response;
    transmit(query, response);
    // judgeCredentials stores the salt from this answer in m_salt, or drops the login when the
    // server has no credentials.
    if (!judgeCredentials(query, response, std::string(vxprotocol::CMD_NAME_CREDENTIALS))) {
        refuseLogin();
    }
}

bool ServerSession::tryOperation(const Command &operation, Commands &response)
{
    // fetchSalt may reset m_login, so the second test checks it again; the operation then goes
    // without a proof, and also without one when no salt came back.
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
    transmit(query, response);
    return judgeCredentials(query, response, operation.name());
}

ServerSession::Commands ServerSession::exchange(const Command &operation)
{
    // Taken before the try, because tryOperation spends the held salt and judgeCredentials may
    // store a new one.
    const bool saltHeld = m_login && !m_salt.empty();
    Commands response;
    if (tryOperation(operation, response)) {
        return response;
    }
    // A salt kept from an earlier answer may be gone on the server (it restarted since, or
    // another client of the same user used it up): one more try with a salt asked for now
    // tells that from a wrong password. A refused login ran no operation, so a write is not
    // made twice.
    if (saltHeld) {
        // Clearing it makes tryOperation fetch a fresh salt before the second and last try.
        m_salt.clear();
        if (tryOperation(operation, response)) {
            return response;
        }
    }
    // Reached when a try with a freshly fetched salt was refused, or when no login is held and the
    // server wants one; refuseLogin throws, so nothing is returned.
    refuseLogin();
}

ServerSession::Commands ServerSession::request(const Command &operation, std::string_view responseName)
{
    Commands response = exchange(operation);
    // For example, an answer that holds only an error command gives "the answer has no …, only …"
    // with that error's text.
    if (!hasCommand(response, responseName)) {
        const std::string errors = serverErrors(response);
        throw CliError(ExitCode::COMMUNICATION, m_address.text() + ": the answer has no " + std::string(responseName) +
                                                    (errors.empty() ? "" : ", only " + printable(errors)));
    }
    return response;
}

void ServerSession::forgetSalt()
{
    m_salt.clear();
}

void ServerSession::refuseLogin() const
{
    throw CliError(ExitCode::LOGIN_REFUSED,
                   m_login ? m_address.text() + ": the server refused the login of user \"" +
                                 printable(m_login->userName) + "\" (wrong user name or password)"
                           : m_address.text() + ": the server wants a login: give --user NAME or --profile DIR");
}

bool ServerSession::judgeCredentials(const Commands &query, const Commands &response, const std::string &operation)
{
    using namespace vxprotocol::utils;
    CrResponseAnalyzer analyzer;
    const unsigned flags = analyzer.analyze(query, response);
    // Only an unauthorized login is reported by return value, so exchange can retry; a denial of
    // this operation throws at once, and retrying would not help.
    if ((flags & CRF_UNAUTHORIZED_ACCESS) != 0) {
        return false;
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
        return true;
    }
    // Each answer may bring the salt for the next proof; without one, m_salt stays empty and the
    // next operation fetches a salt first.
    if ((flags & CRF_SALT_RECEIVED) != 0) {
        m_salt = analyzer.getSalt();
    }
    return true;
}

} // namespace vezedcli
