#include "vezed/discovery/ServiceProbe.h"

#include "vezed/discovery/ServiceInfo.h"
#include "vezed/discovery/SharedWork.h"
#include "vezed/projects/UserProjectConfigLoader.h"

#include "common/Log.h"
#include "common/helpers/Deadline.h"
#include "common/network/NetworkAddress.h"
#include "common/network/TcpClient.h"
#include "common/utils/FileDownloader.h"
#include "vxbase/vxlogic/SystemVariables.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/Walk.h"
#include "vxprotocol/utils/Cr.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include <algorithm>
#include <chrono>
#include <ios>
#include <string_view>

namespace vezed::discovery {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::Command;
using vxprotocol::Expression;
namespace sysvars = vxbase::vxlogic;

// The first `bound` pieces between the delimiters, empty ones included: each is one
// download, and an empty one fails there, visibly in the log, rather than vanishing here.
// Pieces beyond the bound are only counted: an answer of many MiB of delimiters must not
// become millions of strings. `dropped` gets their number.
std::vector<std::string> splitUrls(std::string_view text, std::size_t bound, std::size_t &dropped)
{
    std::vector<std::string> urls;
    const std::string_view delimiter = sysvars::VEZED_PROJECT_URLS_DELIMITER;
    dropped = 0;
    std::string_view::size_type begin = 0;
    for (;;) {
        const std::string_view::size_type end = text.find(delimiter, begin);
        if (urls.size() < bound) {
            urls.emplace_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        } else {
            ++dropped;
        }
        if (end == std::string_view::npos) {
            return urls;
        }
        begin = end + delimiter.size();
    }
}

Command credentialsCommand(const std::string &userName, std::optional<std::string> password)
{
    std::vector<Expression> expressions{Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, userName)};
    if (password) {
        expressions.emplace_back(vxprotocol::LVALUE_CREDENTIALS_PASSWORD, *password);
    }
    return Command(expressions, vxprotocol::CMD_NAME_CREDENTIALS);
}

} // namespace

ServiceProbe::ServiceProbe(Settings settings) : m_settings(std::move(settings)) {}

std::size_t ServiceProbe::probe(const std::string &host, ServiceInfo &service, bool mayProve) const
{
    using namespace vxprotocol::utils;
    const std::string port = service.getTcpPort().toStdString();
    Commands query;
    Commands response;
    if (m_settings.userName.empty()) {
        service.updateCredentialsStatus(ServiceInfo::CS_GRANTED);
    } else {
        const Commands saltRequest{credentialsCommand(m_settings.userName, std::nullopt)};
        exchange(host, port, saltRequest, response);
        CrResponseAnalyzer analyzer;
        const unsigned flags = analyzer.analyze(saltRequest, response);
        if ((flags & CRF_SALT_RECEIVED) != 0 && !mayProve) {
            // The salt alone says nothing about the password: whether it is good here is
            // learnt once the operator picks this application.
            service.updateCredentialsStatus(ServiceInfo::CS_NOT_TRIED);
            return 0;
        }
        if ((flags & CRF_SALT_RECEIVED) != 0) {
            query.push_back(
                credentialsCommand(m_settings.userName, Cr::pps(m_settings.passwordDigest, analyzer.getSalt())));
            service.updateCredentialsStatus(ServiceInfo::CS_GRANTED);
        } else if ((flags & CRF_AUTHORIZED_ACCESS) == 0) {
            Log(LogLevel::Debug) << "AppManager::thread() credentials access denied: " << std::hex << flags;
            service.updateCredentialsStatus(ServiceInfo::CS_DENIED);
            return 0;
        } else {
            service.updateCredentialsStatus(ServiceInfo::CS_NOT_REQUIRED);
        }
    }

    query.emplace_back(std::vector<Expression>{Expression(sysvars::SYSVAR_VEZED_PROJECT_URL, std::nullopt),
                                               Expression(sysvars::SYSVAR_WAN_HOSTNAME, std::nullopt),
                                               Expression(sysvars::SYSVAR_WAN_TCPPORT, std::nullopt)},
                       vxprotocol::CMD_NAME_GET);
    exchange(host, port, query, response);
    const unsigned flags = CrResponseAnalyzer().analyze(query, response);
    if ((flags & CRF_UNAUTHORIZED_ACCESS) != 0) {
        service.updateCredentialsStatus(ServiceInfo::CS_DENIED);
        return 0;
    }
    if ((flags & CRF_AUTHORIZED_ACCESS) != 0 && (flags & CRF_READ_ACCESS_DENIED) != 0) {
        service.updateCredentialsStatus(ServiceInfo::CS_NO_READ_PERMISSIONS);
        return 0;
    }
    const auto answer = std::find_if(response.begin(), response.end(), [](const Command &command) {
        return command.name() == vxprotocol::CMD_NAME_GET_RESP;
    });
    if (answer == response.end()) {
        return 0;
    }

    std::string projectUrls;
    std::string wanHostName;
    std::string wanTcpPort;
    std::vector<Expression> expressions;
    answer->getExpressions(expressions);
    for (const Expression &expression : expressions) {
        std::string lvalue;
        std::string rvalue;
        expression.getExpressionComponents(lvalue, rvalue);
        if (lvalue == sysvars::SYSVAR_VEZED_PROJECT_URL) {
            projectUrls = std::move(rvalue);
        } else if (lvalue == sysvars::SYSVAR_WAN_HOSTNAME) {
            wanHostName = std::move(rvalue);
        } else if (lvalue == sysvars::SYSVAR_WAN_TCPPORT) {
            wanTcpPort = std::move(rvalue);
        }
    }
    // Half an address is no address: a host without a port cannot be connected to.
    if (!wanHostName.empty() && !wanTcpPort.empty()) {
        service.setWanHostName(QString::fromStdString(wanHostName));
        service.setWanTcpPort(QString::fromStdString(wanTcpPort));
    }
    return projectUrls.empty() ? 0 : loadUserProjects(projectUrls, service);
}

void ServiceProbe::exchange(const std::string &host, const std::string &port, const Commands &query,
                            Commands &response) const
{
    // The time-out bounds the exchange as a whole: a service that trickles its answer out
    // must not hold up the whole discovery cycle. The stop ends it sooner: a stopped worker
    // must not sit out the time-out with a silent service.
    vxprotocol::Frame frame;
    vxprotocol::exchange(host, port, std::chrono::milliseconds(m_settings.serverTimeoutMs), query, response, frame,
                         m_settings.stop);
}

std::size_t ServiceProbe::loadUserProjects(const std::string &urls, ServiceInfo &service) const
{
    std::size_t dropped = 0;
    const std::vector<std::string> addresses = splitUrls(urls, m_settings.limits.descriptorsPerService, dropped);

    // A few threads take the addresses in turn, this one among them, so a long list costs
    // time rather than threads.
    const auto loader = std::make_shared<UserProjectConfigLoader>(m_settings.language);
    shareWork(
        addresses.size(), m_settings.limits.downloadThreads,
        [&](std::size_t i) { downloadUserProjectConfig(addresses[i], loader); }, [this] { return !stopped(); });
    service.updateUserProjects(loader->takeInfos());
    return dropped;
}

void ServiceProbe::downloadUserProjectConfig(const std::string &url,
                                             const std::shared_ptr<UserProjectConfigLoader> &loader) const
{
    try {
        const std::string text = common::utils::fetchSmallDocument(
            url, m_settings.serverTimeoutMs, m_settings.limits.descriptorBytes, [this] { return !stopped(); });
        loader->push(text, url);
    } catch (const std::exception &e) {
        // A download cut short by a stop is no fault of the server's.
        Log(stopped() ? LogLevel::Debug : LogLevel::Warning)
            << "AppManager downloadUserProjectConfig exception: " << e.what();
    } catch (...) {
        Log(LogLevel::Warning) << "AppManager downloadUserProjectConfig unknown exception";
    }
}

} // namespace vezed::discovery
