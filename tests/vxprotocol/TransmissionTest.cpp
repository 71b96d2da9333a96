/*
 * Drives vxprotocol::transmit and vxprotocol::exchange against FakeCommDev and against a loopback
 * listener that never answers. The fake records what is sent, plays back queued response pieces,
 * returns scripted send results and can run a hook on each receive. Tests check that partial
 * writes are resumed, that responses are read in chunks of at most 1024 bytes, and which device
 * failures and oversized headers raise. They also check that a Deadline with an injected clock
 * shrinks each receive wait to the time left, what is logged at trace level, and that a stop flag
 * or the timeout ends an exchange with a silent server.
 */
#include "vxprotocol/Transmission.h"

#include "vxprotocol/Exceptions.h"

#include "common/StoppedException.h"
#include "common/helpers/Deadline.h"

#include "FakeCommDev.h"
#include "LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vezedtest {

using testing::EndsWith;
using testing::ThrowsMessage;
using vxprotocol::Frame;

namespace {

const std::vector<std::uint8_t> ZERO_MAC(6, 0);

// Gives the exact bytes a request or queued answer takes on the wire, built with the same zero MAC
// and no flag.
std::vector<std::uint8_t> frameOf(const std::string &message)
{
    return Frame(std::string_view(message), ZERO_MAC, false).getFrame();
}

// A server on 127.0.0.1 that never says a word: the kernel completes every connection into the
// backlog and takes the request in, nobody ever answers. What a hung device looks like.
class SilentServer {
public:
    // Binds to port 0 so the kernel picks a free loopback port, then reads the port back with
    // getsockname. If any step fails, m_port stays empty and the test asserts on that.
    SilentServer() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
            ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            m_port = std::to_string(ntohs(address.sin_port));
        }
    }

    ~SilentServer()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }

    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    // Empty when the listener could not be set up.
    const std::string &port() const { return m_port; }

private:
    int m_socket;
    std::string m_port;
};

} // namespace

// "get(a;);" is 8 bytes, so the frame is 23. The fake takes 5, leaving 18, then 10, leaving 8, and
// the third call asks for the last 8.
TEST(Transmission, PartialWritesSendEveryByteInOrder)
{
    FakeCommDev dev;
    dev.sendResults = {5, 10, 100};
    dev.queueInPieces(frameOf("get_resp(a=1;);"), 1024);
    const vxprotocol::Message answer = vxprotocol::transmit(dev, vxprotocol::Message("get(a;);"), false);

    EXPECT_EQ(dev.sent, frameOf("get(a;);"));
    EXPECT_EQ(dev.sendCalls, (std::vector<int>{23, 18, 8})) << "each call asks for the remaining count";
    EXPECT_EQ(answer.rawMessage(), "get_resp(a=1;);");
}

// A 15-character response makes a 30-byte frame, fed one byte per call. The big one is 11 + 1985 +
// 3 = 1999 characters, a 2014-byte frame read as 1024 and then 990. "x" makes a 16-byte frame read
// in one call.
TEST(Transmission, ResponsesInSmallAndLargePieces)
{
    const std::string big = "get_resp(v=" + std::string(1985, 'x') + ";);";
    struct PieceCase {
        std::string response;
        std::size_t pieceSize;
        int receiveCalls;
    };
    const std::vector<PieceCase> cases = {
        {"get_resp(a=1;);", 1, 30}, // one call per byte
        {big, 4096, 2},             // 2,000+ bytes need two chunks of 1024
        {"x", 1024, 1},
    };
    for (const PieceCase &c : cases) {
        FakeCommDev dev;
        dev.queueInPieces(frameOf(c.response), c.pieceSize);
        EXPECT_EQ(vxprotocol::transmit(dev, vxprotocol::Message("get(a;);"), false).rawMessage(), c.response);
        EXPECT_EQ(dev.receiveCalls, c.receiveCalls) << c.response.size();
    }
}

// "get(a;)" without a trailing ';' is 7 bytes, giving the 22 in the message. The send failure
// happens before any receive is tried.
TEST(Transmission, DeviceFailuresNameTheDeviceAndTheCounts)
{
    FakeCommDev refusing;
    refusing.sendResults = {0};
    EXPECT_THAT([&] { vxprotocol::transmit(refusing, vxprotocol::Message("get(a;)"), false); },
                ThrowsMessage<common::CommunicationException>(
                    EndsWith("]: fake:1: sending data error, chunk send result: 0, expected up to: 22")));
    EXPECT_EQ(refusing.receiveCalls, 0);

    FakeCommDev silent;
    silent.queueInPieces(frameOf("get_resp(a=1;);"), 10);
    // With the last piece gone, the next receive returns 0, which counts as a device failure.
    silent.pieces.pop_back(); // the rest never comes
    EXPECT_THAT([&] { vxprotocol::transmit(silent, vxprotocol::Message("get(a;)"), false); },
                ThrowsMessage<common::CommunicationException>(
                    EndsWith("]: fake:1: receiving data error, chunk receive result: 0, expected up to: 1024")));

    FakeCommDev negative;
    negative.sendResults = {-1};
    EXPECT_THROW(vxprotocol::transmit(negative, vxprotocol::Message("get(a;)"), false), common::CommunicationException);
}

TEST(Transmission, CorruptResponseRaisesTheFrameError)
{
    FakeCommDev dev;
    std::vector<std::uint8_t> bad = frameOf("get_resp(a=1;);");
    // The second-to-last byte is the second check byte, so the frame arrives whole but fails its
    // check.
    bad[bad.size() - 2] ^= 0xFF;
    dev.queueInPieces(bad, 1024);
    EXPECT_THROW(vxprotocol::transmit(dev, vxprotocol::Message("get(a;)"), false),
                 vxprotocol::VxFrameCorruptedException);
}

TEST(Transmission, AnswerAnnouncingMoreThanTheLimitFailsAtItsFirstChunk)
{
    // A header claiming a gibibyte, then filler without end: the first chunk is the last read.
    FakeCommDev dev;
    // Bytes 7..10 hold 0x40000000, the 1073741824 in the expected text, which is above the 64 MiB
    // default limit.
    std::vector<std::uint8_t> stream = {0xA1, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0};
    stream.resize(1024 * 64, 'z');
    dev.queueInPieces(stream, 1024);
    EXPECT_THAT([&] { vxprotocol::transmit(dev, vxprotocol::Message("get(a;)"), false); },
                ThrowsMessage<vxprotocol::VxFrameTooLongException>(
                    EndsWith("]: frame header announces a payload of 1073741824 bytes, more than the limit of "
                             "67108864 bytes")));
    // Only one receive call: the refusal comes at the first chunk, not after the 64 KiB of filler.
    EXPECT_EQ(dev.receiveCalls, 1);
}

// Each receive advances a fake clock, and the recorded timeouts show each wait limited to the
// budget left. At 200 ms per byte: 500, then 300, then 100, then 600 ms have passed with 3 bytes
// in. At 170 ms: 500, 330, 160, then 510 ms have passed. Three 10-byte pieces at 100 ms each
// finish by 300 ms.
TEST(Transmission, DeadlineBoundsTheWholeAnswerHoweverItTrickles)
{
    using common::helpers::Deadline;
    using std::chrono::milliseconds;
    struct TrickleCase {
        const char *title;
        std::size_t pieceSize;
        milliseconds perReceive; // how long each receive takes on the fake clock
        bool answered;
        std::vector<int> timeouts;
        const char *complaint;
    };
    // "get_resp(a=1;);" makes a frame of 30 bytes; the budget is 500 ms.
    const std::vector<TrickleCase> cases = {
        {"one byte every 200 ms is cut off",
         1,
         milliseconds(200),
         false,
         {500, 300, 100},
         "]: fake:1: no complete answer within the 500 ms the exchange may take (3 bytes received)"},
        {"waits shrink to what is left, rounded up",
         1,
         milliseconds(170),
         false,
         {500, 330, 160},
         "]: fake:1: no complete answer within the 500 ms the exchange may take (3 bytes received)"},
        {"pieces in time complete the answer", 10, milliseconds(100), true, {500, 400, 300}, ""},
        {"an answer in one piece takes one wait", 1024, milliseconds(499), true, {500}, ""},
    };
    for (const TrickleCase &c : cases) {
        SCOPED_TRACE(c.title);
        // A default time_point serves as the start of the fake clock, and the Deadline measures
        // its 500 ms from it.
        const Deadline::Clock::time_point start{};
        Deadline::Clock::time_point now = start;
        FakeCommDev dev;
        dev.queueInPieces(frameOf("get_resp(a=1;);"), c.pieceSize);
        dev.onReceive = [&] { now += c.perReceive; };
        Frame frame(std::string_view("get(a;);"), ZERO_MAC, false);
        const Deadline deadline(milliseconds(500), start);
        // The last argument is the clock transmit reads, so time moves only when the fake's
        // onReceive hook advances now.
        const auto run = [&] { vxprotocol::transmit(dev, frame, false, deadline, [&] { return now; }); };
        if (c.answered) {
            ASSERT_NO_THROW(run());
            EXPECT_EQ(frame.getMessageView(), "get_resp(a=1;);");
        } else {
            EXPECT_THAT(run, ThrowsMessage<common::CommunicationException>(EndsWith(c.complaint)));
        }
        EXPECT_EQ(dev.receiveTimeouts, c.timeouts);
    }
}

TEST(Transmission, DeadlineFailuresSayWhatWasLeft)
{
    using common::helpers::Deadline;
    using std::chrono::milliseconds;
    const Deadline::Clock::time_point start{};
    const Deadline deadline(milliseconds(300), start);

    // Nothing within the whole wait: the wait was all that was left.
    FakeCommDev silent;
    Frame request(std::string_view("get(a;);"), ZERO_MAC, false);
    // The clock never moves, so the single wait gets the full 300 ms. When the fake delivers
    // nothing, the deadline error is reported instead of a device error.
    EXPECT_THAT([&] { vxprotocol::transmit(silent, request, false, deadline, [&] { return start; }); },
                ThrowsMessage<common::CommunicationException>(EndsWith(
                    "]: fake:1: no complete answer within the 300 ms the exchange may take (0 bytes received)")));
    EXPECT_EQ(silent.receiveTimeouts, std::vector<int>{300});

    // The time is gone before the request is out: nothing is sent, nothing awaited.
    FakeCommDev late;
    Frame second(std::string_view("get(a;);"), ZERO_MAC, false);
    // The clock already reads start + 300 ms, so the deadline is met before sending and the
    // request's 23 bytes never leave.
    EXPECT_THAT([&] { vxprotocol::transmit(late, second, false, deadline, [&] { return start + milliseconds(300); }); },
                ThrowsMessage<common::CommunicationException>(EndsWith(
                    "]: fake:1: request not sent within the 300 ms the exchange may take (0 of 23 bytes sent)")));
    EXPECT_TRUE(late.sent.empty());
    EXPECT_EQ(late.receiveCalls, 0);

    // A device failure keeps its own words.
    FakeCommDev broken;
    broken.sendResults = {-1};
    Frame third(std::string_view("get(a;);"), ZERO_MAC, false);
    // With time still left, a send result of -1 keeps the device's own error text instead of a
    // deadline message.
    EXPECT_THAT([&] { vxprotocol::transmit(broken, third, false, deadline, [&] { return start; }); },
                ThrowsMessage<common::CommunicationException>(
                    EndsWith("]: fake:1: sending data error, chunk send result: -1, expected up to: 23")));
}

TEST(Transmission, TraceRecordsOnlyAtTraceAndRequestBeforeReceiving)
{
    {
        LogCapture capture(common::LogLevel::Trace);
        FakeCommDev dev;
        dev.queueInPieces(frameOf("get_resp(a=1;);"), 1024);
        // 99 marks "not yet recorded", so only the log count at the first receive is kept. A count
        // of 1 there proves the request line was logged before any receive.
        std::size_t recordsAtFirstReceive = 99;
        dev.onReceive = [&] {
            if (recordsAtFirstReceive == 99) {
                recordsAtFirstReceive = capture.records().size();
            }
        };
        vxprotocol::transmit(dev, vxprotocol::Message("get(a;);"), true);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(recordsAtFirstReceive, 1u);
        EXPECT_EQ(LogCapture::textOf(records[0].line), "fake:1 >> get(a;);");
        EXPECT_EQ(LogCapture::textOf(records[1].line), "fake:1 << get_resp(a=1;);");
        EXPECT_EQ(records[0].level, common::LogLevel::Trace);
    }
    // A capture at TraceHi with logging requested, and one at TraceLo without it, both see no
    // records.
    for (bool log : {true, false}) {
        LogCapture capture(log ? common::LogLevel::TraceHi : common::LogLevel::TraceLo);
        FakeCommDev dev;
        dev.queueInPieces(frameOf("get_resp(a=1;);"), 1024);
        vxprotocol::transmit(dev, vxprotocol::Message("get(a;);"), log);
        EXPECT_TRUE(capture.records().empty());
    }
}

TEST(Transmission, CommandListsGoOutAsOneMessageAndComeBackAsCommands)
{
    FakeCommDev dev;
    // Both response commands arrive in one frame and are cut apart, and the stale entry in the
    // output vector is replaced.
    dev.queueInPieces(frameOf("credentials_resp(salt=abc;);get_resp(a=1;b=2;);"), 1024);
    const std::vector<vxprotocol::Command> query = {vxprotocol::Command("credentials(username=op;)"),
                                                    vxprotocol::Command("get(a;b;)")};
    std::vector<vxprotocol::Command> response = {vxprotocol::Command("stale()")};
    vxprotocol::transmit(dev, query, response, false);

    EXPECT_EQ(dev.sent, frameOf("credentials(username=op;);get(a;b;);"));
    ASSERT_EQ(response.size(), 2u);
    EXPECT_EQ(response[0].name(), "credentials_resp");
    EXPECT_EQ(response[1].content(), "get_resp(a=1;b=2;)");
}

TEST(Transmission, FrameExchangeLeavesTheResponseInTheFrame)
{
    FakeCommDev dev;
    // Pieces of 3 bytes make the answer trickle in, and it is left in the same Frame that carried
    // the request.
    dev.queueInPieces(frameOf("set_resp();"), 3);
    Frame frame(std::string_view("set(a=1;);"), ZERO_MAC, false);
    vxprotocol::transmit(dev, frame, false);
    EXPECT_EQ(frame.getMessageView(), "set_resp();");
}

// With the stop raised after 150 ms and a 10 s timeout, the stop ends the exchange and raises
// StoppedException. In the other two cases, the 300 ms timeout ends it with a
// CommunicationException.
TEST(Transmission, ExchangeWithASilentServerEndsSoonOnTheStopAndOnlyThenSaysStopped)
{
    using std::chrono::milliseconds;
    struct StopCase {
        const char *name;
        bool withFlag;
        bool raised;
        milliseconds timeout;
    };
    // Raised long before the time-out, the stop ends the exchange; otherwise the time-out does.
    const std::vector<StopCase> cases = {
        {"stop raised from another thread", true, true, milliseconds(10000)},
        {"flag given, never raised", true, false, milliseconds(300)},
        {"no flag", false, false, milliseconds(300)},
    };
    static constexpr milliseconds STOP_AFTER(150);
    const SilentServer server;
    ASSERT_FALSE(server.port().empty());
    // A capture at Critical level keeps the exchange's lower-level log lines out of the test
    // output.
    LogCapture quiet(common::LogLevel::Critical);
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        common::StopFlag stop{false};
        const std::vector<vxprotocol::Command> query = {vxprotocol::Command("credentials(username=op;)")};
        std::vector<vxprotocol::Command> response;
        Frame frame;
        const auto run = [&] {
            vxprotocol::exchange("127.0.0.1", server.port(), c.timeout, query, response, frame,
                                 c.withFlag ? &stop : nullptr);
        };
        const auto start = std::chrono::steady_clock::now();
        // The stopper thread is a jthread held in an optional, so it joins when the iteration ends
        // and never outlives stop.
        std::optional<std::jthread> stopper;
        if (c.raised) {
            stopper.emplace([&stop] {
                std::this_thread::sleep_for(STOP_AFTER);
                stop = true;
            });
        }
        if (c.raised) {
            EXPECT_THAT(run, ThrowsMessage<common::StoppedException>(
                                 EndsWith("]: 127.0.0.1:" + server.port() + " stopped while waiting to receive")));
        } else {
            EXPECT_THAT(run, ThrowsMessage<common::CommunicationException>(EndsWith(
                                 "no complete answer within the 300 ms the exchange may take (0 bytes received)")));
        }
        const auto elapsed = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        // The exchange must not end before the stop or the timeout, and must end within a second.
        EXPECT_GE(elapsed, c.raised ? STOP_AFTER : c.timeout);
        EXPECT_LT(elapsed, milliseconds(1000));
    }
}

} // namespace vezedtest
