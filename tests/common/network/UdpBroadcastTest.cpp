// Broadcast and multicast traffic. Built as a program of its own that only the run-in-netns
// wrapper starts: these datagrams must never reach a real network.
#include "common/network/UdpClient.h"

#include "common/Exceptions.h"
#include "common/network/Interfaces.h"
#include "common/network/NetworkAddress.h"

#include "NetworkTestSupport.h"

#include "NetnsGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <fstream>
#include <sstream>
#include <string>

namespace vezedtest {

using common::network::THIS_NETWORK_BROADCAST_ADDRESS;
using common::network::UdpClient;
using common::network::UdpClientSocketFlags;
using common::network::USF_BIND_ANY;
using common::network::USF_BROADCAST;
using common::network::USF_MULTICAST;
using common::network::USF_REUSE_ADDRESS;

namespace {

// Every receive here expects a datagram on loopback; only a failing test waits this long.
constexpr int TIMEOUT = 10'000;
// What the discovery client uses for its receiving socket.
constexpr UdpClientSocketFlags DISCOVERY_FLAGS = USF_REUSE_ADDRESS | USF_BROADCAST | USF_BIND_ANY;

// Reads the whole file into a string; the tests use it on the kernel's multicast membership tables
// under /proc.
std::string fileText(const char *path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the text of one datagram of at most 256 bytes, waiting up to the client's default
// time-out.
std::string receiveText(UdpClient &client)
{
    std::array<char, 256> buffer{};
    const int count = client.receiveData(buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data(), static_cast<std::size_t>(count));
}

class UdpBroadcast : public testing::Test {
protected:
    // Each test sets the C locale, since expected error texts are compared in English. It stops
    // unless loopback is the only interface up.
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C");
        ASSERT_TRUE(onlyLoopbackUp());
    }
};

} // namespace

TEST_F(UdpBroadcast, QueryAndAnswerTravelAsLimitedBroadcasts)
{
    // The arguments are address, remote port, time-out, flags and local port. The server listens
    // on 2005 and sends to 2006, the client does the reverse, and sendOnly has no local port.
    UdpClient server(THIS_NETWORK_BROADCAST_ADDRESS, "2006", TIMEOUT, DISCOVERY_FLAGS, "2005");
    UdpClient client(THIS_NETWORK_BROADCAST_ADDRESS, "2005", TIMEOUT, DISCOVERY_FLAGS, "2006");
    UdpClient sendOnly(THIS_NETWORK_BROADCAST_ADDRESS, "2005", TIMEOUT, USF_BROADCAST, "");
    // USF_BIND_ANY binds the wildcard address on the given local port.
    EXPECT_EQ(client.getBoundSocketInfo(), common::network::SocketInfo("0.0.0.0", 2006));

    EXPECT_EQ(client.sendData("query", 5), 5);
    common::network::SocketInfo sender;
    std::array<char, 64> buffer{};
    ASSERT_EQ(server.receiveOrPeek(buffer.data(), 64, TIMEOUT, false, &sender), 5);
    EXPECT_EQ(std::string(buffer.data(), 5), "query");
    // The query comes from the client's bound port, 2006.
    EXPECT_EQ(sender.second, 2006);

    EXPECT_EQ(server.sendData("answer", 6), 6);
    EXPECT_EQ(receiveText(client), "answer");

    EXPECT_EQ(sendOnly.sendData("second", 6), 6);
    EXPECT_NE(sendOnly.getBoundSocketInfo().second, 0); // bound by the system at the first send
    EXPECT_EQ(receiveText(server), "second");
}

TEST_F(UdpBroadcast, ReuseAddressLetsEveryReceiverOnThePortHearIt)
{
    // USF_REUSE_ADDRESS lets both clients bind port 2011, and each gets its own copy of the
    // broadcast.
    UdpClient first(THIS_NETWORK_BROADCAST_ADDRESS, "2010", TIMEOUT, DISCOVERY_FLAGS, "2011");
    UdpClient second(THIS_NETWORK_BROADCAST_ADDRESS, "2010", TIMEOUT, DISCOVERY_FLAGS, "2011");
    UdpClient sender(THIS_NETWORK_BROADCAST_ADDRESS, "2011", TIMEOUT, USF_BROADCAST, "");
    EXPECT_EQ(sender.sendData("both", 4), 4);
    EXPECT_EQ(receiveText(first), "both");
    EXPECT_EQ(receiveText(second), "both");
}

TEST_F(UdpBroadcast, InterfaceBroadcastAddressReachesTheLocalNetwork)
{
    const common::network::Interfaces interfaces;
    std::string broadcast;
    for (const auto &info : interfaces.getInfos()) {
        // Takes the loopback interface's broadcast address from the interface list; a later
        // matching entry replaces an earlier one.
        if (info.adapterName == "lo" && !info.ipv4BroadcastText.empty()) {
            broadcast = info.ipv4BroadcastText;
        }
    }
    ASSERT_EQ(broadcast, "127.255.255.255");
    EXPECT_EQ(common::network::getNetworkAddress("127.0.0.1", "255.0.0.0"), "127.0.0.0");

    UdpClient receiver(broadcast, "2012", TIMEOUT, DISCOVERY_FLAGS, "2013");
    UdpClient sender(broadcast, "2013", TIMEOUT, USF_BROADCAST, "");
    EXPECT_EQ(sender.sendData("net", 3), 3);
    common::network::SocketInfo from;
    std::array<char, 16> buffer{};
    ASSERT_EQ(receiver.receiveOrPeek(buffer.data(), 16, TIMEOUT, false, &from), 3);
    // The datagram's source is the sender's loopback address.
    EXPECT_EQ(from.first, "127.0.0.1");
}

TEST_F(UdpBroadcast, WithoutTheBroadcastBitTheSystemRefusesToBroadcast)
{
    // USF_BROADCAST is missing, so sendto to the broadcast address fails with EACCES, which is 13
    // on Linux.
    UdpClient client(THIS_NETWORK_BROADCAST_ADDRESS, "2014", TIMEOUT, USF_REUSE_ADDRESS, "");
    EXPECT_EQ(thrownText<common::SendException>([&] { client.sendData("no", 2); }),
              client.getDescription() + " UDP socket sendto function failed, error: [13] Permission denied");
}

TEST_F(UdpBroadcast, MulticastClientJoinsItsGroupForItsLifetime)
{
    struct GroupCase {
        const char *group;
        const char *port;
        const char *anyAddress;
        const char *membershipFile;
        const char *membershipEntry;
    };
    // /proc/net/igmp shows IPv4 groups as hex with the bytes reversed, and /proc/net/igmp6 shows
    // the IPv6 group as 32 hex digits.
    const std::vector<GroupCase> cases = {
        {"239.255.0.1", "2015", "0.0.0.0", "/proc/net/igmp", "0100FFEF"},
        {"ff15::1", "2016", "::", "/proc/net/igmp6", "ff150000000000000000000000000001"},
    };
    for (const GroupCase &c : cases) {
        SCOPED_TRACE(c.group);
        {
            const UdpClient client(c.group, c.port, TIMEOUT, USF_MULTICAST | USF_REUSE_ADDRESS, "");
            // With no local port given, the inbound port is the group port.
            EXPECT_EQ(client.getDescription(), std::string("UDP@") + c.group + ":O" + c.port + "/I" + c.port);
            EXPECT_NE(fileText(c.membershipFile).find(c.membershipEntry), std::string::npos);
        }
        // After destruction the entry is gone, so the client leaves its group when it is
        // destroyed.
        EXPECT_EQ(fileText(c.membershipFile).find(c.membershipEntry), std::string::npos);
    }
}

TEST_F(UdpBroadcast, MulticastDatagramComesBackToTheGroupMember)
{
    // The client receives its own datagram through multicast loopback, bound to the wildcard
    // address on the group port.
    UdpClient client("239.255.0.2", "2017", TIMEOUT, USF_MULTICAST | USF_REUSE_ADDRESS, "");
    EXPECT_EQ(client.getBoundSocketInfo(), common::network::SocketInfo("0.0.0.0", 2017));
    EXPECT_EQ(client.sendData("group", 5), 5);
    EXPECT_EQ(receiveText(client), "group");
}

TEST_F(UdpBroadcast, JoiningAnAddressThatIsNoGroupFails)
{
    const long descriptors = openDescriptorCount();
    EXPECT_EQ(thrownText<common::ConnectionException>(
                  [] { const UdpClient client("127.0.0.1", "2018", TIMEOUT, USF_MULTICAST, ""); }),
              "Unable to join to multicast group [22] Invalid argument");
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

} // namespace vezedtest
