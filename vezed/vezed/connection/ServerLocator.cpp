#include "vezed/connection/ServerLocator.h"

#include "common/Log.h"
#include "common/helpers/TPWatch.h"
#include "vxprotocol/v2/DiscoveryClient.h"

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;

// One query per network interface, and a receive time-out that shrinks to the time left.
constexpr unsigned int DISCOVERY_FLAGS = 3;

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

ServerLocator::ServerLocator(const ConnectionSettings &settings)
    : m_appName(utf8(settings.appName)), m_appServiceName(utf8(settings.appServiceName)),
      m_appServiceVersion(utf8(settings.appServiceVersion)),
      m_discoveryQueryPort(utf8(settings.discoveryQueryPort)),
      m_discoveryResponsePort(utf8(settings.discoveryResponsePort)), m_discoveryTimeout(settings.discoveryTimeoutMs),
      m_current{utf8(settings.hostName), utf8(settings.portNumber)}
{
}

ServerLocator::Address ServerLocator::address() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

std::string ServerLocator::host() const
{
    std::lock_guard lock(m_mutex);
    return m_current.host;
}

std::string ServerLocator::port() const
{
    std::lock_guard lock(m_mutex);
    return m_current.port;
}

void ServerLocator::discover()
{
    if (m_appName.empty() || m_appServiceName.empty() || m_appServiceVersion.empty() || m_discoveryTimeout == 0 ||
        m_discoveryQueryPort.empty() || m_discoveryResponsePort.empty()) {
        Log(LogLevel::DebugHi) << "skipped discovery";
        return;
    }
    common::helpers::TPWatch<1> watch("doDiscovery", LogLevel::DebugHi, 0);
    vxprotocol::v2::DiscoveryClient client(m_discoveryQueryPort, m_discoveryResponsePort,
                                           static_cast<unsigned long long>(m_discoveryTimeout), DISCOVERY_FLAGS);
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
                std::lock_guard lock(m_mutex);
                m_current.port = service.tcpPort;
                m_current.host = info.ip;
                return false;
            }
        }
        return true;
    });
    Log(LogLevel::Debug) << "Connection::doDiscovery() disocvery finished";
}

} // namespace vezed
