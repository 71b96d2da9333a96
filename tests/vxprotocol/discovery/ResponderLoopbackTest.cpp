// The simulator's discovery answers to queries sent straight to it on 127.0.0.1: no broadcast
// leaves this test.
#include "DiscoveryResponder.h"

#include "SimConfig.h"
#include "Simulator.h"

#include "vxprotocol/v2/DiscoveryAnswer.h"
#include "vxprotocol/v2/DiscoveryIds.h"
#include "vxprotocol/v2/DiscoveryInfo.h"
#include "vxprotocol/v2/DiscoveryQuery.h"

#include "common/network/UdpClient.h"

#include "DiscoveryTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vezedtest {

using common::network::UdpClient;

namespace {

// Long enough for loopback round trips; tests that expect silence pass shorter waits to receive.
constexpr int TIMEOUT_MS = 2000;
const std::string QUERY_ID = "4321@PANEL:2005";

// A unicast requester on 127.0.0.1 with a port of its own.
class Requester {
public:
    // Local port "0" with USF_BIND lets the system pick the requester's port, which port() reads
    // back so a query can name it as the response port.
    explicit Requester(std::uint16_t responderPort)
        : m_socket("127.0.0.1", std::to_string(responderPort), TIMEOUT_MS, common::network::USF_BIND, "0")
    {
    }

    std::uint16_t port() const { return m_socket.getBoundSocketInfo().second; }

    void send(const Bytes &bytes) { m_socket.sendData(bytes.data(), static_cast<int>(bytes.size())); }

    void sendQuery(const std::string &queryId)
    {
        vxprotocol::v2::Frame frame;
        // The query carries this socket's own port, so the responder's answer comes back to this
        // requester and not to another one.
        vxprotocol::v2::buildQuery(frame, port(), queryId);
        send(frame.getBytes());
    }

    // The next datagram, or an empty one when none comes in time.
    Bytes receive(int timeoutMs = TIMEOUT_MS)
    {
        std::array<std::uint8_t, 2048> buffer{};
        // false asks for a real receive rather than a peek, so each call consumes one datagram;
        // the sender's address is stored for lastSender().
        const int count =
            m_socket.receiveOrPeek(buffer.data(), static_cast<int>(buffer.size()), timeoutMs, false, &m_lastSender);
        return Bytes(buffer.begin(), buffer.begin() + count);
    }

    const common::network::SocketInfo &lastSender() const { return m_lastSender; }

private:
    UdpClient m_socket;
    common::network::SocketInfo m_lastSender;
};

std::optional<vxprotocol::v2::DiscoveryInfo> takeAnswer(const Bytes &bytes, const std::string &queryId)
{
    // checkAnswer gives nothing when the frame does not check or when the echoed id differs from
    // queryId.
    const auto answer = vxprotocol::v2::checkAnswer(bytes.data(), bytes.size(), queryId);
    if (!answer) {
        return std::nullopt;
    }
    // An empty ip makes the result comparable with sampleInfo("") without knowing the sender
    // address.
    return vxprotocol::v2::makeDiscoveryInfo(*answer, "");
}

} // namespace

TEST(DiscoveryResponderLoopback, AnswersAQueryToItsResponsePortEchoingTheId)
{
    // A unicast query on loopback must be answered both with a specific listen address and with
    // the wildcard one.
    for (const char *listen : {"127.0.0.1", "0.0.0.0"}) {
        SCOPED_TRACE(listen);
        // Port 0 lets the system choose the query port; responder.port() reports the port it
        // chose.
        vezudesim::DiscoveryResponder responder(listen, 0, sampleAnswer("uid-a", 3333));
        responder.start();
        Requester requester(responder.port());
        requester.sendQuery(QUERY_ID);
        const Bytes answer = requester.receive();
        EXPECT_EQ(takeAnswer(answer, QUERY_ID), sampleInfo("", "uid-a", 3333));
        // The answer must come from the responder's query port, not from some other socket.
        EXPECT_EQ(requester.lastSender(), common::network::SocketInfo("127.0.0.1", responder.port()));
        responder.stop();
        // After stop(), one query must have produced exactly one answer.
        EXPECT_EQ(responder.answered(), 1u);
    }
}

TEST(DiscoveryResponderLoopback, QueryWithoutIdGetsAnEmptyEcho)
{
    vezudesim::DiscoveryResponder responder("127.0.0.1", 0, sampleAnswer());
    responder.start();
    Requester requester(responder.port());
    requester.sendQuery("");
    EXPECT_EQ(takeAnswer(requester.receive(), ""), sampleInfo(""));
}

TEST(DiscoveryResponderLoopback, IgnoresEverythingButQueriesAndGoesOnAnswering)
{
    vezudesim::DiscoveryResponder responder("127.0.0.1", 0, sampleAnswer());
    // Capturing starts before start(), so every ignore message from the responder's loop is
    // recorded.
    const LogCapture log(common::LogLevel::Debug);
    responder.start();
    Requester requester(responder.port());
    vxprotocol::v2::Frame zeroPort;
    vxprotocol::v2::buildQuery(zeroPort, 0, QUERY_ID);
    Bytes badChecksum = zeroPort.getBytes();
    // Flipping the lowest bit of the final checksum byte gives a frame of the right length that
    // fails only on its checksum.
    badChecksum.back() ^= 1;
    const std::vector<Bytes> garbage = {
        {0x5A},
        textBytes("get(a;)"),
        badChecksum,
        zeroPort.getBytes(), // nowhere to send the answer
        answerBytes(sampleAnswer(), QUERY_ID),
        Bytes(60000, 0x5A),
    };
    for (const Bytes &bytes : garbage) {
        requester.send(bytes);
    }
    // This is a shorter wait, because the six ignored datagrams should produce no reply at all.
    EXPECT_TRUE(requester.receive(300).empty()) << "nothing answered";
    // A valid query afterwards shows that the responder kept running through the garbage.
    requester.sendQuery(QUERY_ID);
    EXPECT_TRUE(takeAnswer(requester.receive(), QUERY_ID).has_value());
    responder.stop();
    EXPECT_EQ(responder.answered(), 1u);
    std::size_t ignored = 0;
    for (const LogCapture::Record &record : log.records()) {
        // rfind at position 0 is a starts-with test. One "discovery: ignored " line is expected
        // per garbage datagram, six in all.
        ignored += LogCapture::textOf(record.line).rfind("discovery: ignored ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(ignored, garbage.size());
}

TEST(DiscoveryResponderLoopback, StopsCleanlyStartedOrNot)
{
    {
        // A responder destroyed without ever being started must neither hang nor throw.
        vezudesim::DiscoveryResponder idle("127.0.0.1", 0, sampleAnswer());
    }
    vezudesim::DiscoveryResponder responder("127.0.0.1", 0, sampleAnswer());
    responder.start();
    responder.stop();
    // A second stop() must be harmless.
    responder.stop();
    // port() still reports the bound port after stop(), which gives the requester a target that
    // must no longer answer.
    Requester requester(responder.port());
    requester.sendQuery(QUERY_ID);
    EXPECT_TRUE(requester.receive(200).empty()) << "a stopped responder answers nothing";
}

TEST(DiscoveryResponderLoopback, SeveralShareTheQueryPort)
{
    vezudesim::DiscoveryResponder first("127.0.0.1", 0, sampleAnswer("uid-a"));
    // Binding the second responder to the first one's port must succeed, so that several
    // responders on one host can all hear queries.
    vezudesim::DiscoveryResponder second("127.0.0.1", first.port(), sampleAnswer("uid-b"));
    EXPECT_EQ(second.port(), first.port());
}

TEST(DiscoveryResponderLoopback, RefusesAnAddressNoInterfaceHolds)
{
    // 0.0.0.1 is in no network an interface can have.
    EXPECT_THROW(vezudesim::DiscoveryResponder("0.0.0.1", 0, sampleAnswer()), common::ConnectionException);
    // Only numeric addresses are accepted; a host name is rejected as a bad parameter instead of
    // being resolved.
    EXPECT_THROW(vezudesim::DiscoveryResponder("localhost", 0, sampleAnswer()), common::BadParameterException);
}

TEST(DiscoverySimulatorSettings, DiscoveryKeysOfTheConfiguration)
{
    const vezudesim::SimConfig defaults = vezudesim::parseSimConfig("{}");
    EXPECT_EQ(defaults.discoveryPort, 2005);
    EXPECT_EQ(defaults.appName, "ze-vezude");
    EXPECT_EQ(defaults.appType, "vezude-sim");
    EXPECT_EQ(defaults.appVersion, "5.1.2");
    // An empty uid leaves the simulator to derive one, as SimulatorAnswersWithItsProtocolPort
    // checks.
    EXPECT_EQ(defaults.uid, "");

    const vezudesim::SimConfig set = vezudesim::parseSimConfig(
        R"({"discovery": {"port": 0, "name": "plant", "type": "t", "version": "9", "uid": "u-1"}})");
    EXPECT_EQ(set.discoveryPort, 0);
    EXPECT_EQ(set.appName, "plant");
    EXPECT_EQ(set.appType, "t");
    EXPECT_EQ(set.appVersion, "9");
    EXPECT_EQ(set.uid, "u-1");

    for (const char *bad :
         {R"({"discovery": 5})", R"({"discovery": {"port": 65536}})", R"({"discovery": {"name": 1}})"}) {
        // A section that is not an object, a port above 65535 and a name that is not a string must
        // each fail parsing.
        EXPECT_THROW(vezudesim::parseSimConfig(bad), std::runtime_error) << bad;
    }
}

TEST(DiscoverySimulatorSettings, SimulatorAnswersWithItsProtocolPort)
{
    // Here "port": 0 is the simulator's protocol port, and the system chooses it.
    vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"demo": false, "port": 0})");
    config.discoveryPort = 0;
    const vezudesim::Simulator silent(config);
    EXPECT_EQ(silent.discovery(), nullptr) << "port 0 turns discovery off";

    // Port 0 means "off" here, so borrow a port the system picked for another responder.
    const vezudesim::DiscoveryResponder probe("127.0.0.1", 0, sampleAnswer());
    // Reusing the probe's port works because responders may share a query port, as
    // SeveralShareTheQueryPort checks.
    config.discoveryPort = probe.port();
    vezudesim::Simulator simulator(config);
    ASSERT_NE(simulator.discovery(), nullptr);
    const vxprotocol::v2::DiscoveryAnswer &answer = simulator.discovery()->answer();
    EXPECT_EQ(answer.name, "ze-vezude");
    // With uid left empty in the configuration, the answer carries makeApplicationId of the
    // application type.
    EXPECT_EQ(answer.uid, vxprotocol::v2::makeApplicationId("vezude-sim")) << "the default uid";
    ASSERT_EQ(answer.services.size(), 1u);
    // The advertised TCP port is the simulator's actual protocol port, not the configured 0.
    EXPECT_EQ(answer.services[0].tcpPort, simulator.port());
    EXPECT_EQ(answer.services[0].protocol, "vxprotocol");
    EXPECT_EQ(answer.services[0].protocolVersion, "1.0");
    EXPECT_EQ(answer.services[0].flag, 0);
}

} // namespace vezedtest
