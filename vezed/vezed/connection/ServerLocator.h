#pragma once

#include "vezed/connection/ConnectionSettings.h"

#include "vxprotocol/v2/DiscoveryInfo.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vezed {

// Where the server is: where the settings say, until the server is found to have gone
// elsewhere. Anyone on the network can answer a discovery query with any name, so an answer
// moves the connection only when it comes from the same server: one that carries the
// application's discovery identifier (uid), as the only claimant of the configured name. The
// uid comes from the settings or is learnt from the answer given at the configured address,
// and is kept in memory only.
//
// Nothing in an answer proves who sent it, so a responder that copies the uid is not told
// apart from the server: once the server has not answered for the no-success limit, a copy
// that is then the only claimant is followed and gets the exchanges, the login included.
// While the server still answers, or still claims the name from another address, nothing
// moves.
class ServerLocator {
public:
    struct Address {
        std::string host;
        std::string port;

        bool operator==(const Address &) const = default;
    };

    explicit ServerLocator(const ConnectionSettings &settings);

    ServerLocator(const ServerLocator &) = delete;
    ServerLocator &operator=(const ServerLocator &) = delete;

    // Any thread.
    Address address() const;
    std::string currentHost() const;
    std::string currentPort() const;
    // The uid of the server followed; empty while it is unknown.
    std::string serverUid() const;

    // Whether discovery can run: application, protocol and version named, both ports and a
    // time-out given.
    bool discoveryConfigured() const;

    // Asks the network who answers at the configured address, to know the server again when it
    // moves later. Never moves the connection. Does nothing when the uid is known or discovery
    // is not configured; stops listening at the first answer from the configured address,
    // else blocks for the discovery time-out.
    void learnUid();

    // For a server that stopped answering: listens for every answer during the discovery
    // time-out, learns the uid if it is still unknown, then follows the server when exactly one
    // address claims the application and it carries the server's uid. Every other outcome
    // leaves the address as it is; a refusal is logged at Warning when it differs from the
    // previous rediscovery's. Does nothing unless discovery is configured.
    void doDiscovery();

    // The two decisions on a set of answers, apart from the network. Learning takes the uid of
    // the answer from the configured address and returns whether it knows the uid afterwards;
    // following applies the move rule of doDiscovery().
    bool learnUidFrom(const std::vector<vxprotocol::v2::DiscoveryInfo> &answers);
    void followFrom(const std::vector<vxprotocol::v2::DiscoveryInfo> &answers);

private:
    struct Claim {
        std::string uid;
        Address address;

        bool operator==(const Claim &) const = default;
    };

    // The answers that name the configured application and offer its service, each address
    // and uid once, sorted by uid and address.
    std::vector<Claim> claimsOf(const std::vector<vxprotocol::v2::DiscoveryInfo> &answers) const;
    // One query; `callback` decides, as DiscoveryClient's does, whether to go on listening.
    void runDiscovery(const std::function<bool(vxprotocol::v2::DiscoveryInfo &&)> &callback);
    // A refusal repeated cycle after cycle is a Warning once, then Debug until it changes.
    void refuse(const std::string &reason);

    const std::string m_appName;
    const std::string m_appServiceName;
    const std::string m_appServiceVersion;
    const std::string m_discoveryQueryPort;
    const std::string m_discoveryResponsePort;
    const int m_discoveryTimeout;
    const Address m_configured;

    // Only the worker's discovery uses these.
    std::string m_lastRefusal;
    // The configured host as the addresses answers come from, resolved once per discovery:
    // a name looked up per answer could stall the worker on a slow name server.
    std::vector<std::string> m_configuredHosts;

    // Written by discovery, read by anyone.
    mutable std::mutex m_mutex;
    Address m_current;
    std::string m_uid;
};

} // namespace vezed
