/*
 * Runs request/answer exchanges with the server at whatever address the ServerLocator currently
 * gives, and handles the credentials that go with them. The salt is the shared state: an engaged
 * empty string means it must be fetched, a filled one is combined with the password digest, and a
 * reset optional means no credentials are sent. handleCredentials fetches the salt through
 * transmit and reads the answer with handleCredentialsResponse, which updates the salt and emits
 * the authorization signals. forgetSaltAfterFailure puts the salt back into its starting state.
 */
#include "vezed/connection/ServerExchange.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/utils/Cr.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include <algorithm>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::Expression;

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// A user name switches credentials on with an empty salt, so the first request fetches one. With
// no user name the optional stays empty and no credentials are ever sent.
ServerExchange::ServerExchange(const ConnectionSettings &settings, const ServerLocator &locator,
                               const common::StopFlag *stop)
    : m_locator(locator), m_stop(stop), m_communicationTimeout(settings.communicationTimeoutMs),
      m_userName(utf8(settings.userName)), m_passwordDigest(common::helpers::decrypt(utf8(settings.encryptedPassword)))
{
    if (!m_userName.empty()) {
        m_salt.emplace();
    }
}

void ServerExchange::transmit(const Commands &query, Commands &response)
{
    // The profile's time-out bounds the exchange as a whole, not each wait within it: a server
    // that trickles its answer out must not hold the worker for as long as it likes.
    const ServerLocator::Address address = m_locator.address();
    // m_frame is shared by every exchange of this object, and m_stop is passed through so a raised
    // flag ends the wait.
    vxprotocol::exchange(address.host, address.port, std::chrono::milliseconds(m_communicationTimeout), query, response,
                         m_frame, m_stop);
    // Any exchange that came back is proof the server is where we think it is.
    m_lastAnswer = Clock::now();
}

bool ServerExchange::answersAt(const ServerLocator::Address &address)
{
    try {
        // A name-get command with no expressions. It goes out without the credentials command, so
        // it is answered whatever the salt's state.
        const Commands probe{vxprotocol::Command(std::vector<Expression>{}, vxprotocol::CMD_NAME_GET)};
        Commands response;
        vxprotocol::exchange(address.host, address.port, std::chrono::milliseconds(m_communicationTimeout), probe,
                             response, m_frame, m_stop);
        return true;
    } catch (...) {
        return false;
    }
}

bool ServerExchange::handleCredentials(Commands &query, Commands &response)
{
    if (!m_salt) {
        return false;
    }
    // A salt is used only with the server that gave it. After the locator moves, the salt is
    // cleared and fetched again from the new address.
    if (!m_salt->empty() && m_saltFrom != m_locator.address()) {
        m_salt->clear();
    }
    bool fetched = false;
    if (m_salt->empty()) {
        query.clear();
        // The fetch sends the user name alone. The reply is read with OPERATION_NUM as the
        // operation, so the access signal it emits names no real operation.
        query.emplace_back(std::vector<Expression>{Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, m_userName)},
                           vxprotocol::CMD_NAME_CREDENTIALS);
        transmit(query, response);
        handleCredentialsResponse(ConnectionOperation::OPERATION_NUM, response, query);
        query.clear();
        fetched = true;
    }
    // Checked again because handleCredentialsResponse may have reset the optional, for example
    // when the server has credentials disabled. In that case no credentials command is added.
    if (m_salt && !m_salt->empty()) {
        query.emplace_back(std::vector<Expression>{Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, m_userName),
                                                   Expression(vxprotocol::LVALUE_CREDENTIALS_PASSWORD,
                                                              vxprotocol::utils::Cr::pps(m_passwordDigest, *m_salt))},
                           vxprotocol::CMD_NAME_CREDENTIALS);
    }
    return fetched;
}

void ServerExchange::handleCredentialsResponse(Operation operation, const Commands &response, const Commands &query)
{
    using namespace vxprotocol::utils;
    CrResponseAnalyzer analyzer;
    const unsigned flags = analyzer.analyze(query, response);
    bool granted = true;
    // The first matching flag decides the branch, in this order. An incorrect password sets an
    // empty salt, so the next request fetches a fresh one.
    if (flags & CRF_CREDENTIALS_NOT_IN_PLAY) {
        // Nothing to change.
    } else if (flags & CRF_SALT_RECEIVED) {
        m_salt = analyzer.getSalt();
        m_saltFrom = m_locator.address();
        if (flags & (CRF_READ_ACCESS_DENIED | CRF_WRITE_ACCESS_DENIED)) {
            Log(LogLevel::Debug) << "user " << m_userName
                                 << " has no permission for executing last operation on remote ze-vezude";
            granted = false;
        }
    } else if (flags & CRF_NO_CREDENTIALS_COMMAND) {
        Log(LogLevel::Debug) << "remote ze-vezude doesn't support credentials";
        m_salt.reset();
    } else if (flags & CRF_CREDENTIALS_DISABLED) {
        Log(LogLevel::Debug) << "remote ze-vezude has credentials disabled";
        m_salt.reset();
    } else if (flags & CRF_UNAUTHORIZED_ACCESS) {
        Log(LogLevel::Debug) << "user " << m_userName << " used incorrect password";
        m_salt.emplace();
    }
    // Authorized when the server accepted the user or credentials do not apply. Access is denied
    // only when a salt came back with a read or write denial.
    const bool isAuthorized = (flags & (CRF_AUTHORIZED | CRF_CREDENTIALS_NOT_IN_PLAY | CRF_NO_CREDENTIALS_COMMAND |
                                        CRF_CREDENTIALS_DISABLED)) != 0;
    emit authorized(isAuthorized);
    emit accessGranted(operation, granted && isAuthorized);
}

void ServerExchange::forgetSaltAfterFailure()
{
    // Returns the salt to its constructor state: off without a user name, otherwise empty so it is
    // fetched again.
    if (m_userName.empty()) {
        m_salt.reset();
    } else {
        m_salt.emplace();
    }
}

} // namespace vezed
