/*
 * Lists the host's IPv4 and IPv6 addresses on adapters that are up, with masks and text forms.
 * refresh takes the system list from getifaddrs. toAdapterAddresses turns each IPv4 or IPv6 entry
 * into an AdapterAddress with a prefix length and regroups the entries by adapter. makeInfos
 * builds the Info records from these. The constructor runs refresh once, and getInfos returns the
 * result of the latest refresh.
 */
#include "common/network/Interfaces.h"

#include "common/Exceptions.h"
#include "common/helpers/SystemError.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace common::network {

namespace {

constexpr unsigned int IPV4_BITS = 32;
constexpr unsigned int IPV6_BITS = 128;

struct IfAddrsDeleter {
    void operator()(ifaddrs *list) const { ::freeifaddrs(list); }
};

// Leading one bits of a mask; a missing mask counts as a host address.
unsigned int prefixLengthOf(const sockaddr *netmask, int family)
{
    const unsigned int fullLength = family == AF_INET ? IPV4_BITS : IPV6_BITS;
    if (netmask == nullptr || netmask->sa_family != family) {
        return fullLength;
    }
    const unsigned char *bytes = nullptr;
    sockaddr_in ipv4{};
    sockaddr_in6 ipv6{};
    // Copied into a typed struct rather than cast, so the system's storage need not be aligned for
    // it.
    if (family == AF_INET) {
        std::memcpy(&ipv4, netmask, sizeof(ipv4));
        bytes = reinterpret_cast<const unsigned char *>(&ipv4.sin_addr);
    } else {
        std::memcpy(&ipv6, netmask, sizeof(ipv6));
        bytes = ipv6.sin6_addr.s6_addr;
    }
    unsigned int length = 0;
    for (unsigned int i = 0; i < fullLength / 8; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            if ((bytes[i] & (1u << bit)) == 0) {
                return length;
            }
            ++length;
        }
    }
    return length;
}

// `prefixLength` leading one bits over `size` bytes; a longer prefix gives all ones.
void fillMask(unsigned char *mask, std::size_t size, unsigned int prefixLength)
{
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t firstBit = i * 8;
        // Example: prefix 20 over 4 bytes gives 0xFF, 0xFF, then 0xFF << 4 cut to 0xF0, then 0x00.
        if (prefixLength >= firstBit + 8) {
            mask[i] = 0xFF;
        } else if (prefixLength <= firstBit) {
            mask[i] = 0x00;
        } else {
            mask[i] = static_cast<unsigned char>(0xFF << (8 - (prefixLength - firstBit)));
        }
    }
}

std::string ipv4Text(std::uint32_t address)
{
    in_addr binary{};
    binary.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &binary, text, sizeof(text)) == nullptr ? std::string() : std::string(text);
}

std::string ipv6Text(const std::array<std::uint8_t, 16> &address)
{
    in6_addr binary{};
    std::memcpy(binary.s6_addr, address.data(), address.size());
    char text[INET6_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET6, &binary, text, sizeof(text)) == nullptr ? std::string() : std::string(text);
}

// The system's text without the "[code] " in front; empty when it has none.
std::string errorTextOnly(int code)
{
    // An unknown code gives only "[N] ", so the text after "] " is empty.
    const std::string text = helpers::getSystemErrorStr(static_cast<std::uint32_t>(code));
    const auto close = text.find("] ");
    return close == std::string::npos ? std::string() : text.substr(close + 2);
}

} // namespace

Interfaces::Interfaces()
{
    refresh();
}

void Interfaces::refresh()
{
    // Cleared first, so a failed getifaddrs leaves no stale list behind.
    m_infos.clear();
    ifaddrs *rawList = nullptr;
    if (::getifaddrs(&rawList) != 0) {
        const int error = errno;
        const std::string text = errorTextOnly(error);
        COMMON_THROW(NetworkInterfacesException, "getifaddrs failed with error ", error,
                     text.empty() ? std::string() : ": " + text);
    }
    // The unique_ptr frees the system list even if building the infos throws.
    const std::unique_ptr<ifaddrs, IfAddrsDeleter> list(rawList);
    m_infos = makeInfos(toAdapterAddresses(list.get()));
}

const std::vector<Interfaces::Info> &Interfaces::getInfos() const
{
    return m_infos;
}

std::vector<Interfaces::AdapterAddress> Interfaces::toAdapterAddresses(const ifaddrs *list)
{
    // The system lists addresses by family; users expect them adapter by adapter.
    std::vector<std::string> adapterOrder;
    std::vector<AdapterAddress> addresses;
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Names are recorded even for entries without an IP address, so an adapter's rank is the
        // place where its name first appears in the list.
        const std::string name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        if (std::find(adapterOrder.begin(), adapterOrder.end(), name) == adapterOrder.end()) {
            adapterOrder.push_back(name);
        }
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        AdapterAddress address;
        address.adapterName = name;
        // if_nametoindex gives 0 when the name is unknown.
        address.adapterIndex = name.empty() ? 0 : ::if_nametoindex(name.c_str());
        address.up = (entry->ifa_flags & IFF_UP) != 0;
        // Copies only the size of the family's own struct into the storage.
        std::memcpy(&address.address, entry->ifa_addr, family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        address.prefixLength = prefixLengthOf(entry->ifa_netmask, family);
        addresses.push_back(std::move(address));
    }
    const auto rank = [&adapterOrder](const AdapterAddress &address) {
        return std::find(adapterOrder.begin(), adapterOrder.end(), address.adapterName) - adapterOrder.begin();
    };
    // stable_sort keeps each adapter's addresses in the order the system listed them.
    std::stable_sort(
        addresses.begin(), addresses.end(),
        [&rank](const AdapterAddress &left, const AdapterAddress &right) { return rank(left) < rank(right); });
    return addresses;
}

std::vector<Interfaces::Info> Interfaces::makeInfos(const std::vector<AdapterAddress> &addresses)
{
    std::vector<Info> infos;
    for (const AdapterAddress &address : addresses) {
        if (!address.up) {
            continue;
        }
        Info info;
        // An adapter with no name is shown by its index.
        info.adapterName = address.adapterName.empty() ? std::to_string(address.adapterIndex) : address.adapterName;
        if (address.address.ss_family == AF_INET) {
            sockaddr_in ipv4{};
            std::memcpy(&ipv4, &address.address, sizeof(ipv4));
            std::array<unsigned char, 4> maskBytes{};
            fillMask(maskBytes.data(), maskBytes.size(), address.prefixLength);
            info.ipv4Address = ipv4.sin_addr.s_addr;
            // The mask bytes are copied in memory order, so the mask matches the address, which is
            // also kept in network order.
            std::memcpy(&info.ipv4Mask, maskBytes.data(), maskBytes.size());
            info.ipv4Broadcast = info.ipv4Address | ~info.ipv4Mask;
            info.ipv4AddressText = ipv4Text(info.ipv4Address);
            info.ipv4MaskText = ipv4Text(info.ipv4Mask);
            info.ipv4BroadcastText = ipv4Text(info.ipv4Broadcast);
            // An address whose text form fails is dropped.
            if (!info.ipv4AddressText.empty()) {
                infos.push_back(std::move(info));
            }
        } else if (address.address.ss_family == AF_INET6) {
            sockaddr_in6 ipv6{};
            std::memcpy(&ipv6, &address.address, sizeof(ipv6));
            std::memcpy(info.ipv6Address.data(), ipv6.sin6_addr.s6_addr, info.ipv6Address.size());
            fillMask(info.ipv6Mask.data(), info.ipv6Mask.size(), address.prefixLength);
            info.ipv6ScopeId = ipv6.sin6_scope_id;
            info.ipv6AddressText = ipv6Text(info.ipv6Address);
            info.ipv6MaskText = ipv6Text(info.ipv6Mask);
            if (!info.ipv6AddressText.empty()) {
                infos.push_back(std::move(info));
            }
        }
    }
    return infos;
}

} // namespace common::network
