#pragma once

#include "vxprotocol/v2/DiscoveryInfo.h"
#include "vxprotocol/v2/Frame.h"

#include "common/network/Interfaces.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace common::network {
class UdpClient;
}

namespace vxprotocol::v2 {

enum DiscoveryClientFlags : unsigned int {
    DCF_NONE = 0,
    // Each wait lasts only what is left of the time-out counted from the start of listening.
    DCF_SHRINK_TIMEOUT = 1,
    // Query every local IPv4 network through its broadcast address instead of 255.255.255.255.
    DCF_PER_INTERFACE = 2,
};

// Runs discoveries: broadcasts a query, listens on the response port, and hands every answer
// to this query to a callback that decides whether to go on listening. One discovery at a time,
// on the caller's thread; every discovery opens and closes its own sockets.
class DiscoveryClient {
public:
    // One local IPv4 address and its network.
    struct InterfaceInfo {
        std::string networkAddress;
        std::string broadcastAddress;
        std::string address;
        std::string mask;

        bool operator==(const InterfaceInfo &) const = default;
    };

    // Gets each accepted answer; returns true to go on listening, false to stop at once.
    using Callback = std::function<bool(DiscoveryInfo &&)>;

    // With DCF_PER_INTERFACE the local networks are read here, once: a network that comes up
    // later is not queried by this client.
    DiscoveryClient(const std::string &queryPort, const std::string &responsePort, unsigned long long timeout,
                    unsigned int flags);
    virtual ~DiscoveryClient();

    DiscoveryClient(const DiscoveryClient &) = delete;
    DiscoveryClient &operator=(const DiscoveryClient &) = delete;

    // Runs one discovery and returns when it is over. Socket failures and exceptions of the
    // callback leave it; the sockets are closed in every case. An empty callback goes on
    // listening.
    void doDiscovery(const Callback &callback);

    const std::vector<InterfaceInfo> &getInterfaces() const { return m_interfaces; }

    // The entries of an interface list that can be queried: those with an IPv4 broadcast
    // address, in the list's order.
    static std::vector<InterfaceInfo> toInterfaceInfos(const std::vector<common::network::Interfaces::Info> &infos);

private:
    void listen(const std::string &queryId, const Callback &callback);

    std::string m_queryPort;
    std::string m_responsePort;
    unsigned long long m_timeout;
    std::vector<InterfaceInfo> m_interfaces;
    Frame m_frame;
    std::shared_ptr<common::network::UdpClient> m_receiver;
    unsigned int m_flags;
};

} // namespace vxprotocol::v2
