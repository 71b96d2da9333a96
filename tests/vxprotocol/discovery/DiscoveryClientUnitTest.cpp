// The parts of the discovery client that need no socket: when listening ends, which networks
// are queried, and the ids.
#include "vxprotocol/v2/DiscoveryClient.h"

#include "vxprotocol/v2/DiscoveryDeadline.h"
#include "vxprotocol/v2/DiscoveryIds.h"

#include "common/helpers/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

namespace vezedtest {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using vxprotocol::v2::DiscoveryClient;
using vxprotocol::v2::DiscoveryDeadline;

namespace {

// One datagram: when it arrives after the start, whether it is an accepted answer, and what the
// deadline is expected to make of it.
struct Arrival {
    // Time since the start at which the datagram arrives.
    microseconds at;
    // accept() is called only when this is set and the datagram was admitted.
    bool accepted;
    // The expected result of admit() at that time.
    bool admitted;
    // The expected getWait() in milliseconds after the datagram is handled.
    int waitAfter;
};

struct DeadlineCase {
    const char *title;
    // Time-out in milliseconds.
    unsigned long long timeout;
    // Whether the wait shrinks as the time since the start grows.
    bool shrink;
    std::vector<Arrival> arrivals;
};

constexpr bool ACCEPTED = true;
constexpr bool DROPPED = false;

milliseconds ms(long long count)
{
    return milliseconds(count);
}

} // namespace

TEST(DiscoveryDeadlineRules, WaitsAndLateDatagrams)
{
    // With shrinking, an answer at 500900 us leaves 1000-500=500, and one at 999999 us leaves
    // 1000-999=1. Without shrinking, an answer at 900 ms moves the deadline to 1400, so 1401 is
    // not admitted.
    const std::vector<DeadlineCase> cases = {
        {"shrinking: answers at 200, 600 and 900 ms of 1000 leave 800, 400, 100",
         1000,
         true,
         {{ms(200), ACCEPTED, true, 800}, {ms(600), ACCEPTED, true, 400}, {ms(900), ACCEPTED, true, 100}}},
        {"shrinking counts whole milliseconds from the start, not from the last answer",
         1000,
         true,
         {{microseconds(500900), ACCEPTED, true, 500}, {microseconds(999999), DROPPED, true, 1}}},
        {"shrinking: nothing left ends after this datagram", 1000, true, {{ms(1000), DROPPED, true, 0}}},
        {"shrinking: a datagram later than the time-out is not looked at", 1000, true, {{ms(1001), DROPPED, false, 0}}},
        {"without shrinking every wait is the whole time-out",
         500,
         false,
         {{ms(400), ACCEPTED, true, 500}, {ms(800), ACCEPTED, true, 500}, {ms(1200), ACCEPTED, true, 500}}},
        {"a dropped datagram does not move the deadline",
         500,
         false,
         {{ms(400), DROPPED, true, 500}, {ms(501), DROPPED, false, 0}}},
        {"exactly the time-out after the last answer is still in time",
         500,
         false,
         {{ms(400), ACCEPTED, true, 500}, {ms(900), ACCEPTED, true, 500}, {ms(1401), DROPPED, false, 0}}},
        {"shrinking: an accepted answer moves the deadline but not the wait",
         1000,
         true,
         {{ms(900), ACCEPTED, true, 100}, {ms(950), ACCEPTED, true, 50}}},
    };
    for (const DeadlineCase &c : cases) {
        SCOPED_TRACE(c.title);
        // A fixed start one hour past the clock's zero; every later time is passed in explicitly,
        // so no real time passes during the case.
        const auto start = DiscoveryDeadline::Clock::time_point() + std::chrono::hours(1);
        DiscoveryDeadline deadline(c.timeout, c.shrink, start);
        EXPECT_EQ(deadline.getWait(), static_cast<int>(c.timeout)) << "the first wait is the whole time-out";
        for (const Arrival &arrival : c.arrivals) {
            const auto now = start + arrival.at;
            ASSERT_EQ(deadline.admit(now), arrival.admitted) << "at " << arrival.at.count() << " us";
            // Only an admitted datagram can be accepted, as in the client's receive loop.
            if (arrival.admitted && arrival.accepted) {
                deadline.accept(now);
            }
            EXPECT_EQ(deadline.getWait(), arrival.waitAfter) << "at " << arrival.at.count() << " us";
        }
    }
}

TEST(DiscoveryDeadlineRules, ExtremeTimeouts)
{
    const auto start = DiscoveryDeadline::Clock::now();
    // A zero time-out gives a wait of 0 straight away.
    const DiscoveryDeadline none(0, true, start);
    EXPECT_EQ(none.getWait(), 0) << "no time at all: the discovery ends without listening";

    for (const bool shrink : {false, true}) {
        // A time-out of ULLONG_MAX ms is clamped to INT_MAX and still admits a datagram a year
        // after the start.
        DiscoveryDeadline forever(ULLONG_MAX, shrink, start);
        EXPECT_EQ(forever.getWait(), INT_MAX) << "a wait is an int of milliseconds";
        EXPECT_TRUE(forever.admit(start + std::chrono::hours(24 * 365)));
        EXPECT_EQ(forever.getWait(), INT_MAX);
    }
}

TEST(DiscoveryClientNetworks, EveryIpv4AddressWithABroadcastAddressInOrder)
{
    using Info = common::network::Interfaces::Info;
    // Builds an Info with only its IPv4 fields set.
    const auto ipv4 = [](const char *address, const char *mask, const char *broadcast) {
        Info info;
        info.adapterName = "eth0";
        info.ipv4AddressText = address;
        info.ipv4MaskText = mask;
        info.ipv4BroadcastText = broadcast;
        return info;
    };
    Info ipv6;
    ipv6.adapterName = "eth0";
    ipv6.ipv6AddressText = "fe80::1";
    ipv6.ipv6MaskText = "ffff:ffff:ffff:ffff::";
    // The IPv6-only entry is dropped; the others keep their input order.
    const std::vector<Info> infos = {ipv4("127.0.0.1", "255.0.0.0", "127.255.255.255"), ipv6,
                                     ipv4("10.1.2.3", "255.255.255.0", "10.1.2.255"),
                                     ipv4("192.168.10.37", "255.255.255.252", "192.168.10.39")};
    const std::vector<DiscoveryClient::InterfaceInfo> expected = {
        {"127.0.0.0", "127.255.255.255", "127.0.0.1", "255.0.0.0"},
        {"10.1.2.0", "10.1.2.255", "10.1.2.3", "255.255.255.0"},
        {"192.168.10.36", "192.168.10.39", "192.168.10.37", "255.255.255.252"},
    };
    EXPECT_EQ(DiscoveryClient::toInterfaceInfos(infos), expected);
    EXPECT_TRUE(DiscoveryClient::toInterfaceInfos({ipv6}).empty());
}

TEST(DiscoveryClientNetworks, ReadOnlyWhenAskedFor)
{
    // The arguments are query port, response port, time-out in ms and flags; without
    // DCF_PER_INTERFACE no interfaces are read.
    const DiscoveryClient limited("2005", "2006", 100, vxprotocol::v2::DCF_SHRINK_TIMEOUT);
    EXPECT_TRUE(limited.getInterfaces().empty()) << "queries go to 255.255.255.255";

    const DiscoveryClient perNetwork("2005", "2006", 100, vxprotocol::v2::DCF_PER_INTERFACE);
    // With the flag, the list equals this host's current interfaces run through the same
    // conversion.
    EXPECT_EQ(perNetwork.getInterfaces(), DiscoveryClient::toInterfaceInfos(common::network::Interfaces().getInfos()));
}

TEST(DiscoveryIds, QueryIdAndApplicationId)
{
    const std::string pid = std::to_string(common::helpers::getCurrentProcessId());
    EXPECT_EQ(vxprotocol::v2::makeQueryId("PANEL", "20001"), pid + "@PANEL:20001");
    // An empty host name still keeps the '@' and ':' separators.
    EXPECT_EQ(vxprotocol::v2::makeQueryId("", "2005"), pid + "@:2005");
    EXPECT_EQ(vxprotocol::v2::makeApplicationId("vezude-sim"),
              "vezude-sim." + common::helpers::getComputerName() + "." + pid);
}

} // namespace vezedtest
