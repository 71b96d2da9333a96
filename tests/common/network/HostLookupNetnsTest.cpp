// Host-name lookups against a name server that never answers: a name costs the caller its
// time-out or a stop, never the resolver's own retries, and a numeric address never reaches a
// name server at all. Binds over /etc/resolv.conf, so only run through run-in-netns and
// run-in-mountns together.
#include "NetworkTestSupport.h"
#include "SilentNameServer.h"

#include "common/Exceptions.h"
#include "common/StoppedException.h"
#include "common/network/HostLookup.h"
#include "common/network/TcpClient.h"
#include "common/network/UdpClient.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using common::network::HostLookupResult;
using common::network::lookUpHost;
using common::network::unfinishedHostLookups;
using vezedtest::millisecondsSince;
using vezedtest::thrownText;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *SILENT_NAME = "plant.invalid";

class HostLookupNetns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.isValid()) << m_server.error(); }
    // Every test starts without lookups left behind by the one before, and leaves none.
    void TearDown() override { EXPECT_TRUE(noLookupLeftWithin(20s)); }

    static bool noLookupLeftWithin(std::chrono::milliseconds limit)
    {
        const Clock::time_point end = Clock::now() + limit;
        while (unfinishedHostLookups() != 0 && Clock::now() < end) {
            std::this_thread::sleep_for(20ms);
        }
        return unfinishedHostLookups() == 0;
    }

    vezedtest::SilentNameServer m_server;
};

TEST_F(HostLookupNetns, ANameWhoseServerNeverAnswersFailsWithinTheTimeOut)
{
    struct ClientCase {
        const char *name;
        std::function<void()> open;
    };
    const ClientCase cases[] = {
        {"tcp", [] { const common::network::TcpClient client(SILENT_NAME, "3001", 600); }},
        {"tcp, with a stop flag never raised",
         [] {
             const common::StopFlag stop{false};
             const common::network::TcpClient client(SILENT_NAME, "3001", 600, &stop);
         }},
        {"udp",
         [] { const common::network::UdpClient client(SILENT_NAME, "3001", 600, common::network::USF_NONE, ""); }},
    };
    for (const ClientCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int queriesBefore = m_server.queries();
        const Clock::time_point start = Clock::now();
        const std::string text = thrownText<common::ConnectionException>(c.open);
        const long long elapsed = millisecondsSince(start);
        EXPECT_EQ(text, "looking up plant.invalid timed out: the name server did not answer within 600 ms");
        EXPECT_GE(elapsed, 590);
        EXPECT_LT(elapsed, 900);
        EXPECT_GT(m_server.queries(), queriesBefore) << "the lookup did not ask the silent name server";
    }
}

TEST_F(HostLookupNetns, ARaisedStopFlagEndsTheLookupWithinASlice)
{
    common::StopFlag stop{false};
    Clock::time_point raised;
    // Joined however the lookup leaves, so a wrong exception fails the test and no more.
    std::jthread stopper([&] {
        if (m_server.waitForQuery(5s)) {
            std::this_thread::sleep_for(100ms);
        }
        raised = Clock::now();
        stop = true;
    });
    const Clock::time_point start = Clock::now();
    const std::string text = thrownText<common::StoppedException>(
        [&] { const common::network::TcpClient client(SILENT_NAME, "3001", 10000, &stop); });
    const Clock::time_point ended = Clock::now();
    stopper.join();
    EXPECT_EQ(text, "looking up plant.invalid stopped");
    EXPECT_GT(m_server.queries(), 0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - raised).count(), 100);
    EXPECT_LT(millisecondsSince(start), 1000);
}

TEST_F(HostLookupNetns, NumericAddressesAndTheHostsFileNeverAskTheNameServer)
{
    struct NumericCase {
        const char *host;
        int family;
        bool found;
        // A numeric address is converted where it is asked for: a flag raised from the start
        // would end any lookup that waited at all.
        bool numeric = true;
    };
    const NumericCase cases[] = {
        {"127.0.0.1", AF_UNSPEC, true}, {"::1", AF_UNSPEC, true},       {"::1", AF_INET6, true},
        {"::1", AF_INET, false},        {"127.0.0.1", AF_INET6, false}, {"localhost", AF_INET, true, false},
    };
    const common::StopFlag raised{true};
    for (const NumericCase &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " family " + std::to_string(c.family));
        addrinfo hints{};
        hints.ai_family = c.family;
        hints.ai_socktype = SOCK_STREAM;
        const Clock::time_point start = Clock::now();
        const HostLookupResult result = lookUpHost(c.host, "3001", hints, 10000, c.numeric ? &raised : nullptr);
        EXPECT_LT(millisecondsSince(start), 200);
        EXPECT_EQ(result.code == 0, c.found) << ::gai_strerror(result.code);
        EXPECT_EQ(result.addresses != nullptr, c.found);
    }
    // A query sent by any of them would have come by now.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_server.queries(), 0);
}

TEST_F(HostLookupNetns, LookupsLeftBehindAreCappedAndEndOnTheirOwn)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    for (int i = 0; i < common::network::MAX_UNFINISHED_LOOKUPS; ++i) {
        EXPECT_EQ(thrownText<common::ConnectionException>([&] { lookUpHost(SILENT_NAME, "3001", hints, 20); }),
                  "looking up plant.invalid timed out: the name server did not answer within 20 ms");
    }
    EXPECT_EQ(unfinishedHostLookups(), common::network::MAX_UNFINISHED_LOOKUPS);

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(thrownText<common::ConnectionException>([&] { lookUpHost(SILENT_NAME, "3001", hints, 5000); }),
              "looking up plant.invalid refused: 8 earlier lookups are still waiting for the name server");
    EXPECT_LT(millisecondsSince(start), 100);
    // A numeric address needs no thread, so the cap leaves it alone.
    EXPECT_EQ(lookUpHost("127.0.0.1", "3001", hints, 5000).code, 0);

    // The resolver gives each query up on its own; then lookups run again.
    ASSERT_TRUE(noLookupLeftWithin(20s));
    EXPECT_EQ(thrownText<common::ConnectionException>([&] { lookUpHost(SILENT_NAME, "3001", hints, 50); }),
              "looking up plant.invalid timed out: the name server did not answer within 50 ms");
}

} // namespace
