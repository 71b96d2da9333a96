#pragma once

#include "vezed/connection/ConnectionSettings.h"
#include "vezed/connection/MovedServerReport.h"

#include "vxprotocol/v2/DiscoveryInfo.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vezed {

// Where the server is: where the settings say, unless a person chose to follow the server
// elsewhere. Anyone on the network can answer a discovery query with any name and any uid, and
// nothing in an answer proves who sent it, so an answer never moves the connection by itself.
// When the server has not answered for the no-success limit and its uid (from the settings, or
// learnt from the answer at the configured address, kept in memory only) answers from one other
// address, that address is offered: nothing is sent there, no salt request, no proof, no read,
// no write, until a person approves the move (approveMove). Only the addresses the profile lists
// as followable are taken without asking. The configured address always wins: while it claims
// the application nothing is offered, and once followed elsewhere the connection returns to it
// as soon as it answers again (returnToConfigured).
class ServerLocator {
public:
    struct Address {
        std::string host;
        std::string port;

        bool operator==(const Address &) const = default;
    };

    // What a rediscovery did.
    enum class Outcome {
        UNCHANGED,
        // Followed to an address the profile lists as followable.
        MOVED,
        // A new address waits for a person (offered()).
        OFFERED,
        // What was on offer is no longer: the uid answers elsewhere too, another uid claims
        // the application, or the server answers where the connection is.
        WITHDRAWN,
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
    // time-out, learns the uid if it is still unknown, then looks at the addresses that claim
    // the application with the server's uid. A followable one is followed; otherwise exactly one
    // other address is offered to a person, and taken back (WITHDRAWN) as soon as a rediscovery
    // hears that it no longer holds. Nothing moves while the configured address or the
    // current one still claims it, while an answer carries another uid, or while the uid
    // answers from more than one address; each refusal is logged at Warning when it differs
    // from the previous rediscovery's. Does nothing unless discovery is configured.
    Outcome doDiscovery();

    // The two decisions on a set of answers, apart from the network. Learning takes the uid of
    // the answer from the configured address and returns whether it knows the uid afterwards;
    // following applies the rule of doDiscovery().
    bool learnUidFrom(const std::vector<vxprotocol::v2::DiscoveryInfo> &answers);
    Outcome followFrom(const std::vector<vxprotocol::v2::DiscoveryInfo> &answers);

    // The worker's: the address on offer, and the report a person decides on (at `foundAtMs`).
    std::optional<Address> offered() const { return m_offer; }
    MovedServerReport offerReport(qint64 foundAtMs) const;
    // Any thread: a person chose to follow the server to `address`. Kept until the worker
    // takes it; a later choice replaces it.
    void approveMove(const Address &address);
    std::optional<Address> approvedMove() const;
    // The worker's: follows the approved move when it names the address still on offer, and
    // returns whether it moved; an approval of anything else is dropped.
    bool takeApprovedMove();
    // The worker's: the configured address answered, so nothing is on offer any more. Returns
    // whether something was.
    bool withdrawOffer();
    const Address &configured() const { return m_configured; }
    bool atConfigured() const { return address() == m_configured; }
    // The worker's: the configured address answered again; the connection goes back to it.
    // Returns whether it was elsewhere.
    bool returnToConfigured();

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
    void moveTo(const Address &address);
    // Takes back what is on offer, for `reason`; WITHDRAWN when something was.
    Outcome dropOffer(const std::string &reason);

    const std::string m_appName;
    const std::string m_appServiceName;
    const std::string m_appServiceVersion;
    const std::string m_discoveryQueryPort;
    const std::string m_discoveryResponsePort;
    const int m_discoveryTimeout;
    const Address m_configured;
    // From the settings; an empty port stands for any.
    std::vector<Address> m_followable;

    // Only the worker uses these.
    std::string m_lastRefusal;
    std::optional<Address> m_offer;
    // The configured host as the addresses answers come from, resolved once per discovery:
    // a name looked up per answer could stall the worker on a slow name server.
    std::vector<std::string> m_configuredHosts;

    // Written by discovery, read by anyone.
    mutable std::mutex m_mutex;
    Address m_current;
    std::string m_uid;
    std::optional<Address> m_approved;
};

} // namespace vezed
