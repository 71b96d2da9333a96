// Rediscovery: a server that moved to another port is found again by discovery once no
// exchange has succeeded for 20 seconds. Broadcasts, so only run through run-in-netns.
#include "ConnectionTestSupport.h"

#include "NetnsGuard.h"

#include "LogCapture.h"
#include "Simulator.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;

namespace {

constexpr const char *QUERY_PORT = "2205";
constexpr const char *RESPONSE_PORT = "2206";

vezudesim::SimConfig simulator(const std::string &appName, const std::string &level)
{
    return vezudesim::parseSimConfig(R"({"demo": false, "port": 0,
        "variables": [{"name": "Tank.Level", "type": "T_INT", "default": ")" +
                                     level + R"("}],
        "discovery": {"port": 2205, "name": ")" +
                                     appName + R"(", "uid": ")" + appName + level + R"("}})");
}

TEST(ConnectionRediscovery, MovedServerIsFoundAgainAfterTwentySecondsWithoutSuccess)
{
    ASSERT_TRUE(vezedtest::onlyLoopbackUp());
    vezedtest::LogCapture quiet(common::LogLevel::Critical);

    auto first = std::make_unique<vezudesim::Simulator>(simulator("ze-vezude", "1"));
    first->start();
    vezedtest::ConnectionSettings settings;
    settings.port = QString::number(first->port());
    settings.timeoutMs = 300;
    settings.intervalMs = 500;
    settings.appName = "ze-vezude";
    settings.serviceName = "vxprotocol";
    settings.serviceVersion = "1.0";
    settings.queryPort = QUERY_PORT;
    settings.responsePort = RESPONSE_PORT;
    settings.discoveryTimeoutMs = 400;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(1)); }));
    EXPECT_EQ(connection->currentPort(), std::to_string(first->port()));

    // The server comes back on another port; an application of another name answers too and
    // must not be taken.
    first.reset();
    vezudesim::Simulator moved(simulator("ze-vezude", "2"));
    vezudesim::Simulator stranger(simulator("another-app", "3"));
    moved.start();
    stranger.start();
    const auto away = std::chrono::steady_clock::now();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(2)); },
                                 90s));
    EXPECT_GE(std::chrono::steady_clock::now() - away, 19s);
    EXPECT_EQ(connection->currentPort(), std::to_string(moved.port()));
    EXPECT_EQ(connection->currentHost(), "127.0.0.1");
    EXPECT_FALSE(recorder.read([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(3)); }));
    EXPECT_GE(recorder.read([](const ConnectionRecorder &r) {
                  return r.countStatus(ConnectionOperation::OPERATION_GET, false);
              }),
              10u);
    connection.reset();
}

} // namespace
