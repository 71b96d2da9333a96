/*
 * Decides which address the connection uses, based on discovery answers that are never taken on
 * trust. runDiscovery sends one DiscoveryClient query and passes each answer to a callback.
 * claimsOf reduces the answers to distinct uid/address pairs that offer the configured service.
 * learnUidFrom takes the uid answering at the configured address, and followFrom moves, offers or
 * refuses. An offer becomes a move only through two steps: approveMove, callable from any thread,
 * stores an approval under the mutex, and takeApprovedMove on the worker consumes it and moves
 * only if it still matches m_offer. refuse keeps repeated log warnings down.
 */
#include "vezed/connection/ServerLocator.h"

#include "common/Log.h"
#include "common/helpers/TPWatch.h"
#include "common/network/HostLookup.h"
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
// How long the addresses of a configured or listed host name are waited for.
constexpr int NAME_LOOKUP_TIMEOUT_MS = 1000;

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Joined as host:port, used only in log lines and refusal reasons.
std::string text(const ServerLocator::Address &address)
{
    return address.host + ":" + address.port;
}

// The IPv4 addresses `host` stands for, the text itself first: answers name their sender by
// number, settings often by name ("localhost").
std::vector<std::string> ipv4AddressesOf(const std::string &host)
{
    // The text comes first, so a numeric setting still matches when the lookup fails or finds
    // nothing.
    std::vector<std::string> addresses{host};
    const common::network::SocketInitializer sockets;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Bounded: a name server that never answers must not hold a rediscovery, or a stop, for long.
    common::network::HostLookupResult found;
    try {
        found = common::network::lookUpHost(host, "", hints, NAME_LOOKUP_TIMEOUT_MS);
    } catch (const common::Exception &) {
        // On a failed lookup only the literal text is returned, so a name matches only answers
        // whose host is that same text.
        return addresses;
    }
    for (const addrinfo *entry = found.addresses.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) {
            continue;
        }
        char number[INET_ADDRSTRLEN] = {};
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        if (::inet_ntop(AF_INET, &ipv4->sin_addr, number, sizeof(number)) != nullptr) {
            addresses.emplace_back(number);
        }
    }
    return addresses;
}

// Whether an answer's address is the one on `port` of a host known by `hosts` (its text and
// the addresses it resolves to).
bool sameAddress(const ServerLocator::Address &answered, const std::vector<std::string> &hosts, const std::string &port)
{
    // Host and port are compared as text, so the port must be spelled exactly as the answer gives
    // it.
    return answered.port == port && std::find(hosts.begin(), hosts.end(), answered.host) != hosts.end();
}

// "host" or "host:port"; the port is taken only when it is a number, so an IPv6 address
// without a port stays whole.
ServerLocator::Address parseFollowable(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    // Only a single colon that is not the first character splits the entry. For example,
    // "srv:8080" gives {"srv","8080"}, while "fe80::1", "srv:http" and "srv:70000" (too large for
    // toUShort) are kept whole with an empty port.
    if (colon > 0 && trimmed.indexOf(QLatin1Char(':')) == colon) {
        bool number = false;
        trimmed.mid(colon + 1).toUShort(&number);
        if (number) {
            return {utf8(trimmed.left(colon)), utf8(trimmed.mid(colon + 1))};
        }
    }
    // An empty port means any port when the entry is matched in followFrom.
    return {utf8(trimmed), std::string()};
}

} // namespace

ServerLocator::ServerLocator(const ConnectionSettings &settings)
    : m_appName(utf8(settings.appName)), m_appServiceName(utf8(settings.appServiceName)),
      m_appServiceVersion(utf8(settings.appServiceVersion)), m_discoveryQueryPort(utf8(settings.discoveryQueryPort)),
      m_discoveryResponsePort(utf8(settings.discoveryResponsePort)),
      m_discoveryTimeout(settings.discoveryTimeoutMs), m_configured{utf8(settings.hostName), utf8(settings.portNumber)},
      m_current(m_configured), m_uid(utf8(settings.appUid))
{
    for (const QString &entry : settings.followWithoutAsking) {
        Address followable = parseFollowable(entry);
        // Entries that are blank after trimming are dropped.
        if (!followable.host.empty()) {
            m_followable.push_back(std::move(followable));
        }
    }
}

ServerLocator::Address ServerLocator::address() const
{
    // Under the mutex because the worker moves m_current while other threads read it.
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
    // A uid from the settings, or one learnt earlier, is never replaced here.
    if (!discoveryConfigured() || !serverUid().empty()) {
        return;
    }
    // Resolved once before listening, so the callback does no name lookups.
    m_configuredHosts = ipv4AddressesOf(m_configured.host);
    // Each answer is judged alone. The first answer from the configured address that carries a uid
    // and offers the service sets the uid and ends the listening; otherwise the query runs to its
    // time-out.
    runDiscovery([this](DiscoveryInfo &&info) {
        // Nothing else is wanted from this query: listening on would only delay the first cycle.
        return !learnUidFrom({std::move(info)});
    });
}

ServerLocator::Outcome ServerLocator::doDiscovery()
{
    if (!discoveryConfigured()) {
        Log(LogLevel::DebugHi) << "skipped discovery";
        return Outcome::UNCHANGED;
    }
    // Resolved again on every rediscovery, so a changed name-to-address mapping is picked up.
    m_configuredHosts = ipv4AddressesOf(m_configured.host);
    std::vector<DiscoveryInfo> answers;
    bool flooded = false;
    runDiscovery([this, &answers, &flooded](DiscoveryInfo &&info) {
        // Answers for other applications are neither kept nor counted toward the cap.
        if (info.name != m_appName) {
            return true;
        }
        // The 65th claiming answer sets flooded and stops the listening. That cycle then learns
        // nothing and follows nothing.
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
        return dropOffer("a flood of answers claims the application");
    }
    // The uid is learnt before following, so a uid found in this same cycle already counts for the
    // follow decision.
    learnUidFrom(answers);
    return followFrom(answers);
}

void ServerLocator::runDiscovery(const std::function<bool(DiscoveryInfo &&)> &callback)
{
    common::helpers::TPWatch<1> watch("doDiscovery", LogLevel::DebugHi, 0);
    // The time-out in milliseconds from the settings is passed as an unsigned long long, together
    // with the flag set above.
    vxprotocol::v2::DiscoveryClient client(m_discoveryQueryPort, m_discoveryResponsePort,
                                           static_cast<unsigned long long>(m_discoveryTimeout), DISCOVERY_FLAGS);
    // Kept as written: docs/kept-texts.md.
    Log(LogLevel::Debug) << "Connection::doDiscovery() start disocvery";
    client.doDiscovery([&callback](DiscoveryInfo &&info) {
        // The answer is formatted only when the log threshold admits Debug.
        if (Log::getThreshold() <= LogLevel::Debug) {
            Log(LogLevel::Debug) << "Connection::doDiscovery() discovered: " << info.ip << ' ' << info.name << ' '
                                 << info.type << ' ' << info.version << ' ' << info.uid
                                 << " services: " << info.services.size();
        }
        // The callback's return value tells DiscoveryClient whether to keep listening.
        return callback(std::move(info));
    });
    // Kept as written: docs/kept-texts.md.
    Log(LogLevel::Debug) << "Connection::doDiscovery() disocvery finished";
}

std::vector<ServerLocator::Claim> ServerLocator::claimsOf(const std::vector<DiscoveryInfo> &answers) const
{
    std::vector<Claim> claims;
    for (const DiscoveryInfo &info : answers) {
        if (info.name != m_appName) {
            continue;
        }
        // The first service with the configured protocol and version gives the TCP port. The host
        // is the IP the answer came from.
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
        // Sorted by uid, then host, then port, all as strings.
        return std::tie(a.uid, a.address.host, a.address.port) < std::tie(b.uid, b.address.host, b.address.port);
    });
    return claims;
}

bool ServerLocator::learnUidFrom(const std::vector<DiscoveryInfo> &answers)
{
    if (!serverUid().empty()) {
        return true;
    }
    // This covers a call made directly, without a discovery that has already resolved the
    // configured host.
    if (m_configuredHosts.empty()) {
        m_configuredHosts = ipv4AddressesOf(m_configured.host);
    }
    std::vector<Claim> atConfigured;
    for (Claim &claim : claimsOf(answers)) {
        // A claim without a uid cannot name the server, so it is ignored for learning.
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
        // Under the mutex because serverUid is read from any thread.
        std::lock_guard lock(m_mutex);
        m_uid = atConfigured.front().uid;
    }
    Log(LogLevel::Info) << "the server at " << text(m_configured) << " is known by its uid "
                        << atConfigured.front().uid;
    return true;
}

ServerLocator::Outcome ServerLocator::followFrom(const std::vector<DiscoveryInfo> &answers)
{
    const std::vector<Claim> claims = claimsOf(answers);
    if (claims.empty()) {
        Log(LogLevel::Debug) << "rediscovery: no answer offers application \"" << m_appName << "\"";
        // Clearing the last refusal makes a later identical refusal warn again. A standing offer
        // is kept here.
        m_lastRefusal.clear();
        return Outcome::UNCHANGED;
    }
    std::string claimants;
    for (const Claim &claim : claims) {
        claimants += (claimants.empty() ? "" : ", ") + (claim.uid.empty() ? std::string("(no uid)") : claim.uid) +
                     " at " + text(claim.address);
    }
    const std::string known = serverUid();
    // Without a uid, nothing is followed or offered, whatever answers.
    if (known.empty()) {
        refuse("rediscovery: not following application \"" + m_appName +
               "\": the server's identity is unknown; claimed by " + claimants);
        return dropOffer("the server's identity is unknown");
    }
    // Any claim with another uid blocks the move, an empty uid included. For example, with known
    // uid "X", the claims "X at a:1" and "(no uid) at b:1" are refused.
    if (std::any_of(claims.begin(), claims.end(), [&known](const Claim &claim) { return claim.uid != known; })) {
        refuse("rediscovery: not following the server " + known + ": application \"" + m_appName + "\" is claimed by " +
               claimants);
        return dropOffer("application \"" + m_appName + "\" is claimed by " + claimants);
    }
    if (m_configuredHosts.empty()) {
        m_configuredHosts = ipv4AddressesOf(m_configured.host);
    }
    // Only the worker moves the address, so it cannot change between the look and the move.
    const Address here = address();
    const std::vector<std::string> hereHosts = ipv4AddressesOf(here.host);
    // The configured address wins over every other claimant, and where the connection is
    // there is nothing to move to.
    if (std::any_of(claims.begin(), claims.end(), [&](const Claim &claim) {
            return sameAddress(claim.address, m_configuredHosts, m_configured.port) ||
                   sameAddress(claim.address, hereHosts, here.port);
        })) {
        m_lastRefusal.clear();
        return dropOffer("the server answers where the connection is");
    }
    // Each listed name looked up once per rediscovery, as the configured one.
    std::vector<std::pair<std::vector<std::string>, std::string>> listed;
    // Each followable name is resolved once here, not once per claim.
    for (const Address &entry : m_followable) {
        listed.emplace_back(ipv4AddressesOf(entry.host), entry.port);
    }
    const auto followable = std::find_if(claims.begin(), claims.end(), [&listed](const Claim &claim) {
        return std::any_of(listed.begin(), listed.end(), [&claim](const auto &entry) {
            return (entry.second.empty() || entry.second == claim.address.port) &&
                   std::find(entry.first.begin(), entry.first.end(), claim.address.host) != entry.first.end();
        });
    });
    // When several claims are followable, the first in sorted order is taken.
    if (followable != claims.end()) {
        m_lastRefusal.clear();
        // The offer is cleared, so a pending approval of it no longer matches and is dropped in
        // takeApprovedMove.
        m_offer.reset();
        moveTo(followable->address);
        Log(LogLevel::Info) << "rediscovery: following the server " << known << " from " << text(here) << " to "
                            << text(followable->address) << " without asking: the profile lists it as followable";
        return Outcome::MOVED;
    }
    // Several addresses, none of them listed, so there is no single address to offer.
    if (claims.size() > 1) {
        refuse("rediscovery: not following the server " + known +
               ": it answers from more than one address: " + claimants);
        return dropOffer("it answers from more than one address: " + claimants);
    }
    const Address found = claims.front().address;
    refuse("rediscovery: not following the server " + known + " to " + text(found) +
           " until a person says so: it answers there instead of " + text(m_configured));
    // The refusal is still logged, deduplicated by refuse, but an address already on offer returns
    // UNCHANGED so the person is not asked again.
    if (m_offer == found) {
        return Outcome::UNCHANGED;
    }
    m_offer = found;
    return Outcome::OFFERED;
}

ServerLocator::Outcome ServerLocator::dropOffer(const std::string &reason)
{
    // An offer stands only while the server's uid answers there alone: a person who follows
    // it later must not be sent to one of several claimants on the strength of an older look.
    if (!m_offer) {
        // With nothing on offer, the reason is not logged at all.
        return Outcome::UNCHANGED;
    }
    Log(LogLevel::Info) << "rediscovery: " << text(*m_offer) << " is no longer offered: " << reason;
    m_offer.reset();
    return Outcome::WITHDRAWN;
}

MovedServerReport ServerLocator::offerReport(qint64 foundAtMs) const
{
    MovedServerReport report;
    report.name = QString::fromStdString(m_appName);
    report.uid = QString::fromStdString(serverUid());
    report.configuredHost = QString::fromStdString(m_configured.host);
    report.configuredPort = QString::fromStdString(m_configured.port);
    // With no offer, the found fields stay empty in the report.
    if (m_offer) {
        report.foundHost = QString::fromStdString(m_offer->host);
        report.foundPort = QString::fromStdString(m_offer->port);
    }
    report.foundAtMs = foundAtMs;
    return report;
}

void ServerLocator::approveMove(const Address &address)
{
    std::lock_guard lock(m_mutex);
    // Replaces any earlier approval that has not yet been taken.
    m_approved = address;
}

std::optional<ServerLocator::Address> ServerLocator::approvedMove() const
{
    std::lock_guard lock(m_mutex);
    return m_approved;
}

bool ServerLocator::takeApprovedMove()
{
    std::optional<Address> approved;
    {
        std::lock_guard lock(m_mutex);
        // The approval is swapped out under the lock, so each one is taken at most once.
        approved.swap(m_approved);
    }
    if (!approved) {
        return false;
    }
    // An approval for an address that is no longer on offer (withdrawn or replaced since) is
    // dropped without moving.
    if (m_offer != approved) {
        Log(LogLevel::Info) << "not following the server to " << text(*approved)
                            << ": its uid no longer answers there alone";
        return false;
    }
    const Address left = address();
    moveTo(*approved);
    // Cleared after the move, so the address is not offered again.
    m_offer.reset();
    m_lastRefusal.clear();
    Log(LogLevel::Info) << "following the server " << serverUid() << " from " << text(left) << " to " << text(*approved)
                        << ": a person chose to";
    return true;
}

bool ServerLocator::withdrawOffer()
{
    if (!m_offer) {
        return false;
    }
    Log(LogLevel::Info) << "the configured address " << text(m_configured) << " answers: " << text(*m_offer)
                        << " is no longer offered";
    m_offer.reset();
    m_lastRefusal.clear();
    return true;
}

bool ServerLocator::returnToConfigured()
{
    const Address left = address();
    // Already at the configured address: returns false and logs nothing.
    if (left == m_configured) {
        return false;
    }
    // Any offer stays as it is; withdrawOffer is the call that clears it.
    moveTo(m_configured);
    m_lastRefusal.clear();
    Log(LogLevel::Info) << "the configured address " << text(m_configured) << " answers again: returning to it from "
                        << text(left);
    return true;
}

void ServerLocator::moveTo(const Address &address)
{
    std::lock_guard lock(m_mutex);
    m_current = address;
}

void ServerLocator::refuse(const std::string &reason)
{
    // For example, the same reason twice logs at Warning, then Debug. A different reason in
    // between, or a clear of m_lastRefusal, makes the repeat warn again.
    Log(reason == m_lastRefusal ? LogLevel::Debug : LogLevel::Warning) << reason;
    m_lastRefusal = reason;
}

} // namespace vezed
