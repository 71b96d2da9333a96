#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ifaddrs;

namespace common::network {

// A snapshot of the IPv4 and IPv6 unicast addresses of the adapters that are up; it changes
// only on refresh().
class Interfaces {
public:
    // One unicast address. An IPv4 entry leaves the IPv6 fields empty and zero, and the other
    // way round. Binary addresses and masks are in network byte order.
    struct Info {
        std::string adapterName;
        std::string ipv4AddressText;
        std::uint32_t ipv4Address = 0;
        std::string ipv4MaskText;
        std::uint32_t ipv4Mask = 0;
        std::string ipv4BroadcastText;
        std::uint32_t ipv4Broadcast = 0; // the address OR the complement of the mask
        std::string ipv6AddressText;
        std::array<std::uint8_t, 16> ipv6Address{};
        std::string ipv6MaskText;
        std::array<std::uint8_t, 16> ipv6Mask{};
        std::uint32_t ipv6ScopeId = 0;
    };

    // One address of an adapter as the system lists it, before it becomes an Info.
    struct AdapterAddress {
        std::string adapterName; // empty when the system gives none; the index stands in
        unsigned int adapterIndex = 0;
        bool up = false;
        sockaddr_storage address{};
        unsigned int prefixLength = 0;
    };

    Interfaces();

    void refresh();
    const std::vector<Info> &getInfos() const;

    // The system's address list grouped by adapter, in the order the adapters first appear.
    // Entries without an address are dropped; the prefix length is the count of leading one
    // bits of the netmask.
    static std::vector<AdapterAddress> toAdapterAddresses(const ifaddrs *list);

    // The Info entries of the up adapters' IPv4 and IPv6 addresses; other families are skipped.
    static std::vector<Info> makeInfos(const std::vector<AdapterAddress> &addresses);

private:
    std::vector<Info> m_infos;
};

} // namespace common::network
