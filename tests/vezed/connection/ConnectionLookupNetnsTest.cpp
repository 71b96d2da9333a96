// A connection configured by a host name whose name server never answers: each cycle fails
// within the communication time-out, and a stop on the GUI thread returns at once although the
// worker is inside the lookup. Binds over /etc/resolv.conf, so only run through run-in-netns
// and run-in-mountns together.
#include "ConnectionTestSupport.h"

#include "LogCapture.h"
#include "SilentNameServer.h"

#include "common/network/HostLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;
using vezedtest::ConnectionSettings;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto DESC = ConnectionOperation::OPERATION_DESC;

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class ConnectionLookupNetns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.isValid()) << m_server.error(); }
    // The lookups a test gave up on end with the resolver's own time-out; none is left for the next.
    void TearDown() override
    {
        const Clock::time_point end = Clock::now() + 20s;
        while (common::network::unfinishedHostLookups() != 0 && Clock::now() < end) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(common::network::unfinishedHostLookups(), 0);
    }

    vezedtest::LogCapture m_log{common::LogLevel::Warning};
    vezedtest::SilentNameServer m_server;
};

TEST_F(ConnectionLookupNetns, StopReturnsAtOnceWhileTheWorkerLooksTheHostUp)
{
    ConnectionSettings settings;
    settings.host = "plant.invalid";
    settings.port = "3001";
    settings.timeoutMs = 10'000;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(m_server.waitForQuery(5s)) << "the worker never looked the host up";
    std::this_thread::sleep_for(100ms);

    const Clock::time_point start = Clock::now();
    connection->stop();
    EXPECT_LT(millisecondsSince(start), 500);
    recorder.read([](const ConnectionRecorder &r) {
        EXPECT_TRUE(r.status().empty());
        return 0;
    });
    EXPECT_FALSE(m_log.contains("caught error in Connection"));
}

TEST_F(ConnectionLookupNetns, ALookupThatNeverEndsFailsTheCycleWithinTheTimeOut)
{
    ConnectionSettings settings;
    settings.host = "plant.invalid";
    settings.port = "3001";
    settings.timeoutMs = 700;
    settings.intervalMs = 60'000;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    const Clock::time_point start = Clock::now();
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(DESC, false) == 1; }, 5s));
    const long long elapsed = millisecondsSince(start);
    EXPECT_GE(elapsed, 690);
    EXPECT_LT(elapsed, 1200);
    EXPECT_TRUE(m_log.contains("looking up plant.invalid timed out: the name server did not answer within 700 ms"));
    EXPECT_GT(m_server.queries(), 0);
    connection->stop();
}

TEST_F(ConnectionLookupNetns, ARediscoveryWaitsForAConfiguredNameOnlyItsLookupTimeOut)
{
    vezed::ConnectionSettings settings;
    settings.hostName = "plant.invalid";
    settings.portNumber = "3001";
    settings.appName = "plant";
    settings.appUid = "uid-plant";
    vezed::ServerLocator locator(settings);
    const vxprotocol::v2::DiscoveryInfo moved{"plant",     "vezude-sim", "5.1.2",
                                              "uid-plant", "127.0.0.5",  {{"3002", "vxprotocol", "1.0", false}}};
    const Clock::time_point start = Clock::now();
    // The configured host and the current one are each looked up once, a second at most; the
    // resolver alone would wait two for each.
    EXPECT_EQ(locator.followFrom({moved}), vezed::ServerLocator::Outcome::OFFERED);
    EXPECT_LT(millisecondsSince(start), 3000);
    EXPECT_GT(m_server.queries(), 0);
}

} // namespace
