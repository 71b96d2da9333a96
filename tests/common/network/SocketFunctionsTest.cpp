/*
 * Exercises the free socket helpers and the network-address helpers, mostly through tables of
 * cases. Each case runs under SCOPED_TRACE, so a failure names its input. The anonymous helpers
 * build sockaddr_storage values from numeric text, which lets IPv4, IPv6 and AF_UNIX addresses
 * share one table and reach getAddressAndPort as a plain sockaddr. Tests that need live
 * descriptors use loopback datagram sockets from the test support, and they compare error texts
 * read in the C locale. The use-reference test checks counts relative to the value found on entry,
 * since other holders may already keep references.
 */
#include "common/network/SocketFunctions.h"

#include "common/Exceptions.h"
#include "common/network/NetworkAddress.h"

#include "NetworkTestSupport.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace vezedtest {

namespace network = common::network;

namespace {

// Builds an IPv4 address in a zeroed sockaddr_storage, with the port in network byte order. The
// text must be a valid dotted quad, because the inet_pton result is not checked.
sockaddr_storage ipv4Address(const char *text, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // For example, 4001 is 0x0FA1, which is stored as the bytes 0F A1.
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, text, &address.sin_addr);
    sockaddr_storage storage{};
    // Only the sockaddr_in part is copied; the rest of the storage stays zero from its
    // initializer.
    std::memcpy(&storage, &address, sizeof(address));
    return storage;
}

// Works like ipv4Address but for IPv6; the flow info and scope id stay zero from the value
// initializer.
sockaddr_storage ipv6Address(const char *text, std::uint16_t port)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    ::inet_pton(AF_INET6, text, &address.sin6_addr);
    sockaddr_storage storage{};
    std::memcpy(&storage, &address, sizeof(address));
    return storage;
}

// Views the storage as the generic sockaddr that getAddressAndPort takes; its family field decides
// how the rest is read.
const sockaddr &asSockaddr(const sockaddr_storage &storage)
{
    return reinterpret_cast<const sockaddr &>(storage);
}

} // namespace

TEST(SocketFunctions, AddressFamilyOfNumericAddressesOnly)
{
    struct FamilyCase {
        const char *text;
        int family;
    };
    // Only numeric literals count. Names such as localhost give 0 rather than being resolved, and
    // so do the empty string, a fifth dotted part and a second "::". An IPv4-mapped address is
    // still IPv6 text.
    const std::vector<FamilyCase> cases = {
        {"127.0.0.1", AF_INET},
        {"255.255.255.255", AF_INET},
        {"fe80::1", AF_INET6},
        {"::", AF_INET6},
        {"::ffff:10.0.0.1", AF_INET6},
        {"localhost", 0},
        {"example.com", 0},
        {"", 0},
        {"1.2.3.4.5", 0},
        {"fe80::1::2", 0},
    };
    for (const FamilyCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(network::getAddressFamily(c.text), c.family);
    }
}

TEST(SocketFunctions, AnyAddressByIpVersion)
{
    EXPECT_EQ(network::getAnyAddress(network::IPVERSION_V4), "0.0.0.0");
    EXPECT_EQ(network::getAnyAddress(network::IPVERSION_V6), "::");
    // Values that name neither version give an empty string rather than throwing.
    EXPECT_EQ(network::getAnyAddress(static_cast<network::IpVersion>(0)), "");
    EXPECT_EQ(network::getAnyAddress(static_cast<network::IpVersion>(3)), "");
}

TEST(SocketFunctions, AddressAndPortOfEachFamily)
{
    sockaddr_storage local{};
    // A family other than IPv4 or IPv6 yields an empty address and port 0.
    local.ss_family = AF_UNIX;
    struct AddressCase {
        sockaddr_storage address;
        network::SocketInfo expected;
    };
    // Port 65535 checks that the top of the 16-bit range survives the byte-order conversion. The
    // mapped address comes back in its mixed form.
    const std::vector<AddressCase> cases = {
        {ipv4Address("192.168.1.20", 4001), {"192.168.1.20", 4001}},
        {ipv4Address("0.0.0.0", 65535), {"0.0.0.0", 65535}},
        {ipv6Address("fe80::1:2", 5), {"fe80::1:2", 5}},
        {ipv6Address("::ffff:10.0.0.1", 2005), {"::ffff:10.0.0.1", 2005}},
        {local, {"", 0}},
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.expected.first);
        EXPECT_EQ(network::getAddressAndPort(asSockaddr(c.address)), c.expected);
    }
}

TEST(SocketFunctions, LocalAndPeerInfoOfASocket)
{
    // The expected strerror texts below are English, so the locale is set to C first.
    std::setlocale(LC_ALL, "C");
    const TestFd bound = boundLoopbackSocket(SOCK_DGRAM);
    EXPECT_EQ(network::getSocketInfo(bound.get()), network::SocketInfo("127.0.0.1", localPortOf(bound.get())));
    // An unconnected datagram socket has no peer, so getPeerInfo throws with errno 107 (ENOTCONN
    // on Linux), formatted as "[errno] text".
    EXPECT_EQ(thrownText<network::SocketInfoException>([&] { network::getPeerInfo(bound.get()); }),
              "[107] Transport endpoint is not connected");
    EXPECT_EQ(thrownText<network::SocketInfoException>([&] { network::getSocketInfo(-1); }), "[9] Bad file descriptor");

    const TestFd peer = boundLoopbackSocket(SOCK_DGRAM);
    const sockaddr_in peerAddress = loopbackAddress(localPortOf(peer.get()));
    // Connecting a datagram socket only records the default peer, with no handshake, so
    // getPeerInfo then names the peer's port.
    ASSERT_EQ(::connect(bound.get(), reinterpret_cast<const sockaddr *>(&peerAddress), sizeof(peerAddress)), 0);
    EXPECT_EQ(network::getPeerInfo(bound.get()), network::SocketInfo("127.0.0.1", localPortOf(peer.get())));
}

TEST(SocketFunctions, UseReferencesAreCountedAndNeverGoNegative)
{
    const int before = network::getWinsockUseRefCount();
    {
        const network::SocketInitializer first;
        const network::SocketInitializer second;
        EXPECT_EQ(network::getWinsockUseRefCount(), before + 2);
        // The free functions take their own reference and give it back.
        network::getAddressFamily("10.0.0.1");
        EXPECT_EQ(network::getWinsockUseRefCount(), before + 2);
    }
    // Leaving the scope drops the references held by both initializers.
    EXPECT_EQ(network::getWinsockUseRefCount(), before);
    // Releasing at zero must leave the count at zero. This runs only when nothing else holds a
    // reference, so the release cannot take away someone else's.
    if (before == 0) {
        network::winsockReleaseUseRef();
        EXPECT_EQ(network::getWinsockUseRefCount(), 0);
    }
}

TEST(SocketFunctions, ApplicableAddressIsTheFirstOfAUsableFamily)
{
    // The chain runs local (AF_UNIX), then ipv6, then ipv4, and the AF_UNIX head is skipped. With
    // the flag false the first IPv4 or IPv6 entry wins; with it true the IPv6 entry is passed over
    // as well.
    sockaddr_storage storage{};
    addrinfo ipv4{};
    ipv4.ai_family = AF_INET;
    ipv4.ai_addr = reinterpret_cast<sockaddr *>(&storage);
    addrinfo ipv6{};
    ipv6.ai_family = AF_INET6;
    ipv6.ai_next = &ipv4;
    addrinfo local{};
    local.ai_family = AF_UNIX;
    local.ai_next = &ipv6;
    addrinfo onlyUnix{};
    onlyUnix.ai_family = AF_UNIX;

    EXPECT_EQ(network::findApplicableAddress(&local, false), &ipv6);
    EXPECT_EQ(network::findApplicableAddress(&local, true), &ipv4);
    EXPECT_EQ(network::findApplicableAddress(&ipv6, true), &ipv4);
    // A host that resolves only to other families has nothing to offer.
    EXPECT_EQ(network::findApplicableAddress(&onlyUnix, false), nullptr);
    // An empty list gives null as well.
    EXPECT_EQ(network::findApplicableAddress(nullptr, false), nullptr);
}

TEST(SocketFunctions, WaitForSocketReportsReadinessTimeOutAndFailure)
{
    const TestFd receiver = boundLoopbackSocket(SOCK_DGRAM);
    bool inSet = true;
    // A zero time-out polls without waiting. Nothing is queued to read, so the result is 0 with
    // inSet false, while the empty send buffer makes the socket writable at once.
    EXPECT_EQ(network::waitForSocket(receiver.get(), network::SOCKETWAIT_READ, 0, inSet), 0);
    EXPECT_FALSE(inSet);
    EXPECT_EQ(network::waitForSocket(receiver.get(), network::SOCKETWAIT_WRITE, 0, inSet), 1);
    EXPECT_TRUE(inSet);

    const sockaddr_in address = loopbackAddress(localPortOf(receiver.get()));
    // The socket sends a datagram to its own bound port, so it becomes readable.
    ASSERT_EQ(::sendto(receiver.get(), "x", 1, 0, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 1);
    EXPECT_EQ(network::waitForSocket(receiver.get(), network::SOCKETWAIT_READ, 500, inSet), 1);
    EXPECT_TRUE(inSet);

    struct FailureCase {
        int fd;
        int timeout;
        int error;
    };
    // A negative time-out fails with EINVAL, while -1 and a descriptor that is not open fail with
    // EBADF. Each case returns -1 and clears inSet.
    for (const FailureCase &c :
         {FailureCase{receiver.get(), -1, EINVAL}, FailureCase{-1, 0, EBADF}, FailureCase{1000000, 0, EBADF}}) {
        SCOPED_TRACE(c.fd);
        // errno is cleared first so that a value left by an earlier call cannot pass the check.
        errno = 0;
        EXPECT_EQ(network::waitForSocket(c.fd, network::SOCKETWAIT_READ, c.timeout, inSet), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(inSet);
    }
}

TEST(NetworkAddress, AddressAndMaskGiveTheNetwork)
{
    struct NetworkCase {
        const char *address;
        const char *mask;
        const char *network;
    };
    const std::vector<NetworkCase> cases = {
        {"192.168.10.37", "255.255.255.0", "192.168.10.0"},
        {"10.1.2.3", "255.255.240.0", "10.1.0.0"},
        {"10.1.2.3", "0.0.0.0", "0.0.0.0"},
        {"172.16.5.4", "255.255.255.255", "172.16.5.4"},
        {"fe80::1234:5678", "ffff:ffff:ffff:ffff::", "fe80::"},
        {"2001:db8:1:2::5", "ffff:ffff::", "2001:db8::"},
    };
    for (const NetworkCase &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(network::getNetworkAddress(c.address, c.mask), c.network);
    }
}

TEST(NetworkAddress, RejectsMixedFamiliesNamesAndShortForms)
{
    struct RejectCase {
        const char *address;
        const char *mask;
        const char *expected;
    };
    // The messages print each input with its family: 2 and 10 are AF_INET and AF_INET6 on Linux,
    // and 0 means text of neither family. The short forms pass the family check but fail the
    // conversion to binary.
    const std::vector<RejectCase> cases = {
        {"192.168.1.1", "ffff::", "passed addresses belongs to different families. 192.168.1.1: 2, ffff::: 10"},
        {"fe80::1", "255.255.0.0", "passed addresses belongs to different families. fe80::1: 10, 255.255.0.0: 2"},
        {"10.0.0.1", "mask", "passed addresses belongs to different families. 10.0.0.1: 2, mask: 0"},
        {"host", "mask", "passed addresses belongs to neither IPv4 nor IPv6 families. host: 0, mask: 0"},
        {"127.1", "255.0.0.0", "can not convert 127.1 to binary format"},
        {"10.0.0.1", "255.1", "can not convert 255.1 to binary format"},
    };
    for (const RejectCase &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(thrownText<network::SocketInfoException>([&] { network::getNetworkAddress(c.address, c.mask); }),
                  c.expected);
    }
}

TEST(NetworkAddress, MacIsSixZeroBytes)
{
    const std::vector<std::uint8_t> zeros(6, 0);
    // A descriptor of -1 still yields six zero bytes.
    EXPECT_EQ(network::getMac(-1), zeros);
    // The out-parameter form resizes the vector to exactly six zeros, whether it starts empty or
    // longer and filled with 0xFF.
    for (std::vector<std::uint8_t> mac : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(10, 0xFF)}) {
        network::getMac(mac, 3);
        EXPECT_EQ(mac, zeros);
    }
}

} // namespace vezedtest
