#include "vezed/connection/Connection.h"

#include "common/Log.h"
#include "common/helpers/PasswordScrambler.h"
#include "common/helpers/TPWatch.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/utils/Cr.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <exception>
#include <limits>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::Command;
using vxprotocol::Expression;

// One query per network interface, and a receive time-out that shrinks to the time left.
constexpr unsigned int DISCOVERY_FLAGS = 3;
constexpr std::chrono::milliseconds SHORTEST_WAIT{10};
constexpr std::chrono::milliseconds WAIT_FLOOR{11};

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

std::string describeException()
{
    try {
        throw;
    } catch (const boost::exception &e) {
        return boost::diagnostic_information(e);
    } catch (const std::exception &e) {
        return e.what();
    }
}

struct Step {
    const char *name;
    ConnectionOperation::Operation op;
};

constexpr Step STEPS[] = {
    {"describe", ConnectionOperation::OPERATION_DESC},
    {"get", ConnectionOperation::OPERATION_GET},
    {"set", ConnectionOperation::OPERATION_SET},
};

} // namespace

Connection::Connection(const ConnectionSettings &settings)
    : m_hostName(utf8(settings.hostName)), m_portNumber(utf8(settings.portNumber)),
      m_communicationTimeout(settings.communicationTimeoutMs),
      m_communicationInterval(settings.communicationIntervalMs), m_appName(utf8(settings.appName)),
      m_appServiceName(utf8(settings.appServiceName)), m_appServiceVersion(utf8(settings.appServiceVersion)),
      m_discoveryQueryPort(utf8(settings.discoveryQueryPort)),
      m_discoveryResponsePort(utf8(settings.discoveryResponsePort)),
      m_discoveryCommunicationTimeout(settings.discoveryTimeoutMs), m_userName(utf8(settings.userName)),
      m_passwordDigest(common::helpers::decrypt(utf8(settings.encryptedPassword))),
      m_describeAndGetAllVariables(settings.describeAndGetAllVariables), m_currentHost(m_hostName),
      m_currentPort(m_portNumber),
      // The first cycle looks the service up when discovery is configured.
      m_lastSuccess(Clock::now() - NO_SUCCESS_LIMIT - std::chrono::seconds(1))
{
    if (!m_userName.empty()) {
        m_salt.emplace();
    }
}

Connection::~Connection()
{
    Log(LogLevel::Debug) << "Connection::~Connection()";
    stop();
}

void Connection::start()
{
    if (m_worker.joinable()) {
        return;
    }
    m_stop = false;
    m_worker = std::thread([this] { handlingThread(); });
}

void Connection::stop()
{
    {
        // Under the mutex, so a worker about to wait cannot miss the wake-up.
        std::lock_guard lock(m_waitMutex);
        m_stop = true;
    }
    m_wakeUp.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::string Connection::currentHost() const
{
    std::lock_guard lock(m_addressMutex);
    return m_currentHost;
}

std::string Connection::currentPort() const
{
    std::lock_guard lock(m_addressMutex);
    return m_currentPort;
}

// --- registry -------------------------------------------------------------------------

void Connection::addedVariable(const QString &name)
{
    m_registry.add(name);
}

void Connection::removedVariable(const QString &name)
{
    m_registry.remove(name);
}

void Connection::changedVariable(const QString &name, const QVariant &value)
{
    m_registry.setPendingValue(name, value);
}

vxbase::Type Connection::getType(const std::string &name)
{
    return m_registry.typeOf(name);
}

QVariant Connection::getValueFromString(std::string_view text, vxbase::Type type)
{
    return VariableRegistry::valueFromText(text, type);
}

// --- worker ---------------------------------------------------------------------------

void Connection::handlingThread()
{
    Log(LogLevel::DebugHi) << "Connection::handlingThread() started";
    while (!m_stop) {
        const Clock::time_point deadline = Clock::now() + m_communicationInterval;
        {
            common::helpers::TPWatch<4> watch("CommCycle", LogLevel::DebugHi, 0);
            const char *operationName = STEPS[0].name;
            Operation operation = STEPS[0].op;
            bool failed = true;
            try {
                const long long sinceSuccess =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastSuccess).count();
                Log(LogLevel::Trace) << "milliseconds since last communiacation success: " << sinceSuccess
                                     << ", expected " << static_cast<long long>(NO_SUCCESS_LIMIT.count());
                if (sinceSuccess >= NO_SUCCESS_LIMIT.count() && !m_stop) {
                    doDiscovery();
                }
                watch.addTP(1);
                runOperations(operationName, operation);
                failed = false;
            } catch (...) {
                try {
                    Log(LogLevel::Warning) << "caught error in Connection (operation: " << operationName
                                           << "): " << describeException();
                } catch (...) {
                    Log(LogLevel::Warning) << "caught unknown Connection (operation: " << operationName << ")";
                }
            }
            if (failed && !m_stop) {
                emit communicationStatus(operation, false);
                forgetSaltAfterFailure();
            }
            watch.addTP(2);
        }
        waitForNextCycle(deadline);
    }
    Log(LogLevel::DebugHi) << "Connection::handlingThread() finished";
}

void Connection::runOperations(const char *&currentOperation, Operation &currentOp)
{
    Commands query;
    Commands response;
    for (const Step &step : STEPS) {
        if (m_stop) {
            return;
        }
        currentOperation = step.name;
        currentOp = step.op;
        query.clear();
        const bool fetchedSalt = handleCredentials(query, response);
        if (m_stop) {
            return;
        }
        bool exchanged = false;
        switch (step.op) {
        case ConnectionOperation::OPERATION_DESC:
            exchanged = handleDescribeCmd(query, response);
            break;
        case ConnectionOperation::OPERATION_GET:
            exchanged = handleGetCmd(query, response);
            break;
        default:
            exchanged = handleSetCmd(query, response);
            break;
        }
        if (exchanged) {
            handleCredentialsResponse(step.op, response, query);
            emit communicationStatus(step.op, true);
        } else if (fetchedSalt) {
            emit communicationStatus(step.op, true);
        }
    }
}

void Connection::forgetSaltAfterFailure()
{
    if (m_userName.empty()) {
        m_salt.reset();
    } else {
        m_salt.emplace();
    }
}

void Connection::waitForNextCycle(Clock::time_point deadline)
{
    std::unique_lock lock(m_waitMutex);
    if (m_stop) {
        return;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left < WAIT_FLOOR) {
        left = SHORTEST_WAIT;
    }
    m_wakeUp.wait_for(lock, left);
}

// --- exchanges ------------------------------------------------------------------------

void Connection::transmit(const Commands &query, Commands &response)
{
    common::network::TcpClient client(currentHost(), currentPort(), m_communicationTimeout);
    const vxprotocol::Message message(query);
    m_frame.reset(message.rawMessageView(), common::network::getMac(client.getSocket()), false);
    vxprotocol::transmit(client, m_frame, true);
    response.clear();
    vxprotocol::walkThroughCommands(m_frame, [&response](std::string_view, std::string_view command) {
        response.emplace_back(std::string(command));
        return true;
    });
    // Any exchange that came back is proof the server is where we think it is.
    m_lastSuccess = Clock::now();
}

bool Connection::handleDescribeCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleDescribeCmd", LogLevel::DebugHi, 0);
    NameListCommand describe(vxprotocol::CMD_NAME_DESCRIBE);
    const std::size_t notDescribed =
        m_registry.collectUndescribed(m_describeAndGetAllVariables ? nullptr : &describe);
    if (notDescribed == 0) {
        return false;
    }
    response.clear();
    if (m_describeAndGetAllVariables) {
        query.emplace_back(std::vector<Expression>{}, vxprotocol::CMD_NAME_DESCRIBE_ALL);
    } else {
        query.push_back(describe.take());
    }
    {
        common::helpers::TPWatch<1> exchange(std::string("handleDescribeCmd-transmission-") + query.back().name(),
                                             LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleDescribeCmd-update-values", LogLevel::DebugHi, 0);
    const std::size_t received = m_registry.applyDescribeAnswer(response);
    Log(LogLevel::DebugHi) << "handleDescribeCmd - not described: " << notDescribed << " received: " << received;
    return true;
}

bool Connection::handleGetCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleGetCmd", LogLevel::DebugHi, 0);
    response.clear();
    VariableRegistry::AnswerCursor cursor;
    std::size_t asked = 0;
    if (!m_describeAndGetAllVariables) {
        NameListCommand get(vxprotocol::CMD_NAME_GET);
        cursor = m_registry.collectReadable(get);
        asked = get.count();
        if (asked == 0) {
            return false;
        }
        query.push_back(get.take());
    } else {
        query.emplace_back(std::vector<Expression>{}, vxprotocol::CMD_NAME_GET_ALL);
    }
    {
        common::helpers::TPWatch<1> exchange(std::string("handleGetCmd-transmission-") + query.back().name(),
                                             LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleGetCmd-update-values", LogLevel::DebugHi, 0);
    const std::size_t updated =
        m_registry.applyGetAnswer(response, cursor, [this](const VariableRegistry::ValueRun &values) {
            for (const auto &[name, value] : values) {
                emit variableReceived(name, value);
            }
        });
    Log(LogLevel::DebugHi) << "handleGetCmd - asked: " << asked << ", updated " << updated << " variables";
    return true;
}

bool Connection::handleSetCmd(Commands &query, Commands &response)
{
    common::helpers::TPWatch<1> watch("handleSetCmd", LogLevel::DebugHi, 0);
    response.clear();
    std::vector<Expression> expressions;
    const VariableRegistry::Writes sent = m_registry.collectWrites(expressions);
    if (expressions.empty()) {
        return false;
    }
    query.emplace_back(expressions, vxprotocol::CMD_NAME_SET);
    {
        common::helpers::TPWatch<1> exchange("handleSetCmd-transmission", LogLevel::DebugHi, 0);
        transmit(query, response);
    }

    common::helpers::TPWatch<1> update("handleSetCmd-update-values", LogLevel::DebugHi, 0);
    m_registry.markWritten(sent);
    return true;
}

// --- credentials ----------------------------------------------------------------------

bool Connection::handleCredentials(Commands &query, Commands &response)
{
    if (!m_salt) {
        return false;
    }
    bool fetched = false;
    if (m_salt->empty()) {
        query.clear();
        query.emplace_back(std::vector<Expression>{Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, m_userName)},
                           vxprotocol::CMD_NAME_CREDENTIALS);
        transmit(query, response);
        handleCredentialsResponse(ConnectionOperation::OPERATION_NUM, response, query);
        query.clear();
        fetched = true;
    }
    if (m_salt && !m_salt->empty()) {
        query.emplace_back(
            std::vector<Expression>{
                Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, m_userName),
                Expression(vxprotocol::LVALUE_CREDENTIALS_PASSWORD,
                           vxprotocol::utils::Cr::pps(m_passwordDigest, *m_salt))},
            vxprotocol::CMD_NAME_CREDENTIALS);
    }
    return fetched;
}

void Connection::handleCredentialsResponse(Operation operation, const Commands &response, const Commands &query)
{
    using namespace vxprotocol::utils;
    CrResponseAnalyzer analyzer;
    const unsigned flags = analyzer.analyze(query, response);
    bool granted = true;
    if (flags & CRF_CREDENTIALS_NOT_IN_PLAY) {
        // Nothing to change.
    } else if (flags & CRF_SALT_RECEIVED) {
        m_salt = analyzer.getSalt();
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
    const bool isAuthorized =
        (flags & (CRF_AUTHORIZED | CRF_CREDENTIALS_NOT_IN_PLAY | CRF_NO_CREDENTIALS_COMMAND | CRF_CREDENTIALS_DISABLED)) != 0;
    emit authorized(isAuthorized);
    emit accessGranted(operation, granted && isAuthorized);
}

// --- discovery ------------------------------------------------------------------------

void Connection::doDiscovery()
{
    if (m_appName.empty() || m_appServiceName.empty() || m_appServiceVersion.empty() ||
        m_discoveryCommunicationTimeout == 0 || m_discoveryQueryPort.empty() || m_discoveryResponsePort.empty()) {
        Log(LogLevel::DebugHi) << "skipped discovery";
        return;
    }
    common::helpers::TPWatch<1> watch("doDiscovery", LogLevel::DebugHi, 0);
    vxprotocol::v2::DiscoveryClient client(m_discoveryQueryPort, m_discoveryResponsePort,
                                           static_cast<unsigned long long>(m_discoveryCommunicationTimeout),
                                           DISCOVERY_FLAGS);
    Log(LogLevel::Debug) << "Connection::doDiscovery() start disocvery";
    client.doDiscovery([this](vxprotocol::v2::DiscoveryInfo &&info) {
        if (Log::getThreshold() <= LogLevel::Debug) {
            Log(LogLevel::Debug) << "Connection::doDiscovery() discovered: " << info.ip << ' ' << info.name << ' '
                                 << info.type << ' ' << info.version << ' ' << info.uid
                                 << " services: " << info.services.size();
        }
        if (info.name != m_appName) {
            return true;
        }
        for (const auto &service : info.services) {
            if (service.protocol == m_appServiceName && service.protocolVersion == m_appServiceVersion) {
                std::lock_guard lock(m_addressMutex);
                m_currentPort = service.tcpPort;
                m_currentHost = info.ip;
                return false;
            }
        }
        return true;
    });
    Log(LogLevel::Debug) << "Connection::doDiscovery() disocvery finished";
}

} // namespace vezed
