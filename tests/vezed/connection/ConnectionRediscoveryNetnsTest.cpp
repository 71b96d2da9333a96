// Where the connection goes when others on the network claim the server's name: the server
// (a simulator asking for a login) on 127.0.0.2, a rogue of our own on 127.0.0.3 that answers
// discovery with the server's application name and counts every TCP connection it gets, and
// the server's new home, when it moves, on 127.0.0.4. A new address is followed only when a
// person says so or the profile lists it. Broadcasts, so only run through run-in-netns.
#include "ConnectionTestSupport.h"

#include "LogCapture.h"
#include "NetnsGuard.h"
#include "Simulator.h"

#include "vxprotocol/v2/DiscoveryAnswer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;

namespace {

constexpr std::uint16_t QUERY_PORT = 2205;
constexpr const char *RESPONSE_PORT = "2206";
constexpr const char *APP_NAME = "ze-vezude";
constexpr const char *SERVER_HOST = "127.0.0.2";
constexpr const char *ROGUE_HOST = "127.0.0.3";
constexpr const char *MOVED_HOST = "127.0.0.4";
constexpr const char *SERVER_UID = "vezude-sim@plant-hall-1";
constexpr const char *OTHER_UID = "vezude-sim@somewhere-else";

constexpr auto GET = ConnectionOperation::OPERATION_GET;

// Failed exchanges of any operation: without a salt the first one of a cycle is the salt's.
std::size_t failures(const ConnectionRecorder &r)
{
    std::size_t count = 0;
    for (const ConnectionRecorder::Status &status : r.status()) {
        count += status.success ? 0 : 1;
    }
    return count;
}

// Takes TCP connections on one address and closes them unread; counts them, so a test can
// prove that nothing, not even a login, ever reached this address.
class ConnectionCounter {
public:
    explicit ConnectionCounter(const std::string &host)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
            ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            if (m_socket >= 0) {
                ::close(m_socket);
            }
            throw std::runtime_error("cannot listen on " + host);
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~ConnectionCounter()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_socket);
    }
    ConnectionCounter(const ConnectionCounter &) = delete;
    ConnectionCounter &operator=(const ConnectionCounter &) = delete;

    std::uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int peer = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0) {
                ++m_accepted;
                ::close(peer);
            }
        }
    }

    int m_socket = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// Someone else on the network claiming the configured application: it answers discovery from
// its own address with `uid` and a vxprotocol service at its connection counter.
class Rogue {
public:
    explicit Rogue(const std::string &uid)
        : m_counter(ROGUE_HOST),
          m_responder(ROGUE_HOST, QUERY_PORT,
                      vxprotocol::v2::DiscoveryAnswer{
                          uid, APP_NAME, "vezude-sim", "5.1.2", {{m_counter.port(), "vxprotocol", "1.0", 0}}})
    {
        m_responder.start();
    }
    ~Rogue() { m_responder.stop(); }

    int connections() const { return m_counter.accepted(); }
    std::uint64_t answered() const { return m_responder.answered(); }

private:
    ConnectionCounter m_counter;
    vezudesim::DiscoveryResponder m_responder;
};

// The server: asks for a login, serves Tank.Level = `level`, answers discovery unless told not to.
std::unique_ptr<vezudesim::Simulator> startServer(const std::string &host, const std::string &level,
                                                  bool answersDiscovery = true, std::uint16_t port = 0)
{
    vezudesim::SimConfig config = vezudesim::parseSimConfig(
        R"({"demo": false, "variables": [{"name": "Tank.Level", "type": "T_INT", "default": ")" + level + R"("}]})");
    config.listen = host;
    config.port = port;
    config.users = {{"operator", "secret"}};
    config.discoveryPort = answersDiscovery ? QUERY_PORT : 0;
    config.appName = APP_NAME;
    config.uid = SERVER_UID;
    auto server = std::make_unique<vezudesim::Simulator>(config);
    server->start();
    return server;
}

enum class Fate {
    KEEPS_ANSWERING,
    GOES_AWAY,
    // Gone from its address, back on MOVED_HOST at another port with the same uid.
    MOVES,
};

struct RediscoveryCase {
    const char *name;
    bool uidInProfile;           // else the connection has to learn it
    bool serverAnswersDiscovery; // else there is nothing to learn it from
    std::vector<const char *> rogueUids;
    Fate fate;
    bool follows;        // the connection ends at the moved server
    const char *warning; // a Warning that contains this is expected; null: none
};

std::ostream &operator<<(std::ostream &out, const RediscoveryCase &c)
{
    return out << c.name;
}

std::size_t countRecords(const vezedtest::LogCapture &log, common::LogLevel level, const std::string &text)
{
    const auto records = log.records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const auto &record) {
        return record.level == level && record.line.find(text) != std::string::npos;
    }));
}

class ConnectionRediscoveryTest : public ::testing::TestWithParam<RediscoveryCase> {};

TEST_P(ConnectionRediscoveryTest, ConnectionGoesOnlyToTheConfiguredServer)
{
    ASSERT_TRUE(vezedtest::onlyLoopbackUp());
    const RediscoveryCase &c = GetParam();
    vezedtest::LogCapture log(common::LogLevel::Info);

    auto server = startServer(SERVER_HOST, "1", c.serverAnswersDiscovery);
    const std::string serverPort = std::to_string(server->port());
    std::vector<std::unique_ptr<Rogue>> rogues;
    for (const char *uid : c.rogueUids) {
        rogues.push_back(std::make_unique<Rogue>(uid));
    }

    vezedtest::ConnectionSettings settings;
    settings.host = SERVER_HOST;
    settings.port = QString::fromStdString(serverPort);
    settings.timeoutMs = 300;
    settings.intervalMs = 400;
    settings.userName = "operator";
    settings.password = "secret";
    settings.appName = APP_NAME;
    settings.serviceName = "vxprotocol";
    settings.serviceVersion = "1.0";
    settings.queryPort = QString::number(QUERY_PORT);
    settings.responsePort = RESPONSE_PORT;
    settings.discoveryTimeoutMs = 400;
    settings.appUid = c.uidInProfile ? SERVER_UID : "";
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();

    // Logged in and reading; a few cycles more give a rogue every chance to be taken.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(1)); }));
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= 5; }));
    EXPECT_EQ(connection->serverUid(), c.uidInProfile || c.serverAnswersDiscovery ? SERVER_UID : "");

    std::unique_ptr<vezudesim::Simulator> moved;
    if (c.fate != Fate::KEEPS_ANSWERING) {
        server.reset();
        if (c.fate == Fate::MOVES) {
            moved = startServer(MOVED_HOST, "2");
        }
        const auto away = std::chrono::steady_clock::now();
        if (c.follows) {
            ASSERT_TRUE(recorder.waitFor(
                [](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(2)); }, 40s));
            EXPECT_GE(std::chrono::steady_clock::now() - away, 19s);
            EXPECT_EQ(connection->currentHost(), MOVED_HOST);
            EXPECT_EQ(countRecords(log, common::LogLevel::Info,
                                   std::string("following the server ") + SERVER_UID + " from " + SERVER_HOST + ":" +
                                       serverPort + " to " + MOVED_HOST + ":" + std::to_string(moved->port())),
                      1u);
        } else {
            ASSERT_TRUE(recorder.waitFor(
                [&](const ConnectionRecorder &) { return countRecords(log, common::LogLevel::Warning, c.warning) > 0; },
                40s));
            EXPECT_GE(std::chrono::steady_clock::now() - away, 19s);
            // Refused, and still refusing: the exchanges keep failing, so the alarm stays.
            const std::size_t failed = recorder.read(failures);
            ASSERT_TRUE(recorder.waitFor([failed](const ConnectionRecorder &r) { return failures(r) >= failed + 3; }));
            EXPECT_EQ(recorder.read([](const ConnectionRecorder &r) { return r.status().back().success; }), false);
            EXPECT_EQ(connection->currentHost(), SERVER_HOST);
            EXPECT_EQ(connection->currentPort(), serverPort);
            EXPECT_FALSE(
                recorder.read([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(2)); }));
        }
    }
    connection.reset();

    if (c.warning == nullptr) {
        EXPECT_EQ(countRecords(log, common::LogLevel::Warning, "rediscovery"), 0u);
    } else {
        // Named once, not once per cycle.
        EXPECT_EQ(countRecords(log, common::LogLevel::Warning, c.warning), 1u);
    }
    for (const auto &rogue : rogues) {
        EXPECT_GT(rogue->answered(), 0u) << "the rogue was never asked, so the case proves nothing";
        EXPECT_EQ(rogue->connections(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Claims, ConnectionRediscoveryTest,
    ::testing::Values(
        RediscoveryCase{
            "RogueOfAnotherUidWhileTheServerWorks", false, true, {OTHER_UID}, Fate::KEEPS_ANSWERING, false, nullptr},
        RediscoveryCase{
            "RogueCopyingTheUidWhileTheServerWorks", false, true, {SERVER_UID}, Fate::KEEPS_ANSWERING, false, nullptr},
        // The only answer to the first cycle's query is the rogue's: a connection that followed
        // the first answer with the name would go there at once.
        RediscoveryCase{
            "RogueAloneAnswersWhileTheServerWorks", false, false, {SERVER_UID}, Fate::KEEPS_ANSWERING, false, nullptr},
        RediscoveryCase{"ServerDownAndARogueOfAnotherUidClaimsTheName",
                        true,
                        true,
                        {OTHER_UID},
                        Fate::GOES_AWAY,
                        false,
                        "is claimed by vezude-sim@somewhere-else at 127.0.0.3:"},
        RediscoveryCase{"ServerNeverToldItsUidIsNotFollowed",
                        false,
                        false,
                        {OTHER_UID},
                        Fate::GOES_AWAY,
                        false,
                        "the server's identity is unknown"},
        // Nothing in an answer tells the moved server from a copy of its uid: the move waits
        // for a person (MovedServerTest follows it).
        RediscoveryCase{"ServerMovesWithItsUid",
                        false,
                        true,
                        {},
                        Fate::MOVES,
                        false,
                        "until a person says so: it answers there instead of 127.0.0.2:"},
        RediscoveryCase{"ServerMovesAndARogueCopiesItsUid",
                        true,
                        true,
                        {SERVER_UID},
                        Fate::MOVES,
                        false,
                        "answers from more than one address"}),
    [](const ::testing::TestParamInfo<RediscoveryCase> &param) { return std::string(param.param.name); });

// The server goes away for longer than the (shortened) no-success limit, and its uid answers
// from another address: a copy, or the server itself, moved.
struct MoveCase {
    const char *name;
    bool copyAnswers;         // a rogue on ROGUE_HOST copies the server's name and uid
    bool serverMoves;         // the server comes back on MOVED_HOST (Tank.Level 2)
    bool listedInProfile;     // MOVED_HOST may be followed without asking
    bool personFollows;       // the operator taps Follow on the report
    bool serverReturns;       // the server comes back at its configured address (Tank.Level 3)
    const char *reportedHost; // the report names this address; null: no report
    const char *endsAt;       // where the connection is at the end
    int levelAtTheEnd;        // the value it reads there
};

std::ostream &operator<<(std::ostream &out, const MoveCase &c)
{
    return out << c.name;
}

class MovedServerTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovedServerTest, OnlyAPersonOrTheProfileMovesTheConnection)
{
    ASSERT_TRUE(vezedtest::onlyLoopbackUp());
    const MoveCase &c = GetParam();
    vezedtest::LogCapture log(common::LogLevel::Info);

    auto server = startServer(SERVER_HOST, "1");
    const std::uint16_t serverPort = server->port();
    std::unique_ptr<Rogue> copy;
    if (c.copyAnswers) {
        copy = std::make_unique<Rogue>(SERVER_UID);
    }

    vezedtest::ConnectionSettings settings;
    settings.host = SERVER_HOST;
    settings.port = QString::number(serverPort);
    settings.timeoutMs = 300;
    settings.intervalMs = 300;
    settings.userName = "operator";
    settings.password = "secret";
    settings.appName = APP_NAME;
    settings.serviceName = "vxprotocol";
    settings.serviceVersion = "1.0";
    settings.queryPort = QString::number(QUERY_PORT);
    settings.responsePort = RESPONSE_PORT;
    settings.discoveryTimeoutMs = 400;
    settings.appUid = SERVER_UID;
    settings.noSuccessLimitMs = 2000;
    if (c.listedInProfile) {
        settings.followWithoutAsking = {QStringLiteral("10.9.9.9:1"), QString::fromLatin1(MOVED_HOST)};
    }
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(1)); }));

    server.reset();
    std::unique_ptr<vezudesim::Simulator> moved;
    if (c.serverMoves) {
        moved = startServer(MOVED_HOST, "2");
    }

    if (c.reportedHost != nullptr) {
        ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return !r.moves().empty(); }, 15s));
        const vezed::MovedServerReport report =
            recorder.read([](const ConnectionRecorder &r) { return r.moves().front(); });
        EXPECT_EQ(report.name, APP_NAME);
        EXPECT_EQ(report.uid, SERVER_UID);
        EXPECT_EQ(report.configuredAddress(), QString("%1:%2").arg(SERVER_HOST).arg(serverPort));
        EXPECT_EQ(report.foundHost, c.reportedHost);
        EXPECT_LE(std::abs(QDateTime::currentMSecsSinceEpoch() - report.foundAtMs), 15000);
        // A few cycles more: waiting for a person sends nothing anywhere new.
        const std::size_t failed = recorder.read(failures);
        ASSERT_TRUE(recorder.waitFor([failed](const ConnectionRecorder &r) { return failures(r) >= failed + 3; }));
        EXPECT_EQ(connection->currentHost(), SERVER_HOST);
        if (c.serverReturns) {
            server = startServer(SERVER_HOST, "3", true, serverPort);
            ASSERT_TRUE(recorder.waitFor(
                [](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(3)); }, 5s));
            ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.withdrawals() == 1; }));
        }
        if (c.personFollows) {
            connection->followMovedServer(report.foundHost, report.foundPort);
        }
    } else if (c.serverReturns) {
        server = startServer(SERVER_HOST, "3", true, serverPort);
    }

    const int level = c.levelAtTheEnd;
    ASSERT_TRUE(recorder.waitFor(
        [level](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(level)); }, 15s));
    // A few cycles more, so a choice made late has been taken (or dropped) by now.
    const std::size_t reported = recorder.read([](const ConnectionRecorder &r) { return r.status().size(); });
    ASSERT_TRUE(
        recorder.waitFor([reported](const ConnectionRecorder &r) { return r.status().size() >= reported + 3; }));
    if (c.personFollows && c.serverReturns) {
        EXPECT_EQ(
            countRecords(log, common::LogLevel::Info, std::string("not following the server to ") + ROGUE_HOST + ":"),
            1u);
    }
    if (c.personFollows && c.serverMoves && !c.serverReturns) {
        EXPECT_EQ(countRecords(log, common::LogLevel::Info, "a person chose to"), 1u);
    }
    if (c.listedInProfile) {
        EXPECT_EQ(countRecords(log, common::LogLevel::Info, "without asking"), 1u);
    }

    // Followed and now the configured address answers again: back within one cycle.
    if (c.personFollows && c.serverMoves) {
        ASSERT_EQ(connection->currentHost(), MOVED_HOST);
        server = startServer(SERVER_HOST, "3", true, serverPort);
        const auto back = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(3)); }, 5s));
        // One cycle: the interval, the try at the configured address and the cycle's own
        // exchanges, each within the time-out.
        EXPECT_LE(std::chrono::steady_clock::now() - back, 300ms + 4 * 300ms + 200ms);
        EXPECT_EQ(countRecords(log, common::LogLevel::Info, "answers again: returning to it from 127.0.0.4:"), 1u);
    }
    EXPECT_EQ(connection->currentHost(), c.endsAt);
    // The report is made once for one address, however many rediscoveries hear it.
    EXPECT_EQ(recorder.read([](const ConnectionRecorder &r) { return r.moves().size(); }),
              c.reportedHost != nullptr ? 1u : 0u);
    connection.reset();

    if (copy) {
        EXPECT_GT(copy->answered(), 0u) << "the copy was never asked, so the case proves nothing";
        EXPECT_EQ(copy->connections(), 0) << "no salt request, proof, read or write may reach a copy";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MovedServerTest,
    ::testing::Values(
        // (a) The server is down and a copy of its uid answers: reported, never contacted.
        MoveCase{"CopyAnswersWhileTheServerIsDown", true, false, false, false, false, ROGUE_HOST, SERVER_HOST, 1},
        // (b) The server really moved and the operator follows it: values come from there.
        MoveCase{"PersonFollowsTheMovedServer", false, true, false, true, false, MOVED_HOST, SERVER_HOST, 2},
        // (d) The copy still answers when the server is back: the configured address wins, the
        // report is withdrawn and a late Follow does not reach the copy.
        MoveCase{"ConfiguredAddressWinsOverACopy", true, false, false, true, true, ROGUE_HOST, SERVER_HOST, 3},
        // (e) The profile lists the new address: followed without asking.
        MoveCase{"ListedAddressIsFollowedWithoutAsking", false, true, true, false, false, nullptr, MOVED_HOST, 2}),
    [](const ::testing::TestParamInfo<MoveCase> &param) { return std::string(param.param.name); });

} // namespace
