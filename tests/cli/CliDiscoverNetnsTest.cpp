// vezed-cli discover hears two simulated servers, each from its own address. It broadcasts,
// so this program runs only through run-in-netns, where loopback is the only network.
#include "CliProcess.h"
#include "TextPattern.h"

#include "NetnsGuard.h"
#include "Simulator.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <cstdint>

#include <memory>

namespace {

// The simulators listen for discovery queries on QUERY_PORT, and the CLI is told the same port.
// RESPONSE_PORT is kept as text because it only ever goes onto the command line.
constexpr std::uint16_t QUERY_PORT = 2405;
constexpr const char *RESPONSE_PORT = "2406";

// Starts one simulator bound to its own loopback address, so the CLI hears two distinct senders.
// The server is already running when it is returned, and the caller must stop it.
std::unique_ptr<vezudesim::Simulator> startServer(const std::string &host, const std::string &uid)
{
    vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"demo": false})");
    config.listen = host;
    // Port 0 leaves the choice of service port to the system, so the tests read it back through
    // port() rather than hard-coding it.
    config.port = 0;
    config.discoveryPort = QUERY_PORT;
    config.appName = "ze-vezude";
    config.appVersion = "5.1.2";
    config.uid = uid;
    // The extra service is listed after vxprotocol: the text test expects it second on each row,
    // and the JSON test finds it at services index 1.
    config.extraServices = {{"opcua", "1.0", 4840}};
    auto server = std::make_unique<vezudesim::Simulator>(config);
    server->start();
    return server;
}

class CliDiscoverNetnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, so no discovery broadcast is sent
        // unless loopback is the only interface up.
        ASSERT_TRUE(vezedtest::onlyLoopbackUp());
        common::Log::setThreshold(common::LogLevel::Warning);
        m_hall = startServer("127.0.0.2", "sim@hall-1");
        m_yard = startServer("127.0.0.3", "sim@yard-2");
    }
    void TearDown() override
    {
        // Each pointer is checked before use because a failed ASSERT in SetUp returns before
        // either server exists.
        if (m_yard) {
            m_yard->stop();
        }
        if (m_hall) {
            m_hall->stop();
        }
    }

    std::unique_ptr<vezudesim::Simulator> m_hall;
    std::unique_ptr<vezudesim::Simulator> m_yard;
};

TEST_F(CliDiscoverNetnsTest, ListsBothServersInText)
{
    const clitest::CliResult result = clitest::runCli({"discover", "--query-port", std::to_string(QUERY_PORT),
                                                       "--response-port", RESPONSE_PORT, "--timeout", "1000"});
    // If the process was killed for taking too long, its exit code and output mean nothing, so the
    // test stops here.
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string port2 = std::to_string(m_hall->port());
    const std::string port3 = std::to_string(m_yard->port());
    // The pattern is anchored at both ends, so it matches only the header and exactly two rows in
    // address order. Columns are separated by one or more spaces, and literal dots are escaped.
    EXPECT_TRUE(clitest::containsPattern(
        result.out, "^ADDRESS +NAME +TYPE +VERSION +UID +SERVICES\n"
                    "127\\.0\\.0\\.2 +ze-vezude +vezude-sim +5\\.1\\.2 +sim@hall-1 +vxprotocol 1\\.0 port " +
                        port2 +
                        ", opcua 1\\.0 port 4840\n"
                        "127\\.0\\.0\\.3 +ze-vezude +vezude-sim +5\\.1\\.2 +sim@yard-2 +vxprotocol 1\\.0 port " +
                        port3 + ", opcua 1\\.0 port 4840\n$"))
        << result.out;
}

TEST_F(CliDiscoverNetnsTest, ListsBothServersInJson)
{
    const clitest::CliResult result = clitest::runCli(
        {"discover", "--query-port", std::to_string(QUERY_PORT), "--response-port", RESPONSE_PORT, "--json"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    boost::system::error_code error;
    // Parsing into an error code, rather than letting it throw, makes malformed output fail the
    // assertion with the output printed.
    const boost::json::value answer = boost::json::parse(result.out, error);
    ASSERT_FALSE(error) << result.out;
    EXPECT_EQ(answer.at("command"), "discover");
    const boost::json::array &applications = answer.at("applications").as_array();
    // The size is asserted before the elements are indexed.
    ASSERT_EQ(applications.size(), 2U) << result.out;
    EXPECT_EQ(applications[0].at("address"), "127.0.0.2");
    EXPECT_EQ(applications[0].at("uid"), "sim@hall-1");
    // The vxprotocol port is a JSON integer, so the expected value is built as an int64 to compare
    // equal.
    EXPECT_EQ(applications[0].at("services").at(0).at("port"),
              boost::json::value(static_cast<std::int64_t>(m_hall->port())));
    EXPECT_EQ(applications[1].at("address"), "127.0.0.3");
    EXPECT_EQ(applications[1].at("name"), "ze-vezude");
    EXPECT_EQ(applications[1].at("version"), "5.1.2");
    EXPECT_EQ(applications[1].at("services").at(1).at("protocol"), "opcua");
}

TEST_F(CliDiscoverNetnsTest, NobodyOnAnotherPortIsAnEmptyList)
{
    // No simulator listens on 2407. The 300 ms timeout reappears word for word in the message.
    const clitest::CliResult result =
        clitest::runCli({"discover", "--query-port", "2407", "--response-port", RESPONSE_PORT, "--timeout", "300"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // An empty result still exits 0 and prints a sentence, not an empty table.
    EXPECT_EQ(result.out, "no application answered within 300 ms\n");
}

TEST_F(CliDiscoverNetnsTest, BadPortIsAUsageError)
{
    // 65536 is one past the largest port, so the command fails as a usage error with exit 2.
    const clitest::CliResult result = clitest::runCli({"discover", "--query-port", "65536"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "vezed-cli: bad --query-port \"65536\": a number from 1 to 65535 is needed\n");
}

} // namespace
