// Discovery end to end: broadcast queries, simulators and fake servers answering. Built as a
// program of its own that only the run-in-netns wrapper starts, inside a private network
// namespace where loopback is the only interface: no query may reach a real network.
#include "vxprotocol/v2/DiscoveryClient.h"

#include "vxprotocol/v2/DiscoveryAnswer.h"
#include "vxprotocol/v2/DiscoveryIds.h"
#include "vxprotocol/v2/DiscoveryQuery.h"

#include "SimConfig.h"
#include "Simulator.h"

#include "common/Exceptions.h"
#include "common/helpers/Process.h"
#include "common/network/UdpClient.h"

#include "DiscoveryTestSupport.h"
#include "LogCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "NetnsGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn so that the simulator program inherits this process's environment.
extern char **environ;

namespace vezedtest {

using vxprotocol::v2::DCF_PER_INTERFACE;
using vxprotocol::v2::DCF_SHRINK_TIMEOUT;
using vxprotocol::v2::DiscoveryClient;
using vxprotocol::v2::DiscoveryInfo;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so wall-clock changes do not affect measured times.
long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct Outcome {
    std::vector<DiscoveryInfo> found;
    long long elapsedMs = 0;
};

// One discovery; the callback goes on until `stopAfter` answers were delivered.
Outcome discover(DiscoveryClient &client, std::size_t stopAfter = SIZE_MAX)
{
    // Collects every delivered answer until the callback returns false once stopAfter answers are
    // in; SIZE_MAX never stops it.
    Outcome outcome;
    const Clock::time_point start = Clock::now();
    client.doDiscovery([&](DiscoveryInfo &&info) {
        outcome.found.push_back(std::move(info));
        return outcome.found.size() < stopAfter;
    });
    outcome.elapsedMs = millisecondsSince(start);
    // Sorting by uid makes the comparison with expected lists independent of arrival order.
    std::sort(outcome.found.begin(), outcome.found.end(),
              [](const DiscoveryInfo &a, const DiscoveryInfo &b) { return a.uid < b.uid; });
    return outcome;
}

vezudesim::SimConfig simulatorConfig(std::uint16_t queryPort, const std::string &uid, const std::string &name)
{
    // TCP port 0 lets the system choose the port, which expectedInfo later reads back from the
    // simulator.
    vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"demo": false, "port": 0})");
    config.discoveryPort = queryPort;
    config.uid = uid;
    config.appName = name;
    // A version derived from the uid lets the test tell the simulators' answers apart field by
    // field.
    config.appVersion = "7." + uid;
    return config;
}

DiscoveryInfo expectedInfo(const vezudesim::Simulator &simulator, const std::string &uid, const std::string &name)
{
    return {name, "vezude-sim", "7." + uid,
            uid,  "127.0.0.1",  {{std::to_string(simulator.port()), "vxprotocol", "1.0", false}}};
}

// A server of the test's own: takes the first query on the query port, then sends whatever the
// plan says at the times it says, counted from the query's arrival, to the query's response port.
class FakeServer {
public:
    // A planned datagram: atMs is counted from the query's arrival, and an empty result from make
    // is sent as a zero-length datagram.
    struct Send {
        int atMs;
        std::function<Bytes(const std::string &queryId)> make;
    };

    // Members are initialized in declaration order, so the thread starts only after the listener
    // is bound and the plan is stored.
    FakeServer(std::uint16_t queryPort, std::vector<Send> plan)
        : m_listener("127.0.0.1", std::to_string(queryPort), 0,
                     common::network::USF_REUSE_ADDRESS | common::network::USF_BIND_ANY, ""),
          m_plan(std::move(plan)), m_thread([this] { run(); })
    {
    }

    // Blocks until the plan has been sent or the receive wait in run() ended without a query.
    ~FakeServer() { m_thread.join(); }

    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    static Send answer(int atMs, const std::string &uid)
    {
        return {atMs, [uid](const std::string &queryId) { return answerBytes(sampleAnswer(uid), queryId); }};
    }

    static Send answerToAnotherQuery(int atMs, const std::string &uid)
    {
        // Appending '9' makes the echo differ from the client's query id, so the client drops the
        // answer.
        return {atMs, [uid](const std::string &queryId) { return answerBytes(sampleAnswer(uid), queryId + "9"); }};
    }

    // A datagram without a byte, which the client's own socket layer would not send.
    static Send emptyDatagram(int atMs)
    {
        return {atMs, [](const std::string &) { return Bytes(); }};
    }

private:
    void run()
    {
        std::array<std::uint8_t, 2048> buffer{};
        common::network::SocketInfo sender;
        // Takes only the first datagram; every later send follows the plan and needs no other
        // query.
        const int count =
            m_listener.receiveOrPeek(buffer.data(), static_cast<int>(buffer.size()), 3000, false, &sender);
        const Clock::time_point arrival = Clock::now();
        const auto query = vxprotocol::v2::readQuery(buffer.data(), static_cast<std::size_t>(count));
        if (!query) {
            ADD_FAILURE() << "the fake server got no query";
            return;
        }
        // Answers go to the sender's address at the response port named in the query, not at the
        // query's source port.
        common::network::UdpClient answers(sender.first, std::to_string(query->responsePort), 0,
                                           common::network::USF_NONE, "");
        for (const Send &send : m_plan) {
            // sleep_until from the arrival makes each atMs absolute rather than added to the
            // previous send.
            std::this_thread::sleep_until(arrival + std::chrono::milliseconds(send.atMs));
            const Bytes bytes = send.make(query->queryId);
            // A raw socket sends the zero-length datagram.
            if (bytes.empty()) {
                sendEmpty(sender.first, query->responsePort);
                continue;
            }
            answers.sendData(bytes.data(), static_cast<int>(bytes.size()));
        }
    }

    static void sendEmpty(const std::string &host, std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // ASSERT in a void function returns from sendEmpty on failure.
        ASSERT_EQ(::inet_pton(AF_INET, host.c_str(), &address.sin_addr), 1) << host;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        // sendto reports 0 bytes for an empty datagram.
        EXPECT_EQ(::sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
    }

    common::network::UdpClient m_listener;
    std::vector<Send> m_plan;
    std::thread m_thread;
};

class DiscoveryInNamespace : public testing::Test {
protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C");
        // Refuses to run when any interface other than loopback is up, so no broadcast can leave
        // the namespace.
        ASSERT_TRUE(onlyLoopbackUp());
    }
};

} // namespace

TEST_F(DiscoveryInNamespace, TwoSimulatorsAreBothFoundWithTheirFields)
{
    struct Case {
        const char *title;
        unsigned int flags;
    };
    const std::vector<Case> cases = {
        {"to 255.255.255.255", DCF_SHRINK_TIMEOUT},
        {"to each network's broadcast address, 127.255.255.255", DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE},
    };
    // Both simulators listen for queries on port 2105.
    vezudesim::Simulator first(simulatorConfig(2105, "uid-a", "first"));
    vezudesim::Simulator second(simulatorConfig(2105, "uid-b", "second"));
    first.start();
    second.start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Query port 2105, response port 2106, 500 ms time-out.
        DiscoveryClient client("2105", "2106", 500, c.flags);
        if ((c.flags & DCF_PER_INTERFACE) != 0) {
            const std::vector<DiscoveryClient::InterfaceInfo> loopbackOnly = {
                {"127.0.0.0", "127.255.255.255", "127.0.0.1", "255.0.0.0"}};
            EXPECT_EQ(client.getInterfaces(), loopbackOnly);
        }
        const Outcome outcome = discover(client);
        const std::vector<DiscoveryInfo> expected = {expectedInfo(first, "uid-a", "first"),
                                                     expectedInfo(second, "uid-b", "second")};
        EXPECT_EQ(outcome.found, expected);
        // A lower bound of 400 against a 500 ms time-out allows for timer slack.
        EXPECT_GE(outcome.elapsedMs, 400) << "listened to the end of the time-out";
    }
    first.stop();
    second.stop();
    // Each simulator answered one query in each of the two cases.
    EXPECT_EQ(first.discovery()->answered(), 2u);
    EXPECT_EQ(second.discovery()->answered(), 2u);
}

TEST_F(DiscoveryInNamespace, CallbackReturningFalseStopsAtTheFirstAnswer)
{
    vezudesim::Simulator first(simulatorConfig(2110, "uid-a", "first"));
    vezudesim::Simulator second(simulatorConfig(2110, "uid-b", "second"));
    first.start();
    second.start();
    DiscoveryClient client("2110", "2111", 3000, DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE);
    // Stops at the first answer to arrive, whichever simulator sent it.
    const Outcome outcome = discover(client, 1);
    ASSERT_EQ(outcome.found.size(), 1u);
    EXPECT_TRUE(outcome.found[0].uid == "uid-a" || outcome.found[0].uid == "uid-b") << outcome.found[0].uid;
}

TEST_F(DiscoveryInNamespace, AnswerToAnotherQueryIsDroppedAndDoesNotMoveTheDeadline)
{
    struct Case {
        const char *title;
        bool earlyAnswersEchoOurQuery;
        std::vector<std::string> expectedUids;
    };
    // The time-out is 1000 ms without shrinking. Answers come at 300 and 600 ms and one more at
    // 1200 ms: in time only if the answer at 600 ms moved the deadline.
    const std::vector<Case> cases = {
        {"answers to our query", true, {"uid-1", "uid-2", "uid-3"}},
        {"answers to another query", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Both factories have one signature, so either can be picked through a function pointer.
        const auto early = c.earlyAnswersEchoOurQuery ? &FakeServer::answer : &FakeServer::answerToAnotherQuery;
        DiscoveryClient client("2115", "2116", 1000, DCF_PER_INTERFACE);
        const FakeServer server(2115, {early(300, "uid-1"), early(600, "uid-2"), FakeServer::answer(1200, "uid-3")});
        // With our echo, the answers at 300 and 600 ms are accepted; 600 + 1000 = 1600 puts the
        // answer at 1200 ms in time. Without it, the deadline stays at 1000 and the answer at 1200
        // ms is late, so nothing is found.
        const Outcome outcome = discover(client);
        std::vector<std::string> uids;
        for (const DiscoveryInfo &info : outcome.found) {
            uids.push_back(info.uid);
        }
        EXPECT_EQ(uids, c.expectedUids);
        if (!c.earlyAnswersEchoOurQuery) {
            EXPECT_GE(outcome.elapsedMs, 1000) << "ended by the late answer";
        }
    }
}

TEST_F(DiscoveryInNamespace, EmptyDatagramsOnTheResponsePortAreSkipped)
{
    // Empty datagrams before, between and after the answers: every answer is still found.
    DiscoveryClient client("2117", "2118", 1000, DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE);
    const FakeServer server(2117, {FakeServer::emptyDatagram(50), FakeServer::answer(150, "uid-1"),
                                   FakeServer::emptyDatagram(200), FakeServer::emptyDatagram(210),
                                   FakeServer::answer(300, "uid-2"), FakeServer::emptyDatagram(350)});
    Outcome outcome;
    // An empty datagram must neither throw nor end the discovery.
    ASSERT_NO_THROW(outcome = discover(client));
    std::vector<std::string> uids;
    for (const DiscoveryInfo &info : outcome.found) {
        uids.push_back(info.uid);
    }
    EXPECT_EQ(uids, (std::vector<std::string>{"uid-1", "uid-2"}));
}

TEST_F(DiscoveryInNamespace, ShrinkingEndsAtAboutTheTimeout)
{
    DiscoveryClient client("2120", "2121", 1000, DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE);
    const FakeServer server(2120, {FakeServer::answer(200, "uid-1"), FakeServer::answer(500, "uid-2"),
                                   FakeServer::answer(700, "uid-3"), FakeServer::answer(1400, "uid-4")});
    const Outcome outcome = discover(client);
    ASSERT_EQ(outcome.found.size(), 3u);
    EXPECT_EQ(outcome.found.back().uid, "uid-3");
    // Finding 3 at 700 ms must not end the run early; 800 leaves slack below the 1000 ms time-out.
    EXPECT_GE(outcome.elapsedMs, 800);
}

TEST_F(DiscoveryInNamespace, WithoutShrinkingAnswersKeepItGoing)
{
    DiscoveryClient client("2125", "2126", 500, DCF_PER_INTERFACE);
    std::vector<FakeServer::Send> plan;
    for (int i = 1; i <= 6; ++i) {
        // Answers come every 250 ms, up to 1500 ms; each is within 500 ms of the previous one, so
        // each moves the deadline.
        plan.push_back(FakeServer::answer(250 * i, "uid-" + std::to_string(i)));
    }
    const FakeServer server(2125, plan);
    const Outcome outcome = discover(client);
    EXPECT_EQ(outcome.found.size(), 6u);
    EXPECT_GE(outcome.elapsedMs, 1500 + 400) << "the last answer at 1500 ms, then a whole time-out";
}

TEST_F(DiscoveryInNamespace, OwnQueryComingBackIsDropped)
{
    // 0u + makes both elements unsigned int, so the braced list deduces one type.
    for (const unsigned int flags : {0u + DCF_SHRINK_TIMEOUT, 0u + (DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE)}) {
        SCOPED_TRACE(flags);
        // The trace level captures the dump of each received datagram.
        const LogCapture log(common::LogLevel::TraceLo);
        // Query and answers on one port: the client hears its own broadcast.
        DiscoveryClient client("2130", "2130", 300, flags);
        const Outcome outcome = discover(client);
        EXPECT_TRUE(outcome.found.empty());
        std::size_t queriesHeard = 0;
        for (const LogCapture::Record &record : log.records()) {
            const std::string text = LogCapture::textOf(record.line);
            // Counts log lines for a datagram received on port 2130 that starts with the query
            // start marker 0x5A.
            queriesHeard += text.find("/I2130 << 5a 00 00 01") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(queriesHeard, 1u) << "the query came back and was looked at";
    }
}

TEST_F(DiscoveryInNamespace, ResponsePortThatIsNoNumberFailsAtTheFirstSocket)
{
    for (const unsigned int flags : {0u, 0u + DCF_PER_INTERFACE}) {
        // The response port "abc" is no number, and this must fail for both socket set-ups.
        DiscoveryClient client("2135", "abc", 300, flags);
        try {
            // An empty callback is enough, because the exception comes before any answer is
            // received.
            client.doDiscovery({});
            ADD_FAILURE() << "no exception";
        } catch (const common::BadParameterException &e) {
            EXPECT_NE(std::string(e.what()).find("]: Local UDP port must be a number"), std::string::npos) << e.what();
        }
    }
}

TEST_F(DiscoveryInNamespace, EmptyCallbackListensToTheEnd)
{
    vezudesim::Simulator simulator(simulatorConfig(2140, "uid-a", "only"));
    simulator.start();
    DiscoveryClient client("2140", "2141", 300, DCF_SHRINK_TIMEOUT);
    const Clock::time_point start = Clock::now();
    client.doDiscovery({});
    // An empty callback receives nothing but still listens; 240 of 300 ms allows for slack.
    EXPECT_GE(millisecondsSince(start), 240);
    simulator.stop();
    // The simulator still answered the one query.
    EXPECT_EQ(simulator.discovery()->answered(), 1u);
}

namespace {

// A vezude-sim program of its own, stopped with SIGTERM at the end.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const std::vector<std::string> &options)
    {
        // The child's stdout goes to the pipe's write end, and the parent keeps only the read end
        // for waitForPort.
        int out[2];
        if (::pipe(out) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::vector<std::string> arguments = {VEZUDE_SIM_PATH};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (std::string &argument : arguments) {
            // argv points into the buffers of arguments, which outlive the posix_spawn call.
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn returns an error number instead of setting errno; argv[0] is used as a path.
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        if (spawned != 0) {
            ::close(m_out);
            throw std::runtime_error("cannot start " + arguments[0]);
        }
    }

    ~SimulatorProcess()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        ::close(m_out);
    }

    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // The TCP port from the "listening on 127.0.0.1:<port>" line; 0 when it does not come.
    std::uint16_t waitForPort()
    {
        const std::string announcement = "listening on 127.0.0.1:";
        std::string text;
        const Clock::time_point start = Clock::now();
        // Reads output in 100 ms poll slices for up to 5000 ms, accumulating it until the
        // announcement is found.
        while (millisecondsSince(start) < 5000) {
            pollfd entry{m_out, POLLIN, 0};
            if (::poll(&entry, 1, 100) == 1) {
                char chunk[256];
                const ssize_t count = ::read(m_out, chunk, sizeof(chunk));
                // End of file or a read error means the announcement will not come, so the result
                // is 0.
                if (count <= 0) {
                    break;
                }
                text.append(chunk, static_cast<std::size_t>(count));
            }
            const std::size_t at = text.find(announcement);
            // Waiting for the newline keeps a port number split across two reads from being parsed
            // half, for example "...:401" before "23\n".
            const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) {
                const std::size_t digits = at + announcement.size();
                return static_cast<std::uint16_t>(std::stoul(text.substr(digits, end - digits)));
            }
        }
        return 0;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

} // namespace

TEST_F(DiscoveryInNamespace, TwoSimulatorProgramsAreBothFound)
{
    const std::vector<std::string> common = {"--port",     "0",         "--no-demo",   "--discovery-port", "2145",
                                             "--app-type", "plant-sim", "--log-level", "Warning"};
    auto withOptions = [&common](std::vector<std::string> own) {
        // The common options come first, followed by each program's own options.
        own.insert(own.begin(), common.begin(), common.end());
        return own;
    };
    SimulatorProcess first(withOptions({"--uid", "p-1", "--app-name", "north", "--app-version", "1.1"}));
    SimulatorProcess second(withOptions({"--uid", "p-2", "--app-name", "south", "--app-version", "2.2"}));
    const std::uint16_t firstPort = first.waitForPort();
    const std::uint16_t secondPort = second.waitForPort();
    // A port of 0 means that program never announced its TCP port.
    ASSERT_NE(firstPort, 0);
    ASSERT_NE(secondPort, 0);
    DiscoveryClient client("2145", "2146", 500, DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE);
    const Outcome outcome = discover(client);
    const std::vector<DiscoveryInfo> expected = {
        {"north", "plant-sim", "1.1", "p-1", "127.0.0.1", {{std::to_string(firstPort), "vxprotocol", "1.0", false}}},
        {"south", "plant-sim", "2.2", "p-2", "127.0.0.1", {{std::to_string(secondPort), "vxprotocol", "1.0", false}}},
    };
    EXPECT_EQ(outcome.found, expected);
}

} // namespace vezedtest

namespace vezedtest {

namespace {

// What a listener on the query port saw of one query.
struct HeardQuery {
    // The address the query was sent to, taken from IP_PKTINFO.
    std::string destination;
    std::uint16_t sourcePort = 0;
    std::string queryId;
    std::uint16_t responsePort = 0;

    // Orders by destination only, which lets the three queries be sorted to match the expected
    // broadcast list.
    bool operator<(const HeardQuery &other) const { return destination < other.destination; }
};

// Listens on the query port and notes each query's destination address (which broadcast
// address it was sent to) and source port; answers each at its response port, with a uid that
// names the destination.
std::vector<HeardQuery> listenAndAnswer(int socket, int forMs)
{
    std::vector<HeardQuery> heard;
    const Clock::time_point start = Clock::now();
    while (millisecondsSince(start) < forMs) {
        pollfd entry{socket, POLLIN, 0};
        // A 50 ms poll lets the loop recheck the time limit.
        if (::poll(&entry, 1, 50) != 1) {
            continue;
        }
        std::array<std::uint8_t, 2048> buffer{};
        sockaddr_in from{};
        iovec piece{buffer.data(), buffer.size()};
        // Room for one in_pktinfo control message, aligned as cmsghdr requires.
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t count = ::recvmsg(socket, &message, 0);
        const cmsghdr *header = CMSG_FIRSTHDR(&message);
        // A failed receive passes size 0, which readQuery rejects.
        const auto query = vxprotocol::v2::readQuery(buffer.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
        if (!query || header == nullptr || header->cmsg_type != IP_PKTINFO) {
            continue;
        }
        in_pktinfo info{};
        // CMSG_DATA need not be aligned for in_pktinfo, so the data is copied out.
        std::memcpy(&info, CMSG_DATA(header), sizeof(info));
        char destination[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &info.ipi_addr, destination, sizeof(destination));
        heard.push_back({destination, ntohs(from.sin_port), query->queryId, query->responsePort});

        // The uid names the broadcast address the query came to, so the client's results show
        // which network each answer stands for.
        const Bytes answer = answerBytes(sampleAnswer(std::string("via-") + destination), query->queryId);
        sockaddr_in to = from;
        // Sent from the listener socket to the query's source address at the response port the
        // query names.
        to.sin_port = htons(query->responsePort);
        ::sendto(socket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
    }
    return heard;
}

} // namespace

// Its own program run: the networks added here stay in the namespace until it ends.
TEST(DiscoveryOnThreeNetworks, OneQueryPerNetworkOnlyTheFirstSocketBoundAndReceiving)
{
    ASSERT_TRUE(onlyLoopbackUp());
    // Two more addresses on lo give the namespace three IPv4 networks.
    ASSERT_EQ(std::system("ip addr add 192.0.2.10/24 dev lo && ip addr add 198.51.100.10/24 dev lo"), 0);

    const int listener = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    ::setsockopt(listener, IPPROTO_IP, IP_PKTINFO, &on, sizeof(on));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(2150);
    // Bound to the wildcard address, so broadcasts to all three networks reach this one socket.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&any), sizeof(any)), 0);

    DiscoveryClient client("2150", "2151", 800, DCF_SHRINK_TIMEOUT | DCF_PER_INTERFACE);
    const std::vector<DiscoveryClient::InterfaceInfo> networks = {
        {"127.0.0.0", "127.255.255.255", "127.0.0.1", "255.0.0.0"},
        {"192.0.2.0", "192.0.2.255", "192.0.2.10", "255.255.255.0"},
        {"198.51.100.0", "198.51.100.255", "198.51.100.10", "255.255.255.0"},
    };
    // One entry per network, in the order shown.
    ASSERT_EQ(client.getInterfaces(), networks);

    std::vector<HeardQuery> heard;
    // The listener stops after 600 ms, inside the client's 800 ms time-out.
    std::thread server([&] { heard = listenAndAnswer(listener, 600); });
    const Outcome outcome = discover(client);
    server.join();
    ::close(listener);

    ASSERT_EQ(heard.size(), 3u);
    std::sort(heard.begin(), heard.end());
    // The client's id is built from this computer's name and the query port.
    const std::string queryId = vxprotocol::v2::makeQueryId(common::helpers::getComputerName(), "2150");
    const std::vector<std::string> destinations = {"127.255.255.255", "192.0.2.255", "198.51.100.255"};
    std::size_t fromResponsePort = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].destination, destinations[i]);
        EXPECT_EQ(heard[i].queryId, queryId);
        EXPECT_EQ(heard[i].responsePort, 2151);
        // Counts the queries sent from port 2151, the response port.
        fromResponsePort += heard[i].sourcePort == 2151 ? 1 : 0;
    }
    EXPECT_EQ(fromResponsePort, 1u) << "only the first socket is bound to the response port";
    EXPECT_EQ(heard[0].sourcePort, 2151) << "the first socket queries the first network";

    std::set<std::string> uids;
    for (const DiscoveryInfo &info : outcome.found) {
        uids.insert(info.uid);
    }
    // All three answers, sent to port 2151, reached the client.
    EXPECT_EQ(uids, (std::set<std::string>{"via-127.255.255.255", "via-192.0.2.255", "via-198.51.100.255"}));
}

} // namespace vezedtest
