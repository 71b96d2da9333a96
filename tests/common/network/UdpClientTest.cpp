#include "common/network/UdpClient.h"

#include "common/Exceptions.h"
#include "common/network/SocketFunctions.h"

#include "LogCapture.h"
#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vezedtest {

using common::LogLevel;
using common::network::SocketInfo;
using common::network::UdpClient;
using common::network::UdpClientSocketFlags;
using common::network::USF_BIND;
using common::network::USF_BIND_ANY;
using common::network::USF_BROADCAST;
using common::network::USF_MULTICAST;
using common::network::USF_NONE;
using common::network::USF_REUSE_ADDRESS;

namespace {

// Timeout in milliseconds for the client's waits; the time-out test checks that an empty receive
// waits at least this long, less 10 ms of slack.
constexpr int SHORT_TIMEOUT = 100;

// The far end: a plain datagram socket on 127.0.0.1.
class Peer {
public:
    // The peer owns its descriptor through TestFd, so the socket closes when the peer goes out of
    // scope at the end of each test or loop pass.
    Peer() : m_fd(boundLoopbackSocket(SOCK_DGRAM)) {}

    // Returned as decimal text because UdpClient takes remote and local ports as strings.
    std::string port() const { return std::to_string(localPortOf(m_fd.get())); }

    // An empty string still sends one zero-length datagram, because sendto returns 0, which equals
    // the size. The empty-datagram test relies on this.
    void sendTo(std::uint16_t port, const std::string &data) const
    {
        const sockaddr_in address = loopbackAddress(port);
        if (::sendto(m_fd.get(), data.data(), data.size(), 0, reinterpret_cast<const sockaddr *>(&address),
                     sizeof(address)) != static_cast<ssize_t>(data.size())) {
            throw std::runtime_error("peer send failed");
        }
    }

    // One datagram and its sender's port, or nothing within the bound.
    std::optional<std::pair<std::string, std::uint16_t>> receive(int timeoutMs = 500) const
    {
        // poll returns 1 only when the socket is readable; 0 (time-out) and -1 (error) both end in
        // nullopt, so a test sees "nothing arrived" either way.
        pollfd entry{m_fd.get(), POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        // Datagrams above 2048 bytes would be cut to the buffer by recvfrom; the tests only read
        // short ones here.
        std::array<char, 2048> buffer{};
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t count =
            ::recvfrom(m_fd.get(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (count < 0) {
            return std::nullopt;
        }
        // The port is converted to host order, so it compares directly with the port from
        // getBoundSocketInfo.
        return std::make_pair(std::string(buffer.data(), static_cast<std::size_t>(count)), ntohs(from.sin_port));
    }

private:
    TestFd m_fd;
};

// A client bound to 127.0.0.1 on a port the system picks, talking to the peer.
UdpClient clientOf(const Peer &peer)
{
    // With USF_BIND and local port "0", the system picks a free port at construction, so the peer
    // can send to the client before the client sends anything.
    return UdpClient("127.0.0.1", peer.port(), SHORT_TIMEOUT, USF_BIND, "0");
}

std::uint16_t boundPort(UdpClient &client)
{
    // The second member of SocketInfo is the bound port; 0 means nothing has been bound yet.
    return client.getBoundSocketInfo().second;
}

} // namespace

TEST(UdpClient, DescribesItselfByRemoteAndLocalPort)
{
    struct DescriptionCase {
        const char *address;
        const char *port;
        UdpClientSocketFlags flags;
        const char *localPort;
        const char *expected;
    };
    // No bind bit: nothing is bound and nothing is sent.
    const std::vector<DescriptionCase> cases = {
        {"255.255.255.255", "2005", USF_BROADCAST, "2005", "UDP@255.255.255.255:O2005/I2005"},
        {"127.0.0.1", "2005", USF_NONE, "", "UDP@127.0.0.1:O2005/I2005"},
        {"127.0.0.1", "4001", USF_REUSE_ADDRESS, "5000", "UDP@127.0.0.1:O4001/I5000"},
        {"::1", "9", USF_NONE, "", "UDP@::1:O9/I9"},
    };
    // A fresh client per case; SCOPED_TRACE tags any failure with the expected text.
    for (const DescriptionCase &c : cases) {
        SCOPED_TRACE(c.expected);
        const UdpClient client(c.address, c.port, SHORT_TIMEOUT, c.flags, c.localPort);
        EXPECT_EQ(client.getDescription(), c.expected);
    }
}

// Each case sets the flag bits and the SO_BROADCAST and SO_REUSEADDR values the kernel should then
// report. Linux reports an option that is set as 1.
TEST(UdpClient, SetsTheSocketOptionsByTheFlagBits)
{
    struct OptionCase {
        UdpClientSocketFlags flags;
        int broadcast;
        int reuseAddress;
    };
    const std::vector<OptionCase> cases = {
        {USF_NONE, 0, 0},
        {USF_BROADCAST, 1, 0},
        {USF_REUSE_ADDRESS, 0, 1},
        {USF_REUSE_ADDRESS | USF_BROADCAST, 1, 1},
    };
    for (const OptionCase &c : cases) {
        // The flags are traced as a number, since the enum has no printer.
        SCOPED_TRACE(static_cast<unsigned int>(c.flags));
        const UdpClient client("127.0.0.1", "2005", SHORT_TIMEOUT, c.flags, "");
        int broadcast = -1;
        int reuseAddress = -1;
        // One length variable serves both getsockopt calls; each option is an int, so the value
        // written back stays sizeof(int).
        socklen_t length = sizeof(int);
        ASSERT_EQ(::getsockopt(client.getSocket(), SOL_SOCKET, SO_BROADCAST, &broadcast, &length), 0);
        ASSERT_EQ(::getsockopt(client.getSocket(), SOL_SOCKET, SO_REUSEADDR, &reuseAddress, &length), 0);
        EXPECT_EQ(broadcast, c.broadcast);
        EXPECT_EQ(reuseAddress, c.reuseAddress);
        // Every client socket is non-blocking; the receives do their waiting with their own
        // timeout.
        EXPECT_NE(::fcntl(client.getSocket(), F_GETFL) & O_NONBLOCK, 0);
        // Unbound: the system picks a port only at the first send.
        EXPECT_EQ(client.getBoundSocketInfo().second, 0);
    }
}

// A full round trip: the client sends to the peer, the peer answers at the client's bound port,
// and both directions appear in the TraceLo log.
TEST(UdpClient, ExchangesDatagramsWithThePeerAndLogsThem)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    const SocketInfo local = client.getBoundSocketInfo();
    EXPECT_EQ(local.first, "127.0.0.1");
    // A zero here would mean the bind with local port "0" did not happen, and the peer would have
    // no port to send to.
    ASSERT_NE(local.second, 0);

    LogCapture capture;
    EXPECT_EQ(client.sendData("ping", 4), 4);
    // The peer sees the datagram from the client's bound port, which shows that sends leave from
    // the bound socket.
    EXPECT_EQ(peer.receive(), std::make_pair(std::string("ping"), local.second));

    peer.sendTo(local.second, "pong");
    std::array<char, 16> buffer{};
    SocketInfo sender;
    // false selects a real receive rather than a peek; the sender's address and port are written
    // into sender.
    EXPECT_EQ(client.receiveOrPeek(buffer.data(), 16, SHORT_TIMEOUT, false, &sender), 4);
    EXPECT_EQ(std::string(buffer.data(), 4), "pong");
    EXPECT_EQ(sender, SocketInfo("127.0.0.1", static_cast<std::uint16_t>(std::stoi(peer.port()))));

    // The description still shows I0, because it holds the requested local port text ("0"), not
    // the port the system picked.
    const std::string prefix = "SOCKET UDP@127.0.0.1:O" + peer.port() + "/I0";
    // ">>" marks a send and "<<" a receive; each byte is logged in lowercase hex followed by a
    // space. For example, "ping" logs as "70 69 6e 67 ".
    EXPECT_EQ(logTexts(capture, LogLevel::TraceLo),
              (std::vector<std::string>{prefix + " >> 70 69 6e 67 ", prefix + " << 70 6f 6e 67 "}));
}

// Two 30-byte datagrams fit a 100-byte buffer together, yet each call returns 30. Datagram
// boundaries are kept, both by receiveData and by receiveAnyData.
TEST(UdpClient, EveryReceiveTakesExactlyOneDatagram)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    const std::string first(30, 'a');
    const std::string second(30, 'b');
    peer.sendTo(boundPort(client), first);
    peer.sendTo(boundPort(client), second);

    std::array<char, 100> buffer{};
    EXPECT_EQ(client.receiveData(buffer.data(), 100), 30);
    EXPECT_EQ(std::string(buffer.data(), 30), first);
    EXPECT_EQ(client.receiveAnyData(buffer.data(), 100), 30);
    EXPECT_EQ(std::string(buffer.data(), 30), second);
}

// Two peeks, with and without an explicit timeout, return the same 6 bytes. The receive then takes
// the datagram, and a final 20 ms peek finds the queue empty and returns 0.
TEST(UdpClient, PeekLeavesTheDatagramQueued)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    peer.sendTo(boundPort(client), "abcdef");
    std::array<char, 16> buffer{};
    EXPECT_EQ(client.peekData(buffer.data(), 16), 6);
    EXPECT_EQ(client.peekData(buffer.data(), 16, SHORT_TIMEOUT), 6);
    EXPECT_EQ(client.receiveData(buffer.data(), 16), 6);
    EXPECT_EQ(std::string(buffer.data(), 6), "abcdef");
    EXPECT_EQ(client.peekData(buffer.data(), 16, 20), 0);
}

// A zero-length datagram is taken off the queue and the call keeps waiting for a real one, up to
// the timeout. If none follows, it returns 0 as for a time-out and throws nothing.
TEST(UdpClient, EmptyDatagramsAreDroppedAndTheReceiveWaitsOn)
{
    struct EmptyCase {
        const char *title;
        int emptyBefore;
        std::string datagram; // empty: none follows the empty ones
        bool peek;
    };
    // When the datagram is empty, the case sends no answer, so only the empty datagrams are
    // queued.
    const std::vector<EmptyCase> cases = {
        {"one empty datagram, then an answer", 1, "answer", false},
        {"several empty datagrams, then an answer", 3, "answer", false},
        {"a peek drops the empty datagram and shows the answer", 2, "answer", true},
        {"only empty datagrams end as a time-out", 2, "", false},
        {"only empty datagrams end a peek as a time-out", 1, "", true},
    };
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(c.title);
        const Peer peer;
        UdpClient client = clientOf(peer);
        for (int i = 0; i < c.emptyBefore; ++i) {
            peer.sendTo(boundPort(client), "");
        }
        if (!c.datagram.empty()) {
            peer.sendTo(boundPort(client), c.datagram);
        }
        std::array<char, 16> buffer{};
        SocketInfo sender;
        int count = -1;
        // A peek must also consume the empty datagrams in front of the answer, or it would see
        // them again on every call.
        ASSERT_NO_THROW(count = client.receiveOrPeek(buffer.data(), 16, SHORT_TIMEOUT, c.peek, &sender));
        EXPECT_EQ(count, static_cast<int>(c.datagram.size()));
        EXPECT_EQ(std::string(buffer.data(), c.datagram.size()), c.datagram);
        // Nothing of the empty datagrams is left behind; a peeked answer stays for the receive.
        EXPECT_EQ(client.receiveAnyData(buffer.data(), 16, 20), c.peek ? static_cast<int>(c.datagram.size()) : 0);
    }
}

// A 100-byte datagram meets a 40-byte buffer: a peek copies the first 40 bytes, while a receive
// throws.
TEST(UdpClient, DatagramLargerThanTheBufferFailsExceptWhenPeeking)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    std::string datagram(100, '\0');
    for (std::size_t i = 0; i < datagram.size(); ++i) {
        // Byte i holds i, so the compared prefix shows the peek copied the datagram's start in
        // order.
        datagram[i] = static_cast<char>(i);
    }
    peer.sendTo(boundPort(client), datagram);

    std::array<char, 40> buffer{};
    EXPECT_EQ(client.peekData(buffer.data(), 40), 40);
    EXPECT_EQ(std::string(buffer.data(), 40), datagram.substr(0, 40));
    // The exception text is the description plus the errno value EMSGSIZE in decimal. thrownText
    // returns what the exception carries.
    EXPECT_EQ(thrownText<common::ReceiveException>([&] { client.receiveAnyData(buffer.data(), 40); }),
              client.getDescription() + " UdpClient::receive() err: " + std::to_string(EMSGSIZE));
    // The failed receive took the datagram with it.
    EXPECT_EQ(client.receiveAnyData(buffer.data(), 40, 20), 0);
}

// With nothing queued, the receive waits out SHORT_TIMEOUT and returns 0. The 2000 ms upper bound
// only catches a receive that blocks far too long.
TEST(UdpClient, NothingArrivingWithinTheTimeoutReturnsZeroAndLogsNothing)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    LogCapture capture;
    std::array<char, 16> buffer{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.receiveAnyData(buffer.data(), 16), 0);
    const long long elapsed = millisecondsSince(start);
    EXPECT_GE(elapsed, SHORT_TIMEOUT - 10);
    EXPECT_LT(elapsed, 2000);
    // A zero timeout with a null sender pointer returns 0 at once; passing nullptr for the sender
    // is accepted.
    EXPECT_EQ(client.receiveOrPeek(buffer.data(), 16, 0, true, nullptr), 0);
    EXPECT_TRUE(capture.records().empty());
}

// A zero length returns 0 without logging and without sending a zero-length datagram; the peer
// sees nothing within 50 ms.
TEST(UdpClient, SendingNothingReturnsZeroAndLogsNothing)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    LogCapture capture;
    EXPECT_EQ(client.sendData("x", 0), 0);
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(peer.receive(50), std::nullopt);
}

// 70000 bytes is above the 65507-byte IPv4 limit, so sendto fails. The message adds the system's
// errno in brackets and its text.
TEST(UdpClient, SendFailureNamesTheSystemsError)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    const std::string tooLarge(70000, 'x');
    EXPECT_EQ(
        thrownText<common::SendException>([&] { client.sendData(tooLarge.data(), static_cast<int>(tooLarge.size())); }),
        client.getDescription() + " UDP socket sendto function failed, error: [90] Message too long");
}

// flush reads and discards both queued datagrams, returns 0 and logs each one under a
// "SOCKET(PURG)" prefix. The logged byte counts give the sizes, here 10 and 20.
TEST(UdpClient, FlushDropsQueuedDatagramsAndLogsThemAsPurged)
{
    const Peer peer;
    UdpClient client = clientOf(peer);
    peer.sendTo(boundPort(client), std::string(10, 'a'));
    peer.sendTo(boundPort(client), std::string(20, 'b'));
    LogCapture capture;
    EXPECT_EQ(client.flush(SHORT_TIMEOUT), 0);
    const std::string purgePrefix = "SOCKET(PURG) " + client.getDescription() + " << ";
    std::vector<std::size_t> purged;
    for (const std::string &text : logTexts(capture, LogLevel::TraceLo)) {
        // rfind with start position 0 only matches at the beginning, so this is a prefix test.
        if (text.rfind(purgePrefix, 0) == 0) {
            purged.push_back(loggedByteCount(text, purgePrefix));
        }
    }
    EXPECT_EQ(purged, (std::vector<std::size_t>{10, 20}));
    std::array<char, 16> buffer{};
    // A 20 ms receive afterwards finds nothing, so flush emptied the queue.
    EXPECT_EQ(client.receiveAnyData(buffer.data(), 16, 20), 0);
}

// The local port text is checked only when a flag needs a bind: USF_BIND_ANY, USF_BIND or
// USF_MULTICAST. Signs, trailing letters and values above 65535 are then rejected. Without such a
// flag, even "abc" passes, because it is never read.
TEST(UdpClient, LocalPortIsParsedOnlyWhenTheSocketIsBound)
{
    struct PortCase {
        UdpClientSocketFlags flags;
        const char *localPort;
        bool rejected;
    };
    // The rejected ones fail before anything is bound.
    const std::vector<PortCase> cases = {
        {USF_BIND_ANY, "abc", true}, {USF_BIND, "abc", true},  {USF_MULTICAST, "abc", true},
        {USF_BIND, "-1", true},      {USF_BIND, "+5", true},   {USF_BIND, "70000", true},
        {USF_BIND, "12a", true},     {USF_NONE, "abc", false}, {USF_REUSE_ADDRESS | USF_BROADCAST, "abc", false},
    };
    for (const PortCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.localPort);
        // thrownText gives "<nothing thrown>" when the lambda returns normally, so accepted and
        // rejected cases share one comparison.
        const std::string text = thrownText<common::BadParameterException>(
            [&] { const UdpClient client("127.0.0.1", "2005", SHORT_TIMEOUT, c.flags, c.localPort); });
        EXPECT_EQ(text, c.rejected ? "Local UDP port must be a number" : "<nothing thrown>");
    }
}

// Each failing construction must throw ConnectionException and leave the open-descriptor count and
// the winsock reference count as they were. So a failure after the socket or reference was taken
// must release both.
TEST(UdpClient, ConstructionFailuresThrowAndLeaveNothingBehind)
{
    // holder keeps a port bound without USF_REUSE_ADDRESS, so a later bind to it fails with
    // "Address already in use".
    const UdpClient holder("127.0.0.1", "2005", SHORT_TIMEOUT, USF_BIND, "0");
    const std::string takenPort = std::to_string(holder.getBoundSocketInfo().second);
    struct FailureCase {
        const char *address;
        std::string port;
        UdpClientSocketFlags flags;
        std::string localPort;
        std::string expected;
    };
    // An IPv6 remote with USF_BROADCAST finds no usable address. An unknown service name fails
    // inside getaddrinfo, and its code and text are passed on.
    const std::vector<FailureCase> cases = {
        {"::1", "2005", USF_BROADCAST, "", "Unable to find applicable address info"},
        {"fe80::1", "2005", USF_BROADCAST | USF_REUSE_ADDRESS, "", "Unable to find applicable address info"},
        {"127.0.0.1", "no-such-service", USF_NONE, "",
         "error getaddrinfo(): -8: Servname not supported for ai_socktype"},
        {"127.0.0.1", "2005", USF_BIND, takenPort, "Unable to bind to the socket address [98] Address already in use"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.expected);
        const long descriptors = openDescriptorCount();
        const int useRefs = common::network::getWinsockUseRefCount();
        EXPECT_EQ(thrownText<common::ConnectionException>(
                      [&] { const UdpClient client(c.address, c.port, SHORT_TIMEOUT, c.flags, c.localPort); }),
                  c.expected);
        EXPECT_EQ(openDescriptorCount(), descriptors);
        EXPECT_EQ(common::network::getWinsockUseRefCount(), useRefs);
    }
}

// With USF_REUSE_ADDRESS on both, the second client can bind the exact port the first was given,
// and both report the same bound address.
TEST(UdpClient, ReuseAddressLetsTwoClientsBindOnePort)
{
    const UdpClient first("127.0.0.1", "2005", SHORT_TIMEOUT, USF_BIND | USF_REUSE_ADDRESS, "0");
    const std::string port = std::to_string(first.getBoundSocketInfo().second);
    const UdpClient second("127.0.0.1", "2005", SHORT_TIMEOUT, USF_BIND | USF_REUSE_ADDRESS, port);
    EXPECT_EQ(second.getBoundSocketInfo(), first.getBoundSocketInfo());
}

// 65507 is 65535 less the 20-byte IPv4 header and the 8-byte UDP header. 65527 is 65535 less only
// the UDP header, since the IPv6 payload length excludes its own header.
TEST(UdpClient, MaximumPacketSizeFollowsTheRemoteFamily)
{
    UdpClient ipv4("127.0.0.1", "2005", SHORT_TIMEOUT, USF_NONE, "");
    UdpClient ipv6("::1", "2005", SHORT_TIMEOUT, USF_NONE, "");
    EXPECT_EQ(ipv4.getMaxUdpPacketSize(), 65507);
    EXPECT_EQ(ipv6.getMaxUdpPacketSize(), 65527);
}

TEST(UdpClient, ShutdownAcceptsTheFourOperationsAndRejectsOthers)
{
    UdpClient client("127.0.0.1", "2005", SHORT_TIMEOUT, USF_NONE, "");
    // Operation values 0 to 3 must not throw on this unconnected, unbound client.
    for (const int operation : {0, 1, 2, 3}) {
        EXPECT_NO_THROW(client.shutdown(static_cast<common::network::OperationType>(operation)));
    }
    // Any value outside 0 to 3, such as 4, is rejected with BadParameterException rather than
    // passed to the system.
    EXPECT_EQ(thrownText<common::BadParameterException>(
                  [&] { client.shutdown(static_cast<common::network::OperationType>(4)); }),
              "invalid operation type");
}

// Each live client holds one winsock use reference. Destruction closes its descriptor and gives
// the reference back.
TEST(UdpClient, DestructionClosesTheSocketAndGivesTheReferenceBack)
{
    const int useRefs = common::network::getWinsockUseRefCount();
    int fd = -1;
    {
        const UdpClient client("127.0.0.1", "2005", SHORT_TIMEOUT, USF_BIND, "0");
        fd = client.getSocket();
        EXPECT_TRUE(isOpenDescriptor(fd));
        EXPECT_EQ(common::network::getWinsockUseRefCount(), useRefs + 1);
    }
    EXPECT_FALSE(isOpenDescriptor(fd));
    EXPECT_EQ(common::network::getWinsockUseRefCount(), useRefs);
}

// closeSocket does nothing for a null pointer or a handle of -1. For a valid handle it closes the
// descriptor and sets the handle to -1, and the client's own socket stays open.
TEST(UdpClient, CloseSocketIgnoresNullAndClosedHandles)
{
    UdpClient client("127.0.0.1", "2005", SHORT_TIMEOUT, USF_NONE, "");
    client.closeSocket(nullptr);
    int closed = -1;
    client.closeSocket(&closed);
    EXPECT_EQ(closed, -1);
    TestFd other(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // release hands the descriptor over, so TestFd does not close it again after closeSocket has.
    const int otherFd = other.release();
    int handle = otherFd;
    client.closeSocket(&handle);
    EXPECT_EQ(handle, -1);
    EXPECT_FALSE(isOpenDescriptor(otherFd));
    EXPECT_TRUE(isOpenDescriptor(client.getSocket()));
}

} // namespace vezedtest
