#include "vezed/connection/ServerLocator.h"

#include "common/Log.h"
#include "common/helpers/TPWatch.h"
#include "common/network/SocketFunctions.h"
#include "vxprotocol/v2/DiscoveryClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <tuple>

namespace vezed {

namespace {

using common::Log;
using common::LogLevel;
using vxprotocol::v2::DiscoveryInfo;

// One query per network interface, and a receive time-out that shrinks to the time left.
constexpr unsigned int DISCOVERY_FLAGS = 3;

// Answers naming the application kept from one rediscovery; a network that sends more is
// flooding it, and no decision is taken on a list cut short.
constexpr std::size_t MAX_CLAIMING_ANSWERS = 64;

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

std::string text(const ServerLocator::Address &address)
{
    return address.host + ":" + address.port;
}

// The IPv4 addresses `host` stands for, the text itself first: answers name their sender by
// number, settings often by name ("localhost").
std::vector<std::string> ipv4AddressesOf(const std::string &host)
{
    std::vector<std::string> addresses{host};
    const common::network::SocketInitializer sockets;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) {
        return addresses;
    }
    for (const addrinfo *entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) {
            continue;
        }
        char number[INET_ADDRSTRLEN] = {};
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        if (::inet_ntop(AF_INET, &ipv4->sin_addr, number, sizeof(number)) != nullptr) {
            addresses.emplace_back(number);
        }
    }
    ::freeaddrinfo(list);
    return addresses;
}

// Whether an answer's address is the one on `port` of a host known by `hosts` (its text and
// the addresses it resolves to).
bool sameAddress(const ServerLocator::Address &answered, const std::vector<std::string> &hosts,
                 const std::string &port)
{
    return answered.port == port && std::find(hosts.begin(), hosts.end(), answered.host) != hosts.end();
}

} // namespace

ServerLocator::ServerLocator(const ConnectionSettings &settings)
    : m_appName(utf8(settings.appName)), m_appServiceName(utf8(settings.appServiceName)),
      m_appServiceVersion(utf8(settings.appServiceVersion)), m_discoveryQueryPort(utf8(settings.discoveryQueryPort)),
      m_discoveryResponsePort(utf8(settings.discoveryResponsePort)),
      m_discoveryTimeout(settings.discoveryTimeoutMs), m_configured{utf8(settings.hostName), utf8(settings.portNumber)},
      m_current(m_configured), m_uid(utf8(settings.appUid))
{
}

ServerLocator::Address ServerLocator::address() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

std::string ServerLocator::currentHost() const
{
    std::lock_guard lock(m_mutex);
    return m_current.host;
}

std::string ServerLocator::currentPort() const
{
    std::lock_guard lock(m_mutex);
    return m_current.port;
}

std::string ServerLocator::serverUid() const
{
    std::lock_guard lock(m_mutex);
    return m_uid;
}

bool ServerLocator::discoveryConfigured() const
{
    return !m_appName.empty() && !m_appServiceName.empty() && !m_appServiceVersion.empty() && m_discoveryTimeout != 0 &&
           !m_discoveryQueryPort.empty() && !m_discoveryResponsePort.empty();
}

void ServerLocator::learnUid()
{
    if (!discoveryConfigured() || !serverUid().empty()) {
        return;
    }
    m_configuredHosts = ipv4AddressesOf(m_configured.host);
    runDiscovery([this](DiscoveryInfo &&info) {
        // Nothing else is wanted from this query: listening on would only delay the first cycle.
        return !learnUidFrom({std::move(info)});
    });
}

void ServerLocator::doDiscovery()
{
    if (!discoveryConfigured()) {
        Log(LogLevel::DebugHi) << "skipped discovery";
        return;
    }
    m_configuredHosts = ipv4AddressesOf(m_configured.host);
    std::vector<DiscoveryInfo> answers;
    bool flooded = false;
    runDiscovery([this, &answers, &flooded](DiscoveryInfo &&info) {
        if (info.name != m_appName) {
            return true;
        }
        if (answers.size() == MAX_CLAIMING_ANSWERS) {
            flooded = true;
            return false;
        }
        answers.push_back(std::move(info));
        return true;
    });
    if (flooded) {
        refuse("rediscovery: not following application \"" + m_appName + "\": more than " +
               std::to_string(MAX_CLAIMING_ANSWERS) + " answers claim it");
        return;
    }
    learnUidFrom(answers);
    followFrom(answers);
}

void ServerLocator::runDiscovery(const std::function<bool(DiscoveryInfo &&)> &callback)
{
    common::helpers::TPWatch<1> watch("doDiscovery", LogLevel::DebugHi, 0);
    vxprotocol::v2::DiscoveryClient client(m_discoveryQueryPort, m_discoveryResponsePort,
                                           static_cast<unsigned long long>(m_discoveryTimeout), DISCOVERY_FLAGS);
    Log(LogLevel::Debug) << "Connection::doDiscovery() start disocvery";
    client.doDiscovery([&callback](DiscoveryInfo &&info) {
        if (Log::getThreshold() <= LogLevel::Debug) {
            Log(LogLevel::Debug) << "Connection::doDiscovery() discovered: " << info.ip << ' ' << info.name << ' '
                                 << info.type << ' ' << info.version << ' ' << info.uid
                                 << " services: " << info.services.size();
        }
        return callback(std::move(info));
    });
    Log(LogLevel::Debug) << "Connection::doDiscovery() disocvery finished";
}

std::vector<ServerLocator::Claim> ServerLocator::claimsOf(const std::vector<DiscoveryInfo> &answers) const
{
    std::vector<Claim> claims;
    for (const DiscoveryInfo &info : answers) {
        if (info.name != m_appName) {
            continue;
        }
        const auto service = std::find_if(info.services.begin(), info.services.end(), [this](const auto &offered) {
            return offered.protocol == m_appServiceName && offered.protocolVersion == m_appServiceVersion;
        });
        if (service == info.services.end()) {
            continue;
        }
        Claim claim{info.uid, {info.ip, service->tcpPort}};
        // A server is heard once per network the query went out on.
        if (std::find(claims.begin(), claims.end(), claim) == claims.end()) {
            claims.push_back(std::move(claim));
        }
    }
    // In a stable order, so that the same claimants make the same log text every time.
    std::sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        return std::tie(a.uid, a.address.host, a.address.port) < std::tie(b.uid, b.address.host, b.address.port);
    });
    return claims;
}

bool ServerLocator::learnUidFrom(const std::vector<DiscoveryInfo> &answers)
{
    if (!serverUid().empty()) {
        return true;
    }
    if (m_configuredHosts.empty()) {
        m_configuredHosts = ipv4AddressesOf(m_configured.host);
    }
    std::vector<Claim> atConfigured;
    for (Claim &claim : claimsOf(answers)) {
        if (!claim.uid.empty() && sameAddress(claim.address, m_configuredHosts, m_configured.port)) {
            atConfigured.push_back(std::move(claim));
        }
    }
    if (atConfigured.empty()) {
        return false;
    }
    const bool oneUid = std::all_of(atConfigured.begin(), atConfigured.end(),
                                    [&](const Claim &claim) { return claim.uid == atConfigured.front().uid; });
    if (!oneUid) {
        std::string claimants;
        for (const Claim &claim : atConfigured) {
            claimants += (claimants.empty() ? "" : ", ") + claim.uid + " at " + text(claim.address);
        }
        Log(LogLevel::Warning) << "the server's uid is not learnt: the configured address " << text(m_configured)
                               << " answers with more than one: " << claimants;
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_uid = atConfigured.front().uid;
    }
    Log(LogLevel::Info) << "the server at " << text(m_configured) << " is known by its uid "
                        << atConfigured.front().uid;
    return true;
}

void ServerLocator::followFrom(const std::vector<DiscoveryInfo> &answers)
{
    const std::vector<Claim> claims = claimsOf(answers);
    if (claims.empty()) {
        Log(LogLevel::Debug) << "rediscovery: no answer offers application \"" << m_appName << "\"";
        m_lastRefusal.clear();
        return;
    }
    std::string claimants;
    for (const Claim &claim : claims) {
        claimants += (claimants.empty() ? "" : ", ") + (claim.uid.empty() ? std::string("(no uid)") : claim.uid) +
                     " at " + text(claim.address);
    }
    const std::string known = serverUid();
    if (known.empty()) {
        refuse("rediscovery: not following application \"" + m_appName +
               "\": the server's identity is unknown; claimed by " + claimants);
        return;
    }
    if (std::any_of(claims.begin(), claims.end(), [&known](const Claim &claim) { return claim.uid != known; })) {
        refuse("rediscovery: not following the server " + known + ": application \"" + m_appName + "\" is claimed by " +
               claimants);
        return;
    }
    if (claims.size() > 1) {
        refuse("rediscovery: not following the server " + known +
               ": it answers from more than one address: " + claimants);
        return;
    }
    m_lastRefusal.clear();
    const Address found = claims.front().address;
    // Only the worker moves the address, so it cannot change between the look and the move.
    const Address left = address();
    if (sameAddress(found, ipv4AddressesOf(left.host), left.port)) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_current = found;
    }
    Log(LogLevel::Info) << "rediscovery: following the server " << known << " from " << text(left) << " to "
                        << text(found);
}

void ServerLocator::refuse(const std::string &reason)
{
    Log(reason == m_lastRefusal ? LogLevel::Debug : LogLevel::Warning) << reason;
    m_lastRefusal = reason;
}

} // namespace vezed
