/*
 * Drives TcpClient against a loopback listener and plays the server end itself. The tests cover
 * connection set-up, traffic and its trace logging, time-outs, peer closes, shutdown, flush,
 * failed connects, wrapping an accepted descriptor, destruction and the stop flag. Connection
 * builds the client first and then accepts its pending connection, so each test starts with both
 * ends ready. When a read must see several bytes, the test first calls waitUntilQueued until the
 * kernel holds them all, because a receive takes whatever is queued at that moment. LogCapture,
 * created before the calls of interest, collects the records compared, and the failure tests check
 * that descriptor and use-reference counts return to their earlier values.
 */
#include "common/network/TcpClient.h"

#include "common/Exceptions.h"
#include "common/StoppedException.h"
#include "common/network/SocketFunctions.h"

#include "LogCapture.h"
#include "NetworkTestSupport.h"

#include <netinet/tcp.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vezedtest {

using common::LogLevel;
using common::network::OperationType;
using common::network::TcpClient;

namespace {

// Time-out in milliseconds for most clients; the elapsed-time checks below measure against it.
constexpr int SHORT_TIMEOUT = 100;

// A connected client and the server's end of the connection, played by the test.
struct Connection {
    // Declared before client and server so that it exists, with its port, when the constructor
    // connects, and so that it is destroyed after them.
    LoopbackListener listener;
    std::unique_ptr<TcpClient> client;
    TestFd server;

    explicit Connection(int timeout)
    {
        // The connect completes against the listen backlog, so the accept that follows finds the
        // connection already queued.
        client = std::make_unique<TcpClient>("127.0.0.1", listener.port(), timeout);
        server = listener.accept();
        if (server.get() == -1) {
            throw std::runtime_error("no connection to accept");
        }
    }

    // Matches the "host:port" form the client uses for its own description, built from the host
    // and port text it was given.
    std::string description() const { return "127.0.0.1:" + listener.port(); }
};

// Waits (polling, for at most half a minute) until `count` bytes are queued for the client, so
// a read sees all of them.
bool waitUntilQueued(int fd, int count)
{
    // 6000 polls 5 ms apart make the thirty-second limit; FIONREAD gives the number of bytes
    // waiting to be read.
    for (int attempt = 0; attempt < 6000; ++attempt) {
        int queued = 0;
        if (::ioctl(fd, FIONREAD, &queued) == 0 && queued >= count) {
            return true;
        }
        ::usleep(5000);
    }
    return false;
}

} // namespace

TEST(TcpClient, ConnectsAndDescribesItselfByTheGivenHostAndPort)
{
    Connection connection(SHORT_TIMEOUT);
    EXPECT_EQ(connection.client->getDescription(), connection.description());
    EXPECT_EQ(
        common::network::getPeerInfo(connection.client->getSocket()),
        common::network::SocketInfo("127.0.0.1", static_cast<std::uint16_t>(std::stoi(connection.listener.port()))));
    // The client switches its socket to non-blocking mode.
    EXPECT_NE(::fcntl(connection.client->getSocket(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(TcpClient, SendsAndReceivesAndLogsTheTrafficAtTraceLo)
{
    Connection connection(SHORT_TIMEOUT);
    LogCapture capture;
    const std::string request = "hello";
    EXPECT_EQ(connection.client->sendData(request.data(), static_cast<int>(request.size())), 5);
    EXPECT_EQ(readFor(connection.server.get(), 500, request.size()), request);

    sendAll(connection.server.get(), "abc");
    std::array<char, 3> buffer{};
    ASSERT_TRUE(waitUntilQueued(connection.client->getSocket(), 3));
    EXPECT_EQ(connection.client->receiveData(buffer.data(), 3), 3);
    EXPECT_EQ(std::string(buffer.data(), 3), "abc");

    const std::string prefix = "SOCKET " + connection.description();
    // Each transfer is logged as lower-case hex bytes, each followed by a space, with ">>" for
    // sent and "<<" for received. So "hello" becomes 68 65 6c 6c 6f.
    EXPECT_EQ(logTexts(capture, LogLevel::TraceLo),
              (std::vector<std::string>{prefix + " >> 68 65 6c 6c 6f ", prefix + " << 61 62 63 "}));
}

TEST(TcpClient, NothingArrivingWithinTheTimeoutReturnsZeroAndLogsNothing)
{
    Connection connection(SHORT_TIMEOUT);
    LogCapture capture;
    std::array<char, 16> buffer{};
    struct Call {
        const char *name;
        std::function<int()> receive;
    };
    // All three forms must give 0 when nothing arrives, whether the time-out is the client's
    // default or passed in.
    const std::vector<Call> calls = {
        {"receiveAnyData with the default time-out",
         [&] { return connection.client->receiveAnyData(buffer.data(), 16); }},
        {"receiveAnyData with its own time-out",
         [&] { return connection.client->receiveAnyData(buffer.data(), 16, SHORT_TIMEOUT); }},
        {"receiveData", [&] { return connection.client->receiveData(buffer.data(), 16, SHORT_TIMEOUT); }},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(call.receive(), 0);
        const long long elapsed = millisecondsSince(start);
        // The 10 ms of slack below the time-out allows for clock granularity; the upper bound only
        // catches a wait that ignores the time-out.
        EXPECT_GE(elapsed, SHORT_TIMEOUT - 10);
        EXPECT_LT(elapsed, 2000);
    }
    // A wait that receives nothing is not logged.
    EXPECT_TRUE(capture.records().empty());
}

TEST(TcpClient, PeerThatClosesMakesTheReceiveThrowNeverReturnZero)
{
    struct CloseCase {
        const char *name;
        bool reset;
        const char *errnoText;
    };
    // An orderly close reaches the client as a read of 0 and is reported with errno 0; a reset is
    // reported with 104 (ECONNRESET on Linux). Either way receive throws, so a return of 0 keeps
    // meaning a time-out.
    const std::vector<CloseCase> cases = {
        {"orderly close", false, "0"},
        {"reset", true, "104"},
    };
    std::array<char, 8> buffer{};
    const std::vector<std::pair<const char *, std::function<void(TcpClient &)>>> receives = {
        {"receiveAnyData", [&](TcpClient &client) { client.receiveAnyData(buffer.data(), 8, SHORT_TIMEOUT); }},
        {"receiveData", [&](TcpClient &client) { client.receiveData(buffer.data(), 8); }},
    };
    for (const CloseCase &c : cases) {
        for (const auto &receive : receives) {
            SCOPED_TRACE(std::string(c.name) + ", " + receive.first);
            Connection connection(SHORT_TIMEOUT);
            if (c.reset) {
                // Setting linger on with a zero time makes close abort the connection with a reset
                // instead of a normal close.
                const linger abort{1, 0};
                ::setsockopt(connection.server.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
            }
            connection.server.reset();
            EXPECT_EQ(thrownText<common::ReceiveException>([&] { receive.second(*connection.client); }),
                      connection.description() + " TcpClient::receive() errno: " + c.errnoText);
        }
    }
}

TEST(TcpClient, ReceiveDataReturnsWhatCameBeforeTheTimeoutCutItShort)
{
    Connection connection(SHORT_TIMEOUT);
    const std::string part(40, 'x');
    sendAll(connection.server.get(), part);
    std::array<char, 100> buffer{};
    // Only 40 of the 100 bytes arrive, and after the time-out receiveData returns those 40 rather
    // than 0 or an exception.
    EXPECT_EQ(connection.client->receiveData(buffer.data(), 100), 40);
    EXPECT_EQ(std::string(buffer.data(), 40), part);
}

TEST(TcpClient, ReceiveDataCollectsPiecesUntilTheSizeIsReached)
{
    // A time-out no loaded machine reaches: the client waits for the late piece, however late.
    Connection connection(60000);
    sendAll(connection.server.get(), "01234");
    std::array<char, 10> buffer{};
    ASSERT_TRUE(waitUntilQueued(connection.client->getSocket(), 5));
    // The first read takes the five bytes queued now; the rest comes while the client waits.
    std::thread late([&] {
        ::usleep(50000);
        sendAll(connection.server.get(), "56789");
    });
    // The first read takes five bytes. receiveData then keeps waiting and reading until the five
    // sent by the thread make ten.
    const int count = connection.client->receiveData(buffer.data(), 10);
    late.join();
    EXPECT_EQ(count, 10);
    EXPECT_EQ(std::string(buffer.data(), 10), "0123456789");
}

TEST(TcpClient, ZeroOrNegativeSizesLeaveTheSocketAlone)
{
    Connection connection(3000);
    LogCapture capture;
    sendAll(connection.server.get(), "queued");
    ASSERT_TRUE(waitUntilQueued(connection.client->getSocket(), 6));
    std::array<char, 8> buffer{};
    // Both 0 and -1 make each call return 0 at once, with or without a time-out.
    for (const int size : {0, -1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(connection.client->receiveData(buffer.data(), size), 0);
        EXPECT_EQ(connection.client->receiveData(buffer.data(), size, 3000), 0);
        EXPECT_EQ(connection.client->receiveAnyData(buffer.data(), size, 3000), 0);
        EXPECT_EQ(connection.client->sendData("x", size), 0);
    }
    // None of them waited or read: a read would have taken the queued bytes at once.
    EXPECT_TRUE(capture.records().empty());
    // sendData sent nothing either, since the server reads nothing within 50 ms.
    EXPECT_EQ(readFor(connection.server.get(), 50), "");
    // The six queued bytes were left for this read.
    EXPECT_EQ(connection.client->receiveData(buffer.data(), 6), 6);
    EXPECT_EQ(std::string(buffer.data(), 6), "queued");
}

TEST(TcpClient, FlushPurgesPendingInputInPiecesOfSixtyFourBytes)
{
    Connection connection(SHORT_TIMEOUT);
    const std::string pending(150, '\x5a');
    sendAll(connection.server.get(), pending);
    ASSERT_TRUE(waitUntilQueued(connection.client->getSocket(), 150));
    LogCapture capture;

    // The 150 queued bytes are read as 64 + 64 + 22, and each piece is logged under the purge
    // prefix.
    EXPECT_EQ(connection.client->flush(), 0);

    const std::string purgePrefix = "SOCKET(PURG) " + connection.description() + " << ";
    std::vector<std::size_t> purged;
    for (const std::string &text : logTexts(capture, LogLevel::TraceLo)) {
        // rfind from position 0 is a starts-with test, so other TraceLo records are ignored.
        if (text.rfind(purgePrefix, 0) == 0) {
            purged.push_back(loggedByteCount(text, purgePrefix));
        }
    }
    EXPECT_EQ(purged, (std::vector<std::size_t>{64, 64, 22}));
    std::array<char, 8> buffer{};
    // Nothing is left after the flush, so a short receive times out.
    EXPECT_EQ(connection.client->receiveAnyData(buffer.data(), 8, 20), 0);
}

TEST(TcpClient, FlushOnAQuietConnectionReturnsZeroAfterItsShortWait)
{
    Connection connection(3000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.client->flush(), 0);
    // Even with nothing to purge, flush waits at least 4 ms. With 30 passed it waits about that
    // long, and the 2 ms of slack covers timer rounding.
    EXPECT_GE(millisecondsSince(start), 4);
    EXPECT_EQ(connection.client->flush(30), 0);
    EXPECT_GE(millisecondsSince(start), 4 + 30 - 2);
    EXPECT_LT(millisecondsSince(start), 1500);
}

TEST(TcpClient, ShutdownStopsTheChosenDirections)
{
    // OPERATIONTYPE_NONE stops nothing and RECEIVE ends reads only. SEND ends writes, so the
    // server sees the end of the stream and can still answer. BOTH ends both directions.
    enum class Receive { TimesOut, GetsServersAnswer, Throws };
    struct ShutdownCase {
        OperationType operation;
        bool sendWorks;
        Receive receive;
    };
    // The server answers "ok" once it sees the end of the client's stream.
    const std::vector<ShutdownCase> cases = {
        {common::network::OPERATIONTYPE_NONE, true, Receive::TimesOut},
        {common::network::OPERATIONTYPE_RECEIVE, true, Receive::Throws},
        {common::network::OPERATIONTYPE_SEND, false, Receive::GetsServersAnswer},
        {common::network::OPERATIONTYPE_BOTH, false, Receive::Throws},
    };
    for (const ShutdownCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        Connection connection(SHORT_TIMEOUT);
        connection.client->shutdown(c.operation);
        if (c.sendWorks) {
            EXPECT_EQ(connection.client->sendData("a", 1), 1);
            EXPECT_EQ(readFor(connection.server.get(), 200, 1), "a");
        } else {
            EXPECT_EQ(thrownText<common::SendException>([&] { connection.client->sendData("a", 1); }),
                      connection.description() + " socket send function failed, error code: 32");
            EXPECT_EQ(readFor(connection.server.get(), 200), ""); // end of stream
            sendAll(connection.server.get(), "ok");
        }
        std::array<char, 8> buffer{};
        switch (c.receive) {
        case Receive::TimesOut:
            EXPECT_EQ(connection.client->receiveAnyData(buffer.data(), 8, 20), 0);
            break;
        case Receive::GetsServersAnswer:
            EXPECT_EQ(connection.client->receiveData(buffer.data(), 2), 2);
            EXPECT_EQ(std::string(buffer.data(), 2), "ok");
            break;
        case Receive::Throws:
            // Only the fixed part of the message is checked, because the errno reported differs
            // between these cases.
            EXPECT_NE(thrownText<common::ReceiveException>([&] {
                          connection.client->receiveAnyData(buffer.data(), 8);
                      }).find(" TcpClient::receive() errno: "),
                      std::string::npos);
            break;
        }
    }
}

TEST(TcpClient, ShutdownRejectsAnUnknownOperation)
{
    Connection connection(SHORT_TIMEOUT);
    // An out-of-range operation type is rejected without shutting anything down, so the connection
    // can still send.
    EXPECT_EQ(
        thrownText<common::BadParameterException>([&] { connection.client->shutdown(static_cast<OperationType>(4)); }),
        "invalid operation type");
    EXPECT_EQ(connection.client->sendData("a", 1), 1);
}

TEST(TcpClient, SendThatCannotProceedWithinTheTimeoutThrows)
{
    Connection connection(SHORT_TIMEOUT);
    // Small buffers on both ends and a server that never reads fill the path quickly.
    const int small = 4096;
    ::setsockopt(connection.client->getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    ::setsockopt(connection.server.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    // Each 64 KiB send fills the small buffers further. Once a send cannot progress within the
    // time-out it throws, and the sentinel text then ends the loop.
    const std::string chunk(65536, 'q');
    std::string text = "<nothing thrown>";
    for (int attempt = 0; attempt < 500 && text == "<nothing thrown>"; ++attempt) {
        text = thrownText<common::SendException>(
            [&] { EXPECT_GT(connection.client->sendData(chunk.data(), static_cast<int>(chunk.size())), 0); });
    }
    // The message names the select call, and result 0 means select timed out rather than failed.
    EXPECT_EQ(text.rfind(connection.description() + " socket select error. error code: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 11), ", result: 0") << text;
}

TEST(TcpClient, FailedConnectionsThrowAndLeaveNothingBehind)
{
    // A port that is bound but not listening refuses every connection.
    const TestFd closedPort = boundLoopbackSocket(SOCK_STREAM);
    const std::string refusedPort = std::to_string(localPortOf(closedPort.get()));
    // A listener whose single backlog place is taken ignores further attempts.
    LoopbackListener full(0);
    const TcpClient filler("127.0.0.1", full.port(), 1000);

    struct FailureCase {
        const char *name;
        std::string port;
        std::string expectedStart;
        std::string expectedPart;
        long long minimumMs;
    };
    // A refused port fails at once. The full backlog makes select return 0 after the 200 ms
    // time-out, with 190 as the lower bound to allow for timer slack. A service name the resolver
    // cannot map fails in getaddrinfo.
    const std::vector<FailureCase> cases = {
        {"nothing listens", refusedPort, "127.0.0.1:" + refusedPort + " Socket connection problem", "", 0},
        {"no answer within the time-out", full.port(),
         "127.0.0.1:" + full.port() + " Socket connection problem. Select: 0, err:", "", 190},
        {"port the resolver does not know", "no-such-service", "error getaddrinfo: ", ", err:", 0},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        const long descriptors = openDescriptorCount();
        const int useRefs = common::network::getWinsockUseRefCount();
        const auto start = std::chrono::steady_clock::now();
        const std::string text =
            thrownText<common::ConnectionException>([&] { const TcpClient client("127.0.0.1", c.port, 200); });
        const long long elapsed = millisecondsSince(start);
        EXPECT_EQ(text.rfind(c.expectedStart, 0), 0u) << text;
        EXPECT_NE(text.find(c.expectedPart), std::string::npos) << text;
        EXPECT_GE(elapsed, c.minimumMs);
        EXPECT_LT(elapsed, 1500);
        // A failed connect must close its socket and give back its use reference.
        EXPECT_EQ(openDescriptorCount(), descriptors);
        EXPECT_EQ(common::network::getWinsockUseRefCount(), useRefs);
    }
}

TEST(TcpClient, WrapsAnAcceptedSocketAndNamesItsPeer)
{
    LoopbackListener listener;
    TcpClient client("127.0.0.1", listener.port(), SHORT_TIMEOUT);
    TestFd accepted = listener.accept();
    ASSERT_NE(accepted.get(), -1);
    // The accepted socket starts in blocking mode, so the wrapping constructor below is what makes
    // it non-blocking.
    ASSERT_EQ(::fcntl(accepted.get(), F_GETFL) & O_NONBLOCK, 0);
    // Ownership passes to the TcpClient, which closes the descriptor; otherwise TestFd would close
    // it a second time.
    const int fd = accepted.release();

    TcpClient server(fd, SHORT_TIMEOUT);
    EXPECT_EQ(server.getSocket(), fd);
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    // A wrapped socket is described by its peer, here the client's local port.
    EXPECT_EQ(server.getDescription(), "127.0.0.1:" + std::to_string(localPortOf(client.getSocket())));
    EXPECT_EQ(server.sendData("pong", 4), 4);
    std::array<char, 4> buffer{};
    EXPECT_EQ(client.receiveData(buffer.data(), 4), 4);
    EXPECT_EQ(std::string(buffer.data(), 4), "pong");
}

TEST(TcpClient, WrappingASocketWithoutPeerThrowsAndLeavesItToTheCaller)
{
    const TestFd unconnected(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    for (const int fd : {unconnected.get(), -1}) {
        SCOPED_TRACE(fd);
        // Both an unconnected socket and -1 fail the peer lookup.
        EXPECT_EQ(thrownText<common::ConnectionException>([&] { const TcpClient client(fd, SHORT_TIMEOUT); }),
                  "getpeername() failed");
    }
    // The failed constructor does not close a descriptor it was handed, so TestFd still owns it.
    EXPECT_TRUE(isOpenDescriptor(unconnected.get()));
}

TEST(TcpClient, DestructionClosesTheSocketAndGivesTheReferenceBack)
{
    LoopbackListener listener;
    const int useRefs = common::network::getWinsockUseRefCount();
    int fd = -1;
    {
        const TcpClient client("127.0.0.1", listener.port(), SHORT_TIMEOUT);
        fd = client.getSocket();
        // Each live client holds one use reference.
        EXPECT_EQ(common::network::getWinsockUseRefCount(), useRefs + 1);
    }
    EXPECT_FALSE(isOpenDescriptor(fd));
    EXPECT_EQ(common::network::getWinsockUseRefCount(), useRefs);
    // The server's end sees the end of the stream at once.
    const TestFd server = listener.accept();
    pollfd entry{server.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 500), 1);
    char byte = 0;
    EXPECT_EQ(::recv(server.get(), &byte, 1, 0), 0);
}

TEST(TcpClient, StopFlagEndsEveryWaitSoonAndTheTimeOutStillHoldsWithoutIt)
{
    enum class Stage { Connect, Receive, Send };
    struct StopCase {
        const char *name;
        Stage stage;
        bool raised;
    };
    const std::vector<StopCase> cases = {
        {"connect to a full backlog, stopped", Stage::Connect, true},
        {"receive from a silent peer, stopped", Stage::Receive, true},
        {"send to a peer that reads nothing, stopped", Stage::Send, true},
        {"connect, flag never raised: the time-out ends it", Stage::Connect, false},
        {"receive, flag never raised: the time-out ends it", Stage::Receive, false},
        {"send, flag never raised: the time-out ends it", Stage::Send, false},
    };
    // A stopped wait must end long before this; one that is not stopped ends with its time-out.
    constexpr int LONG_TIMEOUT = 10000;
    // Raised cases use LONG_TIMEOUT, so only the stop can end them within a second; the others use
    // TIMEOUT and must end by it.
    constexpr int TIMEOUT = 300;
    // Declared static so the stopper lambda can use it without capturing it.
    static constexpr long long STOP_AFTER_MS = 150;
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        common::StopFlag stop{false};
        const int timeout = c.raised ? LONG_TIMEOUT : TIMEOUT;
        // For the connect, a listener whose single backlog place is taken ignores the attempt.
        LoopbackListener listener(c.stage == Stage::Connect ? 0 : 4);
        std::unique_ptr<TcpClient> filler;
        std::unique_ptr<TcpClient> client;
        TestFd server;
        if (c.stage == Stage::Connect) {
            filler = std::make_unique<TcpClient>("127.0.0.1", listener.port(), 1000);
        } else {
            client = std::make_unique<TcpClient>("127.0.0.1", listener.port(), timeout, &stop);
            server = listener.accept();
            ASSERT_NE(server.get(), -1);
        }
        if (c.stage == Stage::Send) {
            // Small buffers on both ends and a server that never reads fill the path quickly.
            const int small = 4096;
            ::setsockopt(client->getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
            ::setsockopt(server.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        }
        // Counted after setup, so only what the wait itself opens is compared at the end.
        const long descriptors = openDescriptorCount();
        const std::string chunk(65536, 'q');
        const auto wait = [&] {
            switch (c.stage) {
            case Stage::Connect: {
                const TcpClient connecting("127.0.0.1", listener.port(), timeout, &stop);
                break;
            }
            case Stage::Receive: {
                char byte = 0;
                EXPECT_EQ(client->receiveAnyData(&byte, 1), 0);
                break;
            }
            case Stage::Send:
                // Sending repeats until the buffers are full and a send must wait; the stop or the
                // time-out is what ends that wait.
                for (int attempt = 0; attempt < 500; ++attempt) {
                    EXPECT_GT(client->sendData(chunk.data(), static_cast<int>(chunk.size())), 0);
                }
                break;
            }
        };

        const auto start = std::chrono::steady_clock::now();
        // Raised from another thread, as the owner of a worker would.
        std::jthread stopper([&stop, raised = c.raised] {
            if (raised) {
                std::this_thread::sleep_for(std::chrono::milliseconds(STOP_AFTER_MS));
                stop = true;
            }
        });
        const std::string description = "127.0.0.1:" + listener.port();
        if (c.raised) {
            // Connect and send report the same stop text, while receive has its own.
            EXPECT_EQ(thrownText<common::StoppedException>(wait),
                      description + " stopped while waiting to " +
                          (c.stage == Stage::Receive ? "receive" : "send or connect"));
            const long long elapsed = millisecondsSince(start);
            EXPECT_GE(elapsed, STOP_AFTER_MS);
            EXPECT_LT(elapsed, 1000);
        } else {
            if (c.stage == Stage::Connect) {
                const std::string text = thrownText<common::ConnectionException>(wait);
                EXPECT_EQ(text.rfind(description + " Socket connection problem. Select: 0, err:", 0), 0u) << text;
            } else if (c.stage == Stage::Send) {
                const std::string text = thrownText<common::SendException>(wait);
                EXPECT_EQ(text.substr(text.size() - 11), ", result: 0") << text;
            } else {
                // Without a stop, a silent peer makes receiveAnyData return 0 after the time-out
                // instead of throwing.
                wait();
            }
            const long long elapsed = millisecondsSince(start);
            EXPECT_GE(elapsed, TIMEOUT);
            EXPECT_LT(elapsed, 1500);
        }
        stopper.join();
        // A connect given up leaves no socket behind.
        EXPECT_EQ(openDescriptorCount(), descriptors);
    }
}

} // namespace vezedtest
