// The client's own network and protocol code against the simulator over loopback.
#include "Simulator.h"

#include "SimTestSupport.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Message.h"
#include "vxprotocol/Transmission.h"
#include "vxprotocol/utils/Cr.h"
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include "common/network/TcpClient.h"

#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vezedtest {

using namespace vxprotocol::utils;
using testing::HasSubstr;
using vxprotocol::Command;

namespace {

// Time limit for every TcpClient here; the fault cases that hang depend on it to end.
constexpr int TIMEOUT_MS = 400;

// Port 0 lets the system pick a free port, which sim.port() reports. Demo variables are switched
// on next to T1 and RO. Users are op, who may read and write, and viewer, who may only read; they
// are added only when withUsers is set.
vezudesim::SimConfig configWith(const std::string &credentials, bool withUsers)
{
    vezudesim::SimConfig config = smallConfig();
    config.port = 0;
    config.demo = true;
    config.credentials = vezudesim::parseCredentialsMode(credentials);
    if (withUsers) {
        config.users = {{"op", "secret", true, true}, {"viewer", "view", true, false}};
    }
    return config;
}

// Each exchange opens a new TcpClient, so no connection state carries over. The analyzer does
// persist and keeps the latest salt, which salt() feeds into the next proof.
class Client {
public:
    explicit Client(std::uint16_t port) : m_port(std::to_string(port)) {}

    // One exchange on a fresh connection, as the connection worker makes it.
    std::vector<Command> exchange(const std::vector<Command> &query)
    {
        common::network::TcpClient tcp("127.0.0.1", m_port, TIMEOUT_MS);
        std::vector<Command> response;
        vxprotocol::transmit(tcp, query, response, true);
        return response;
    }

    unsigned exchangeAndAnalyze(const std::vector<Command> &query)
    {
        m_lastResponse = exchange(query);
        // Returns CRF_ flag bits describing the credentials outcome of this query and its
        // response.
        return m_analyzer.analyze(query, m_lastResponse);
    }

    std::string salt() const { return m_analyzer.getSalt(); }
    const std::vector<Command> &lastResponse() const { return m_lastResponse; }

private:
    std::string m_port;
    CrResponseAnalyzer m_analyzer;
    std::vector<Command> m_lastResponse;
};

std::vector<Command> commands(const std::string &message)
{
    std::vector<Command> result;
    vxprotocol::Message(message).getCommands(result);
    return result;
}

// Builds the credentials proof from the given salt and appends the operation in the same message.
std::vector<Command> withProof(const std::string &user, const std::string &password, const std::string &salt,
                               const std::string &operation)
{
    return commands("credentials(username=" + user + ";password=" + Cr::pps(Cr::ep(password), salt) + ";);" +
                    operation);
}

class SimulatorLoopback : public testing::Test {
protected:
    // Held for the whole of each test in this fixture.
    LogCapture quiet{common::LogLevel::Critical};
};

} // namespace

TEST_F(SimulatorLoopback, PlainExchangeReadsDemoAndOwnVariables)
{
    vezudesim::Simulator sim(configWith("unknown", false));
    sim.start();
    Client client(sim.port());
    // Demo values change over time, so the pattern only requires integers, and the pump value may
    // be negative.
    const auto response = client.exchange(commands("get(T1;duvoroduv.dt.hour;Simulation.Pump.out.value;);"));
    ASSERT_EQ(response.size(), 1u);
    EXPECT_THAT(response[0].content(),
                testing::MatchesRegex(
                    "get_resp\\(T1=20;duvoroduv\\.dt\\.hour=[0-9]+;Simulation\\.Pump\\.out\\.value=-?[0-9]+;\\)"));
    // The server counts an exchange once its answer is out, which may be a moment after the
    // client has read it; polled for at most half a minute.
    for (int i = 0; i < 3000 && sim.server().exchanges() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sim.server().exchanges(), 1u);
}

TEST_F(SimulatorLoopback, SaltFetchThenPasswordGrantsReadAndWrite)
{
    vezudesim::Simulator sim(configWith("required", true));
    sim.start();
    Client client(sim.port());

    // A bare salt request already reports authorized access together with the salt.
    EXPECT_EQ(client.exchangeAndAnalyze(commands("credentials(username=op;);")),
              CRF_AUTHORIZED_ACCESS | CRF_SALT_RECEIVED);
    // Every successful proof brings a new salt, and each withProof reads client.salt() after the
    // previous exchange, so each proof uses the newest salt.
    EXPECT_EQ(client.exchangeAndAnalyze(withProof("op", "secret", client.salt(), "set(T1=42;);")),
              CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED | CRF_SALT_RECEIVED);
    EXPECT_EQ(client.exchangeAndAnalyze(withProof("op", "secret", client.salt(), "get(T1;);")),
              CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED | CRF_SALT_RECEIVED);
    // The 42 was written on an earlier connection, so values persist in the simulator between
    // connections.
    EXPECT_EQ(client.lastResponse()[0].content(), "get_resp(T1=42;)");
}

TEST_F(SimulatorLoopback, WrongPasswordAndDeniedWrite)
{
    vezudesim::Simulator sim(configWith("required", true));
    sim.start();
    Client client(sim.port());

    client.exchangeAndAnalyze(commands("credentials(username=op;);"));
    // Without CRF_SALT_RECEIVED: a rejected password comes back with no new salt.
    EXPECT_EQ(client.exchangeAndAnalyze(withProof("op", "wrong", client.salt(), "get(T1;);")),
              CRF_UNAUTHORIZED_ACCESS | CRF_WRONG_PASSWORD);

    client.exchangeAndAnalyze(commands("credentials(username=viewer;);"));
    const std::string firstSalt = client.salt();
    // The proof is accepted, so the authorized flags are set, but the write is denied.
    EXPECT_EQ(client.exchangeAndAnalyze(withProof("viewer", "view", firstSalt, "set(T1=1;);")),
              CRF_WRITE_ACCESS_DENIED | CRF_SALT_RECEIVED | CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED);
    EXPECT_NE(client.salt(), firstSalt) << "a new salt comes with the refusal";
}

TEST_F(SimulatorLoopback, UserWithoutReadRightIsDeniedTheGet)
{
    vezudesim::SimConfig config = configWith("required", false);
    // The fields are name, password, read and write, so "blind" may write but not read.
    config.users = {{"blind", "b", false, true}};
    vezudesim::Simulator sim(config);
    sim.start();
    Client client(sim.port());
    client.exchangeAndAnalyze(commands("credentials(username=blind;);"));
    EXPECT_EQ(client.exchangeAndAnalyze(withProof("blind", "b", client.salt(), "get(duvoroduv.wan.hostname;);")),
              CRF_READ_ACCESS_DENIED | CRF_SALT_RECEIVED | CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED);
}

TEST_F(SimulatorLoopback, ProjectAndWanVariablesAreServedWithoutTheDemo)
{
    struct ProjectCase {
        const char *json;
        const char *answer;
    };
    // The URL list is passed through unchanged, trailing '|' included. With WAN port 0 the
    // tcp.port variable is left out while the empty URL is still reported. With neither set, the
    // get answers nothing. These configurations are parsed directly, so they have no T1 and no
    // users.
    const ProjectCase cases[] = {
        {R"({"port": 0, "demo": false, "project": {"urls": "a|b|", "wanHost": "plant.example", "wanPort": 5000}})",
         "get_resp(duvoroduv.vezed.project.url=a|b|;duvoroduv.wan.hostname=plant.example;duvoroduv.wan.tcp.port=5000;"
         ")"},
        // Port 0: a server with a WAN host but no WAN port configured.
        {R"({"port": 0, "demo": false, "project": {"wanHost": "plant.example", "wanPort": 0}})",
         "get_resp(duvoroduv.vezed.project.url=;duvoroduv.wan.hostname=plant.example;)"},
        {R"({"port": 0, "demo": false})", "get_resp()"},
    };
    for (const ProjectCase &c : cases) {
        vezudesim::Simulator sim(vezudesim::parseSimConfig(c.json));
        sim.start();
        Client client(sim.port());
        const auto response = client.exchange(
            commands("get(duvoroduv.vezed.project.url;duvoroduv.wan.hostname;duvoroduv.wan.tcp.port;);"));
        ASSERT_EQ(response.size(), 1u) << c.json;
        EXPECT_EQ(response[0].content(), c.answer) << c.json;
    }
}

TEST_F(SimulatorLoopback, ServersWithoutCredentials)
{
    struct ModeCase {
        const char *mode;
        unsigned flags;
    };
    // Users are configured in both cases, yet the mode alone decides which flag the salt request
    // gets.
    for (const ModeCase &c : {ModeCase{"disabled", CRF_AUTHORIZED_ACCESS | CRF_CREDENTIALS_DISABLED},
                              ModeCase{"unknown", CRF_AUTHORIZED_ACCESS | CRF_NO_CREDENTIALS_COMMAND}}) {
        vezudesim::Simulator sim(configWith(c.mode, true));
        sim.start();
        Client client(sim.port());
        EXPECT_EQ(client.exchangeAndAnalyze(commands("credentials(username=op;);")), c.flags) << c.mode;
    }
}

// Eight threads each make 25 exchanges, each on its own connection.
TEST_F(SimulatorLoopback, ManyClientsAtOnce)
{
    vezudesim::Simulator sim(configWith("unknown", false));
    sim.start();
    constexpr int THREADS = 8;
    constexpr int EXCHANGES = 25;
    // Atomic because every thread increments it.
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < THREADS; ++t) {
        clients.emplace_back([&, t] {
            Client client(sim.port());
            for (int i = 0; i < EXCHANGES; ++i) {
                const std::string value = std::to_string(t * 100 + i);
                // The first two digits keep the write inside T1's 0..100 range: t=7, i=24 gives
                // "724", which becomes "72", and t=0, i=5 gives "5".
                const auto response = client.exchange(commands("set(T1=" + value.substr(0, 2) + ";);get(RO;);"));
                // Only the read of RO is checked; the set's verdict is ignored.
                if (response.size() == 2 && response[1].content() == "get_resp(RO=x\\;y;)") {
                    ++answered;
                }
            }
        });
    }
    for (auto &thread : clients) {
        thread.join();
    }
    // Every one of the 200 exchanges must come back whole.
    EXPECT_EQ(answered.load(), THREADS * EXCHANGES);
}

struct BadPeerCase {
    vezudesim::Fault fault;
    const char *complaint;
};

TEST_F(SimulatorLoopback, BadPeersGiveClearErrors)
{
    // 1073741824 is 0x40000000, the length that the HUGE stream carries in its header bytes 0x40 0
    // 0 0, as the next test reads.
    const std::vector<BadPeerCase> cases = {
        {vezudesim::Fault::CLOSE_EARLY, "TcpClient::receive() errno"},
        // Forty 0x5A bytes read as a header announcing 0x5A5A5A5A bytes: refused at once.
        {vezudesim::Fault::GARBAGE, "frame header announces a payload of 1515870810 bytes, more than the limit"},
        {vezudesim::Fault::OVERLONG, "receiving data error, chunk receive result: 0"},
        {vezudesim::Fault::SILENT, "receiving data error, chunk receive result: 0"},
        {vezudesim::Fault::HUGE, "frame header announces a payload of 1073741824 bytes, more than the limit"},
    };
    for (const BadPeerCase &c : cases) {
        // The second argument makes the simulator misbehave in the given way instead of answering.
        vezudesim::Simulator sim(configWith("unknown", false), c.fault);
        sim.start();
        // A peer that hangs ends in the client's own time-out; the test's time limit is the net
        // should the client wait for ever.
        try {
            // Reaching the next line means no error was raised, which is a failure; exception
            // types other than the two caught below escape and fail the test.
            Client(sim.port()).exchange(commands("get(T1;);"));
            ADD_FAILURE() << c.complaint;
        } catch (const common::CommunicationException &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.complaint));
        } catch (const vxprotocol::VxFrameTooLongException &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.complaint));
        }
    }
}

TEST_F(SimulatorLoopback, HugeFaultClaimsAGibibyteAndStreamsUntilTheClientGoes)
{
    vezudesim::Simulator sim(configWith("unknown", false), vezudesim::Fault::HUGE);
    sim.start();
    common::network::TcpClient tcp("127.0.0.1", std::to_string(sim.port()), TIMEOUT_MS);
    // The request is framed by the client's own Frame class rather than written by hand.
    const std::vector<std::uint8_t> request =
        vxprotocol::Frame(std::string_view("get(T1;);"), std::vector<std::uint8_t>(6, 0), false).getFrame();
    ASSERT_EQ(tcp.sendData(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));

    // The header, then filler well past a frame of any honest size.
    std::vector<std::uint8_t> received(256 * 1024);
    std::size_t count = 0;
    // Reads until 256 KiB have arrived; every read must return data, so the server has to keep
    // streaming.
    while (count < received.size()) {
        const int n = tcp.receiveAnyData(received.data() + count, static_cast<int>(received.size() - count));
        ASSERT_GT(n, 0) << "the stream stopped after " << count << " bytes";
        count += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(received[0], vxprotocol::Frame::START_BYTE);
    // Bytes 7 to 10 of the header hold the announced length.
    const std::vector<std::uint8_t> length(received.begin() + 7, received.begin() + 11);
    EXPECT_EQ(length, (std::vector<std::uint8_t>{0x40, 0, 0, 0}));
    // The filler after the header ends in 'z'.
    EXPECT_EQ(received.back(), 'z');
}

TEST_F(SimulatorLoopback, TrickleFaultSendsTheRightAnswerAByteAtATime)
{
    vezudesim::Simulator sim(configWith("unknown", false), vezudesim::Fault::TRICKLE);
    sim.start();
    // 2000 ms instead of TIMEOUT_MS, to leave room for an answer that comes one byte per pause.
    common::network::TcpClient tcp("127.0.0.1", std::to_string(sim.port()), 2000);
    vxprotocol::Frame frame(std::string_view("get(T1;);"), std::vector<std::uint8_t>(6, 0), false);
    const std::vector<std::uint8_t> request = frame.getFrame();
    ASSERT_EQ(tcp.sendData(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));

    // A byte per pause: reads find one byte each, unless this thread itself was held up.
    vxprotocol::Frame::Receiver receiver = frame.getReceiver();
    bool complete = false;
    int reads = 0;
    int single = 0;
    // At most 100 reads, so a stream that never completes still ends the loop.
    while (!complete && reads < 100) {
        std::uint8_t *chunk = receiver.allocateChunk(64);
        const int n = tcp.receiveAnyData(chunk, 64);
        ASSERT_GT(n, 0) << "read " << reads;
        single += n == 1 ? 1 : 0;
        complete = receiver.commitChunk(static_cast<std::size_t>(n));
        ++reads;
    }
    ASSERT_TRUE(complete);
    EXPECT_EQ(frame.getMessageView(), "get_resp(T1=20;);");
    // More than half the frame's bytes must have come in single-byte reads; for example, a 40-byte
    // frame needs over 20 of them.
    EXPECT_GT(static_cast<std::size_t>(single) * 2, frame.getFrame().size()) << reads << " reads";
}

TEST_F(SimulatorLoopback, NobodyListening)
{
    std::uint16_t port = 0;
    {
        vezudesim::Simulator sim(configWith("unknown", false));
        // sim.port() is read without start(); leaving the block destroys the simulator and frees
        // the port.
        port = sim.port(); // bound, then closed again: nothing listens there now
    }
    // A refused connection surfaces as ConnectionException.
    EXPECT_THROW(Client(port).exchange(commands("get(T1;);")), common::ConnectionException);
}

} // namespace vezedtest
