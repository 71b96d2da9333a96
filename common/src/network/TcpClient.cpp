/*
 * Holds one non-blocking TCP connection. It is made either by looking up a host and port and
 * connecting, or by taking over a connected socket. Every wait goes through waitFor, which with a
 * stop flag polls in slices of at most 50 ms and throws StoppedException once the flag is up.
 * Sends and receives wait there when the socket is not ready and throw on failure. The connecting
 * constructor spends one time-out across lookup and connect, and the destructor closes the socket.
 */
#include "common/network/TcpClient.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/Deadline.h"
#include "common/network/HostLookup.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>
#include <utility>

namespace common::network {

namespace {

// In milliseconds: it is passed on as the wait of each receive.
constexpr unsigned int DEFAULT_FLUSH_TIMEOUT = 5;
// The longest a wait goes without looking at the stop flag.
constexpr int STOP_CHECK_MS = 50;

bool traceLoEnabled()
{
    return Log::getThreshold() <= LogLevel::TraceLo;
}

bool setNonBlocking(int socket)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    return flags != -1 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != -1;
}

} // namespace

TcpClient::TcpClient(const std::string &host, const std::string &port, int timeout, const StopFlag *stop)
    : m_timeout(timeout), m_stop(stop), m_host(host), m_port(port)
{
    using Clock = helpers::Deadline::Clock;
    // Started before the lookup, so the lookup's time counts against the same budget.
    const helpers::Deadline deadline(std::chrono::milliseconds(m_timeout), Clock::now());
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    HostLookupResult resolved = lookUpHost(host, port, hints, m_timeout, m_stop);
    if (resolved.code != 0) {
        COMMON_THROW(ConnectionException, "error getaddrinfo: ", resolved.code, ", err:", resolved.systemError);
    }
    AddrInfoList list = std::move(resolved.addresses);

    // The first IPv4 or IPv6 entry, in the order the lookup returned them.
    const addrinfo *chosen = findApplicableAddress(list.get(), false);
    if (chosen == nullptr) {
        COMMON_THROW(ConnectionException, "Unable to find applicable address family");
    }

    // SOCK_CLOEXEC keeps the socket out of any program started with exec.
    m_socket = ::socket(chosen->ai_family, chosen->ai_socktype | SOCK_CLOEXEC, chosen->ai_protocol);
    if (m_socket == -1) {
        // Kept as written: docs/kept-texts.md.
        COMMON_THROW(ConnectionException, "socekt open error");
    }
    // initSocket makes the socket non-blocking, so connect returns at once and the wait below
    // enforces the time-out.
    if (!initSocket()) {
        closeSocket();
        COMMON_THROW(ConnectionException, TcpClient::getDescription(), " unable to initialize socket");
    }

    const int connected = ::connect(m_socket, chosen->ai_addr, chosen->ai_addrlen);
    // Saved before freeaddrinfo can touch errno.
    const int connectError = errno;
    list.reset();
    if (connected == 0) {
        return;
    }
    // A non-blocking connect normally answers EINPROGRESS; any other error fails at once.
    if (connectError != EINPROGRESS && connectError != EWOULDBLOCK && connectError != EAGAIN) {
        closeSocket();
        COMMON_THROW(ConnectionException, TcpClient::getDescription(), " Socket connection problem");
    }

    bool inSet = false;
    int result = 0;
    try {
        // The lookup took its share of the time-out; the connect may have only the rest.
        const int left = m_timeout < 0 ? m_timeout : std::max(deadline.waitAt(Clock::now()), 1);
        result = waitFor(SOCKETWAIT_WRITE, left, inSet);
    } catch (const StoppedException &) {
        // No destructor runs for a constructor that throws.
        closeSocket();
        throw;
    }
    // On a time-out or failed wait, this errno goes into the message.
    int error = errno;
    if (result > 0 && inSet) {
        // Here a refused or unreachable peer also makes the socket writable; only the pending
        // error tells success from failure.
        int pending = 0;
        socklen_t length = sizeof(pending);
        if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
            pending = errno;
        }
        if (pending == 0) {
            return;
        }
        error = pending;
    }
    closeSocket();
    COMMON_THROW(ConnectionException, TcpClient::getDescription(), " Socket connection problem. ", "Select: ", result,
                 ", err:", error);
}

// Does not close the socket when it throws, and uses no stop flag of its own in the initializer
// list.
TcpClient::TcpClient(int socket, int timeout) : m_socket(socket), m_timeout(timeout)
{
    // Failures here show at the first send or receive; the peer address is what must work.
    static_cast<void>(initSocket());

    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getpeername(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // No destructor runs: the caller keeps the socket it could not hand over.
        COMMON_THROW(ConnectionException, "getpeername() failed");
    }
    const SocketInfo peer = getAddressAndPort(reinterpret_cast<const sockaddr &>(address));
    std::array<char, NI_MAXHOST> host{};
    // NI_NUMERICHOST gives the numeric form without asking a name server; if that fails, the text
    // from getAddressAndPort is used.
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host.data(), host.size(), nullptr, 0,
                      NI_NUMERICHOST) == 0) {
        m_host = host.data();
    } else {
        m_host = peer.first;
    }
    m_port = std::to_string(peer.second);
}

TcpClient::~TcpClient()
{
    closeSocket();
}

bool TcpClient::initSocket()
{
    // No socket option limits a stream write's size here; the kernel takes what fits.
    m_maxMsgSize = -1;
    // A false return means the socket stays blocking.
    return setNonBlocking(m_socket);
}

int TcpClient::waitFor(SocketWait what, int timeout, bool &inSet) const
{
    // With no stop flag or a negative time-out there is one plain wait.
    if (m_stop == nullptr || timeout < 0) {
        return waitForSocket(m_socket, what, timeout, inSet);
    }
    using Clock = helpers::Deadline::Clock;
    const helpers::Deadline deadline(std::chrono::milliseconds(timeout), Clock::now());
    // Example: a time-out of 120 ms waits 50, then 50, then the last 20 ms, and returns whatever
    // that last wait gives, 0 included.
    for (;;) {
        if (m_stop->load()) {
            COMMON_THROW(StoppedException, getDescription(), " stopped while waiting to ",
                         what == SOCKETWAIT_READ ? "receive" : "send or connect");
        }
        const int left = deadline.waitAt(Clock::now());
        const int result = waitForSocket(m_socket, what, std::min(left, STOP_CHECK_MS), inSet, true);
        // A signal came: its handler may have raised the flag, which is looked at first.
        if (result < 0 && errno == EINTR) {
            continue;
        }
        // Ready, failed, or the whole time-out is over.
        if (result != 0 || left <= STOP_CHECK_MS) {
            return result;
        }
    }
}

void TcpClient::closeSocket()
{
    // Set to -1 so a later call, such as the destructor after an explicit close, does nothing.
    if (m_socket != -1) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
}

// Sends one piece at most and may send fewer bytes than asked for; the caller loops on the count
// returned. When the buffer is full, it waits up to m_timeout for room and tries once more.
int TcpClient::sendData(const void *data, int size)
{
    int piece = size;
    if (m_maxMsgSize != -1 && piece > m_maxMsgSize) {
        piece = m_maxMsgSize;
    }
    if (piece <= 0) {
        return 0;
    }

    ssize_t count = ::send(m_socket, data, static_cast<std::size_t>(piece), MSG_NOSIGNAL);
    if (count < 0) {
        const int sendError = errno;
        if (sendError != EWOULDBLOCK && sendError != EAGAIN) {
            COMMON_THROW(SendException, getDescription(), " socket send function failed, error code: ", sendError);
        }
        bool inSet = false;
        const int result = waitFor(SOCKETWAIT_WRITE, m_timeout, inSet);
        // A time-out (0) fails the send just as an error does.
        if (result <= 0) {
            const int waitError = errno;
            COMMON_THROW(SendException, getDescription(), " socket select error. error code: ", waitError,
                         ", result: ", result);
        }
        count = ::send(m_socket, data, static_cast<std::size_t>(piece), MSG_NOSIGNAL);
        if (count < 0) {
            const int retryError = errno;
            COMMON_THROW(SendException, getDescription(), "TcpClient::send() errno: ", retryError);
        }
    }
    if (count == 0) {
        Log(LogLevel::Warning) << getDescription() << " TcpClient::send(): nothing sent but required " << size;
    }
    // The log uses the sent-data mask.
    if (traceLoEnabled()) {
        logBinaryArray(data, static_cast<std::size_t>(count), "SOCKET " + getDescription() + " >> ", LogLevel::TraceLo,
                       m_sentMask);
    }
    return static_cast<int>(count);
}

int TcpClient::receiveAnyData(void *buffer, int size)
{
    return receiveAnyData(buffer, size, m_timeout);
}

int TcpClient::receiveData(void *buffer, int size)
{
    return receiveData(buffer, size, m_timeout);
}

// Returns 1 to size bytes, or 0 when the wait times out.
int TcpClient::receiveAnyData(void *buffer, int size, int timeout)
{
    // An empty read could not tell "nothing" from a closed connection, so it is not made.
    if (size <= 0) {
        return 0;
    }
    bool inSet = false;
    const int result = waitFor(SOCKETWAIT_READ, timeout, inSet);
    if (result == 0) {
        return 0;
    }
    // Ready but not in the set is treated as a failure.
    if (result < 0 || !inSet) {
        const int waitError = errno;
        COMMON_THROW(ReceiveException, getDescription(), " TcpClient::receive(): result: ", result,
                     ", errno: ", waitError);
    }
    // An orderly close leaves errno alone; clear it so the text does not show a stale number.
    errno = 0;
    const ssize_t count = ::recv(m_socket, buffer, static_cast<std::size_t>(size), 0);
    // A peer that closed gives 0 and throws with errno 0.
    if (count <= 0) {
        const int receiveError = errno;
        COMMON_THROW(ReceiveException, getDescription(), " TcpClient::receive() errno: ", receiveError);
    }
    if (traceLoEnabled()) {
        logBinaryArray(buffer, static_cast<std::size_t>(count), "SOCKET " + getDescription() + " << ",
                       LogLevel::TraceLo);
    }
    return static_cast<int>(count);
}

int TcpClient::receiveData(void *buffer, int size, int timeout)
{
    if (size <= 0) {
        return 0;
    }
    auto *bytes = static_cast<char *>(buffer);
    int total = 0;
    // The time-out applies to each piece, so the total wait can be longer. The loop returns fewer
    // than size bytes when one wait passes empty: asking for 10 and getting 4, then 6, returns 10.
    while (total < size) {
        const int count = receiveAnyData(bytes + total, size - total, timeout);
        if (count == 0) {
            break;
        }
        total += count;
    }
    return total;
}

int TcpClient::flush()
{
    return flush(DEFAULT_FLUSH_TIMEOUT);
}

int TcpClient::flush(unsigned int timeout)
{
    // Drains and discards pending input; the count is always 0.
    return purgeInput(*this, timeout);
}

std::string TcpClient::getDescription() const
{
    // The host and port as given, or the peer's numeric address for an accepted socket.
    return m_host + ":" + m_port;
}

int TcpClient::getSocket() const
{
    return m_socket;
}

void TcpClient::shutdown(OperationType operation)
{
    shutdownSocket(m_socket, operation);
}

} // namespace common::network
