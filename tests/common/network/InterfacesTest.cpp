/*
 * Tests how Interfaces turns adapter addresses into Info entries and how it reads a system-style
 * ifaddrs chain. Helpers build sockaddr_storage values from address text, fill AdapterAddress
 * entries, and link an ifaddrs chain whose storage outlives the calls. makeInfos is fed hand-made
 * entries to check masks, broadcasts, scope ids and which entries are dropped. toAdapterAddresses
 * is fed a built chain, and its output is then passed through makeInfos. The last test reads the
 * live machine and expects its loopback address.
 */
#include "common/network/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace vezedtest {

using common::network::Interfaces;

namespace {

// Fills a sockaddr_in, then copies it into zeroed sockaddr_storage, the form that
// AdapterAddress::address and the chain's entries take here.
sockaddr_storage ipv4(const char *text)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, text, &address.sin_addr);
    sockaddr_storage storage{};
    std::memcpy(&storage, &address, sizeof(address));
    return storage;
}

// The scope id defaults to 0, the value every global-address case below expects back.
sockaddr_storage ipv6(const char *text, std::uint32_t scopeId = 0)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_scope_id = scopeId;
    ::inet_pton(AF_INET6, text, &address.sin6_addr);
    sockaddr_storage storage{};
    std::memcpy(&storage, &address, sizeof(address));
    return storage;
}

// The index defaults to 1. Only the nameless case passes another index, 7, to see it reported as
// the adapter name.
Interfaces::AdapterAddress adapterAddress(const char *name, bool up, const sockaddr_storage &address,
                                          unsigned int prefixLength, unsigned int index = 1)
{
    Interfaces::AdapterAddress entry;
    entry.adapterName = name;
    entry.adapterIndex = index;
    entry.up = up;
    entry.address = address;
    entry.prefixLength = prefixLength;
    return entry;
}

// Returns s_addr in network byte order, the form the Info fields ipv4Address, ipv4Mask and
// ipv4Broadcast are compared in.
std::uint32_t binary(const char *text)
{
    in_addr address{};
    ::inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

// A chain of system-style entries whose addresses live as long as the builder.
class IfAddrsChain {
public:
    // ifa_name is a non-const char pointer in ifaddrs, hence the cast. Addresses are copied into
    // m_addresses so the entry points at storage owned by the builder. The previous entry is then
    // linked to the new one, and the new entry's ifa_next stays null from value-initialisation,
    // which ends the chain.
    void add(const char *name, unsigned int flags, const sockaddr_storage *address, const sockaddr_storage *netmask)
    {
        ifaddrs entry{};
        entry.ifa_name = const_cast<char *>(name);
        entry.ifa_flags = flags;
        entry.ifa_addr = address == nullptr ? nullptr : keep(*address);
        entry.ifa_netmask = netmask == nullptr ? nullptr : keep(*netmask);
        m_entries.push_back(entry);
        if (m_entries.size() > 1) {
            m_entries[m_entries.size() - 2].ifa_next = &m_entries.back();
        }
    }

    // An empty builder yields null, the same input the last check of the chain test passes
    // directly.
    const ifaddrs *head() const { return m_entries.empty() ? nullptr : &m_entries.front(); }

private:
    sockaddr *keep(const sockaddr_storage &address)
    {
        m_addresses.push_back(address);
        return reinterpret_cast<sockaddr *>(&m_addresses.back());
    }

    // Deques, because push_back never moves existing elements, so ifa_next and address pointers
    // taken by earlier adds stay valid.
    std::deque<ifaddrs> m_entries;
    std::deque<sockaddr_storage> m_addresses;
};

} // namespace

TEST(InterfacesInfo, Ipv4EntryCarriesMaskAndBroadcastFromThePrefixLength)
{
    struct Ipv4Case {
        const char *address;
        unsigned int prefixLength;
        const char *mask;
        const char *broadcast;
    };
    const std::vector<Ipv4Case> cases = {
        {"10.1.2.3", 24, "255.255.255.0", "10.1.2.255"},     {"192.168.37.200", 20, "255.255.240.0", "192.168.47.255"},
        {"172.16.5.4", 9, "255.128.0.0", "172.127.255.255"}, {"10.0.0.7", 32, "255.255.255.255", "10.0.0.7"},
        {"10.0.0.7", 40, "255.255.255.255", "10.0.0.7"},     {"10.0.0.7", 0, "0.0.0.0", "255.255.255.255"},
    };
    for (const Ipv4Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + "/" + std::to_string(c.prefixLength));
        const auto infos = Interfaces::makeInfos({adapterAddress("eth0", true, ipv4(c.address), c.prefixLength)});
        ASSERT_EQ(infos.size(), 1u);
        const Interfaces::Info &info = infos.front();
        EXPECT_EQ(info.adapterName, "eth0");
        EXPECT_EQ(info.ipv4AddressText, c.address);
        EXPECT_EQ(info.ipv4Address, binary(c.address));
        EXPECT_EQ(info.ipv4MaskText, c.mask);
        EXPECT_EQ(info.ipv4Mask, binary(c.mask));
        EXPECT_EQ(info.ipv4BroadcastText, c.broadcast);
        EXPECT_EQ(info.ipv4Broadcast, binary(c.broadcast));
        EXPECT_EQ(info.ipv6AddressText, "");
        EXPECT_EQ(info.ipv6MaskText, "");
        EXPECT_EQ(info.ipv6Address, (std::array<std::uint8_t, 16>{}));
        EXPECT_EQ(info.ipv6Mask, (std::array<std::uint8_t, 16>{}));
        EXPECT_EQ(info.ipv6ScopeId, 0u);
    }
}

TEST(InterfacesInfo, Ipv6EntryCarriesMaskAndScopeId)
{
    struct Ipv6Case {
        const char *address;
        std::uint32_t scopeId;
        unsigned int prefixLength;
        const char *mask;
    };
    // Prefix 56 gives seven 0xff bytes then 0x00, written ff00 in the fourth group. Prefix 200 is
    // treated like 128, and prefix 0 prints as "::".
    const std::vector<Ipv6Case> cases = {
        {"fe80::fc:ff:fe00:1", 3, 64, "ffff:ffff:ffff:ffff::"},
        {"fd00::2", 0, 56, "ffff:ffff:ffff:ff00::"},
        {"2001:db8::1", 0, 127, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
        {"::1", 0, 128, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {"::1", 0, 200, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {"2001:db8::1", 0, 0, "::"},
    };
    for (const Ipv6Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + "/" + std::to_string(c.prefixLength));
        const auto infos =
            Interfaces::makeInfos({adapterAddress("eth0", true, ipv6(c.address, c.scopeId), c.prefixLength)});
        ASSERT_EQ(infos.size(), 1u);
        const Interfaces::Info &info = infos.front();
        EXPECT_EQ(info.ipv6AddressText, c.address);
        EXPECT_EQ(info.ipv6MaskText, c.mask);
        in6_addr mask{};
        ::inet_pton(AF_INET6, c.mask, &mask);
        EXPECT_EQ(std::memcmp(info.ipv6Mask.data(), mask.s6_addr, 16), 0);
        EXPECT_EQ(info.ipv6ScopeId, c.scopeId);
        EXPECT_EQ(info.ipv4AddressText, "");
        EXPECT_EQ(info.ipv4BroadcastText, "");
        // The OR is zero only when all three IPv4 fields are zero.
        EXPECT_EQ(info.ipv4Address | info.ipv4Mask | info.ipv4Broadcast, 0u);
    }
}

TEST(InterfacesInfo, OnlyUpAdaptersAndOnlyIpAddressesContribute)
{
    sockaddr_storage unixAddress{};
    unixAddress.ss_family = AF_UNIX;
    // Six entries become three infos. Both down0 entries are dropped for being down, and the
    // AF_UNIX entry for not being IP. The two eth0 IPv4 addresses stay as separate infos, in input
    // order.
    const std::vector<Interfaces::AdapterAddress> addresses = {
        adapterAddress("down0", false, ipv4("10.9.9.9"), 8),    adapterAddress("eth0", true, ipv4("192.168.1.10"), 24),
        adapterAddress("eth0", true, ipv4("192.168.2.10"), 24), adapterAddress("eth0", true, unixAddress, 0),
        adapterAddress("", true, ipv6("fd00::5"), 64, 7),       adapterAddress("down0", false, ipv6("fd00::9"), 64),
    };
    const auto infos = Interfaces::makeInfos(addresses);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].adapterName, "eth0");
    EXPECT_EQ(infos[0].ipv4AddressText, "192.168.1.10");
    EXPECT_EQ(infos[1].adapterName, "eth0");
    EXPECT_EQ(infos[1].ipv4AddressText, "192.168.2.10");
    // Without a name the adapter's index stands in.
    EXPECT_EQ(infos[2].adapterName, "7");
    EXPECT_EQ(infos[2].ipv6AddressText, "fd00::5");
}

TEST(InterfacesInfo, SystemListIsReadAdapterByAdapterWithPrefixLengthsFromTheNetmasks)
{
    const sockaddr_storage packet = [] {
        sockaddr_storage storage{};
        storage.ss_family = AF_PACKET;
        return storage;
    }();
    const sockaddr_storage eth0v4 = ipv4("192.168.37.200");
    const sockaddr_storage eth0v4Mask = ipv4("255.255.240.0");
    const sockaddr_storage eth0v6 = ipv6("fe80::1", 2);
    const sockaddr_storage eth0v6Mask = ipv6("ffff:ffff:ffff:ffff::");
    const sockaddr_storage loV4 = ipv4("127.0.0.1");
    const sockaddr_storage loMask = ipv4("255.0.0.0");
    const sockaddr_storage tunV4 = ipv4("10.8.0.1");
    // The system's order: link entries first, then one family after the other.
    IfAddrsChain chain;
    // Link-layer AF_PACKET entries, and wg0 with no address at all, give no AdapterAddress. tun0
    // lacks IFF_UP and a netmask but is still listed.
    chain.add("eth0", IFF_UP | IFF_BROADCAST, &packet, nullptr);
    chain.add("lo", IFF_UP | IFF_LOOPBACK, &packet, nullptr);
    chain.add("wg0", IFF_UP, nullptr, nullptr);
    chain.add("lo", IFF_UP | IFF_LOOPBACK, &loV4, &loMask);
    chain.add("eth0", IFF_UP | IFF_BROADCAST, &eth0v4, &eth0v4Mask);
    chain.add("tun0", 0, &tunV4, nullptr);
    chain.add("eth0", IFF_UP | IFF_BROADCAST, &eth0v6, &eth0v6Mask);

    const auto addresses = Interfaces::toAdapterAddresses(chain.head());
    struct Expected {
        const char *name;
        int family;
        bool up;
        unsigned int prefixLength;
    };
    const std::vector<Expected> expected = {
        {"eth0", AF_INET, true, 20},
        {"eth0", AF_INET6, true, 64},
        {"lo", AF_INET, true, 8},
        {"tun0", AF_INET, false, 32}, // no netmask: a host address
    };
    ASSERT_EQ(addresses.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(addresses[i].adapterName, expected[i].name);
        EXPECT_EQ(addresses[i].address.ss_family, expected[i].family);
        EXPECT_EQ(addresses[i].up, expected[i].up);
        EXPECT_EQ(addresses[i].prefixLength, expected[i].prefixLength);
    }
    // Four addresses but three infos, since makeInfos drops tun0 because it is down.
    const auto infos = Interfaces::makeInfos(addresses);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].ipv4BroadcastText, "192.168.47.255");
    // The scope id 2 set on the IPv6 chain entry reaches the info.
    EXPECT_EQ(infos[1].ipv6ScopeId, 2u);
    EXPECT_EQ(infos[2].ipv4BroadcastText, "127.255.255.255");
    EXPECT_TRUE(Interfaces::toAdapterAddresses(nullptr).empty());
}

TEST(Interfaces, ListsTheLoopbackAddressOfThisMachine)
{
    const Interfaces interfaces;
    bool loopbackSeen = false;
    for (const Interfaces::Info &info : interfaces.getInfos()) {
        SCOPED_TRACE(info.adapterName);
        // Real adapters always have a name here, so the index fallback should not show.
        EXPECT_FALSE(info.adapterName.empty());
        // Exactly one family per entry.
        EXPECT_NE(info.ipv4AddressText.empty(), info.ipv6AddressText.empty());
        if (info.ipv4AddressText == "127.0.0.1") {
            loopbackSeen = true;
            EXPECT_EQ(info.adapterName, "lo");
            EXPECT_EQ(info.ipv4MaskText, "255.0.0.0");
            EXPECT_EQ(info.ipv4BroadcastText, "127.255.255.255");
        }
    }
    EXPECT_TRUE(loopbackSeen);
}

} // namespace vezedtest
