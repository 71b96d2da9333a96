/*
 * Wraps one UDP socket aimed at a single remote address that is resolved in the constructor. The
 * constructor resolves the host, creates a non-blocking socket and sets broadcast and address
 * reuse. Only when a bind or multicast flag is given does it bind a local port and possibly join
 * the group. Sends always go to the stored remote address. Every receive and peek variant funnels
 * into receiveOrPeek, which waits for readiness, skips empty datagrams within one deadline and
 * turns truncation into an error. The socket's deleter runs closeSocket, which leaves any group
 * recorded by joinMulticastGroup before closing.
 */
#include "common/network/UdpClient.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/SystemError.h"
#include "common/network/HostLookup.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>

namespace common::network {

namespace {

// Handed to purgeInput by the argument-less flush(), in whatever unit purgeInput takes.
constexpr unsigned int DEFAULT_FLUSH_TIMEOUT = 5;
// The largest payload of one datagram: 65535 less the IP header (20 bytes for IPv4, none
// counted for IPv6, whose payload length excludes it) and the 8-byte UDP header.
constexpr int MAX_UDP_PAYLOAD_IPV4 = 65507;
constexpr int MAX_UDP_PAYLOAD_IPV6 = 65527;

// Guards the binary dumps, so the description string is only built when TraceLo output would be
// shown.
bool traceLoEnabled()
{
    return Log::getThreshold() <= LogLevel::TraceLo;
}

std::string lastSocketErrorText()
{
    // Reads errno at call time, so it must run before anything else that can change it; sendData
    // takes the text first for that reason.
    return helpers::getSocketErrorStr(static_cast<std::uint32_t>(errno));
}

// A socket without a time-out of its own still gives a name server no longer than this.
constexpr int LOOKUP_TIMEOUT_WITHOUT_SOCKET_TIMEOUT_MS = 5000;

// The resolver has its own error codes; only EAI_SYSTEM leaves the reason in errno.
std::string resolverErrorText(int code, int systemError)
{
    if (code == EAI_SYSTEM) {
        return helpers::getSocketErrorStr(static_cast<std::uint32_t>(systemError));
    }
    return ::gai_strerror(code);
}

socklen_t addressLength(const sockaddr_storage &address)
{
    // Any family other than AF_INET6 gets the IPv4 length; sendto and bind both use this.
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// Only plain decimal digits; "-1" or "+5" are no port numbers.
std::optional<std::uint16_t> parsePort(const std::string &text)
{
    // from_chars into a 16-bit value rejects "70000" as out of range, and stops at 'x' in "80x",
    // so last != end; both give nullopt.
    std::uint16_t value = 0;
    const char *end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end) {
        return std::nullopt;
    }
    return value;
}

// Writes 0 as well, so a cleared option is set explicitly rather than left at the socket's
// default.
bool setOption(int socket, int option, bool on)
{
    const int value = on ? 1 : 0;
    return ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof(value)) == 0;
}

} // namespace

UdpClient::UdpClient(const std::string &address, const std::string &port, int timeout, UdpClientSocketFlags flags,
                     const std::string &localPort)
    : m_flags(flags), m_timeout(timeout), m_address(address), m_port(port),
      m_remoteAddress(std::make_shared<sockaddr_storage>()), m_localPort(localPort.empty() ? port : localPort),
      m_socket(new int(-1), [this](int *socket) {
          closeSocket(socket);
          delete socket;
      })
{
    const bool broadcast = (m_flags & USF_BROADCAST) != 0;
    addrinfo hints{};
    hints.ai_family = getAddressFamily(address);
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    // The lookup limit is the socket time-out in milliseconds when positive; for example, a
    // time-out of 0 gives 5000 ms.
    const HostLookupResult resolved =
        lookUpHost(address, port, hints, m_timeout > 0 ? m_timeout : LOOKUP_TIMEOUT_WITHOUT_SOCKET_TIMEOUT_MS);
    if (resolved.code != 0) {
        COMMON_THROW(ConnectionException, "error getaddrinfo(): ", resolved.code, ": ",
                     resolverErrorText(resolved.code, resolved.systemError));
    }
    const AddrInfoList &list = resolved.addresses;
    const addrinfo *chosen = findApplicableAddress(list.get(), broadcast);
    if (chosen == nullptr) {
        COMMON_THROW(ConnectionException, "Unable to find applicable address info");
    }
    // The chosen address is copied, capped at the storage size, because the lookup result and its
    // list are freed when the constructor returns.
    std::memcpy(m_remoteAddress.get(), chosen->ai_addr,
                std::min<std::size_t>(chosen->ai_addrlen, sizeof(sockaddr_storage)));

    *m_socket = ::socket(chosen->ai_family, chosen->ai_socktype | SOCK_CLOEXEC, chosen->ai_protocol);
    if (*m_socket == -1) {
        COMMON_THROW(ConnectionException, "Unable to create socket: ", lastSocketErrorText());
    }
    // Non-blocking, so reads only wait through waitForSocket's time-out and never block in
    // recvmsg.
    const int fileFlags = ::fcntl(*m_socket, F_GETFL, 0);
    if (fileFlags == -1 || ::fcntl(*m_socket, F_SETFL, fileFlags | O_NONBLOCK) == -1) {
        COMMON_THROW(ConnectionException, "Unable to set non blocking socket: ", lastSocketErrorText());
    }
    // Broadcast is set either way, so a socket without USF_BROADCAST has it cleared.
    if (!setOption(*m_socket, SO_BROADCAST, broadcast)) {
        COMMON_THROW(ConnectionException, "Unable to set broadcast mode ", lastSocketErrorText());
    }
    if (!setOption(*m_socket, SO_REUSEADDR, (m_flags & USF_REUSE_ADDRESS) != 0)) {
        COMMON_THROW(ConnectionException, "Unable to set reusable address ", lastSocketErrorText());
    }

    // Without these flags the socket stays unbound, and the kernel picks an ephemeral port at the
    // first sendto. m_localPort then only shows in getDescription.
    if ((m_flags & (USF_BIND | USF_BIND_ANY | USF_MULTICAST)) == 0) {
        return;
    }
    // m_localPort is the remote port when no local port was given.
    const std::optional<std::uint16_t> boundPort = parsePort(m_localPort);
    if (!boundPort) {
        COMMON_THROW(BadParameterException, "Local UDP port must be a number");
    }
    // USF_BIND alone binds to the resolved remote address itself; USF_BIND_ANY or multicast bind
    // the wildcard address on the same port.
    const bool anyAddress = (m_flags & (USF_BIND_ANY | USF_MULTICAST)) != 0;
    // Starting from the remote address keeps the family and length right; only the port, and
    // possibly the address, are replaced.
    sockaddr_storage local = *m_remoteAddress;
    // Any family that is not AF_INET is handled as IPv6.
    if (local.ss_family == AF_INET) {
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, &local, sizeof(ipv4));
        ipv4.sin_port = htons(*boundPort);
        if (anyAddress) {
            ipv4.sin_addr.s_addr = htonl(INADDR_ANY);
        }
        std::memcpy(&local, &ipv4, sizeof(ipv4));
    } else {
        sockaddr_in6 ipv6{};
        std::memcpy(&ipv6, &local, sizeof(ipv6));
        ipv6.sin6_port = htons(*boundPort);
        if (anyAddress) {
            ipv6.sin6_addr = in6addr_any;
            // The scope and flow label belong to the remote address, not to the wildcard, so they
            // are cleared with it.
            ipv6.sin6_scope_id = 0;
            ipv6.sin6_flowinfo = 0;
        }
        std::memcpy(&local, &ipv6, sizeof(ipv6));
    }
    if (::bind(*m_socket, reinterpret_cast<const sockaddr *>(&local), addressLength(local)) != 0) {
        COMMON_THROW(ConnectionException, "Unable to bind to the socket address ", lastSocketErrorText());
    }

    if ((m_flags & USF_MULTICAST) != 0) {
        // The join runs after bind, so the group's traffic arrives on the bound port.
        joinMulticastGroup();
    }
}

// Joins the remote address's group on the interface the kernel picks (INADDR_ANY, index 0). The
// request is stored so that closeSocket can leave the same group. For any other family nothing is
// joined.
void UdpClient::joinMulticastGroup()
{
    if (m_remoteAddress->ss_family == AF_INET) {
        sockaddr_in group{};
        std::memcpy(&group, m_remoteAddress.get(), sizeof(group));
        ip_mreq request{};
        request.imr_multiaddr = group.sin_addr;
        request.imr_interface.s_addr = htonl(INADDR_ANY);
        if (::setsockopt(*m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof(request)) != 0) {
            COMMON_THROW(ConnectionException, "Unable to join to multicast group ", lastSocketErrorText());
        }
        m_membership = std::make_shared<Membership>(request);
    } else if (m_remoteAddress->ss_family == AF_INET6) {
        sockaddr_in6 group{};
        std::memcpy(&group, m_remoteAddress.get(), sizeof(group));
        ipv6_mreq request{};
        request.ipv6mr_multiaddr = group.sin6_addr;
        request.ipv6mr_interface = 0;
        if (::setsockopt(*m_socket, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof(request)) != 0) {
            COMMON_THROW(ConnectionException, "Unable to join to multicast group ", lastSocketErrorText());
        }
        m_membership = std::make_shared<Membership>(request);
    }
}

// Can be called repeatedly: a null or -1 socket returns at once, and the socket is set to -1
// afterwards. Failures of the leave, shutdown and close calls are ignored.
void UdpClient::closeSocket(int *socket)
{
    if (socket == nullptr || *socket == -1) {
        return;
    }
    if (m_membership) {
        if (const auto *ipv4 = std::get_if<ip_mreq>(m_membership.get())) {
            ::setsockopt(*socket, IPPROTO_IP, IP_DROP_MEMBERSHIP, ipv4, sizeof(*ipv4));
        } else if (const auto *ipv6 = std::get_if<ipv6_mreq>(m_membership.get())) {
            ::setsockopt(*socket, IPPROTO_IPV6, IPV6_LEAVE_GROUP, ipv6, sizeof(*ipv6));
        }
        m_membership.reset();
    }
    ::shutdown(*socket, SHUT_RDWR);
    ::close(*socket);
    *socket = -1;
}

// One call sends one datagram; a size of 0 or less sends nothing and returns 0. MSG_NOSIGNAL stops
// an error from raising SIGPIPE, and on this non-blocking socket a full buffer fails and throws.
int UdpClient::sendData(const void *data, int size)
{
    if (size <= 0) {
        return 0;
    }
    const ssize_t count =
        ::sendto(*m_socket, data, static_cast<std::size_t>(size), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr *>(m_remoteAddress.get()), addressLength(*m_remoteAddress));
    if (count < 0) {
        const std::string error = lastSocketErrorText();
        COMMON_THROW(SendException, getDescription(), " UDP socket sendto function failed, error: ", error);
    }
    if (traceLoEnabled()) {
        logBinaryArray(data, static_cast<std::size_t>(count), "SOCKET " + getDescription() + " >> ", LogLevel::TraceLo);
    }
    return static_cast<int>(count);
}

// Both receive names behave alike here: one datagram, the default time-out and no sender address.
int UdpClient::receiveAnyData(void *buffer, int size)
{
    return receiveOrPeek(buffer, size, m_timeout, false, nullptr);
}

int UdpClient::receiveData(void *buffer, int size)
{
    return receiveOrPeek(buffer, size, m_timeout, false, nullptr);
}

int UdpClient::receiveAnyData(void *buffer, int size, int timeout)
{
    return receiveOrPeek(buffer, size, timeout, false, nullptr);
}

int UdpClient::receiveData(void *buffer, int size, int timeout)
{
    return receiveOrPeek(buffer, size, timeout, false, nullptr);
}

// The datagram stays queued, so the next receive returns it again.
int UdpClient::peekData(void *buffer, int size, int timeout)
{
    return receiveOrPeek(buffer, size, timeout, true, nullptr);
}

int UdpClient::peekData(void *buffer, int size)
{
    return receiveOrPeek(buffer, size, m_timeout, true, nullptr);
}

// Returns the byte count of one datagram, or 0 when the wait runs out. The timeout is in
// milliseconds, and the sender's address is filled only when sender is non-null.
int UdpClient::receiveOrPeek(void *buffer, int size, int timeout, bool peek, SocketInfo *sender)
{
    const int capacity = size < 0 ? 0 : size;
    // Counted from here: empty datagrams skipped on the way must not stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout < 0 ? 0 : timeout);
    int wait = timeout;
    for (;;) {
        bool inSet = false;
        // A result of 0 is a time-out; a negative result, or a ready set without this socket,
        // throws with errno.
        const int result = waitForSocket(*m_socket, SOCKETWAIT_READ, wait, inSet);
        if (result == 0) {
            return 0;
        }
        if (result < 0 || !inSet) {
            const int waitError = errno;
            COMMON_THROW(ReceiveException, getDescription(), " UdpClient::receive(): result: ", result,
                         ", errno: ", waitError);
        }

        sockaddr_storage from{};
        iovec piece{buffer, static_cast<std::size_t>(capacity)};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        // Cleared so that the errno reported after a failed recvmsg is recvmsg's own.
        errno = 0;
        ssize_t count = ::recvmsg(*m_socket, &message, peek ? MSG_PEEK : 0);
        // A datagram that does not fit is cut here rather than failing; the flag tells, and the cut
        // is reported as the message-too-long error it is elsewhere.
        const bool truncated = count >= 0 && (message.msg_flags & MSG_TRUNC) != 0;
        if (count == 0 && !truncated) {
            // An empty datagram is legal and says nothing; anyone may send one to our port, and
            // returning 0 would read as a time-out. Drop it (a peek left it queued) and wait on.
            if (peek) {
                // A zero-length recv still consumes the whole queued datagram, as UDP reads always
                // do.
                static_cast<void>(::recv(*m_socket, buffer, 0, 0));
            }
            // Rounded up, so 0.4 ms left waits 1 ms rather than 0. For example, with a 1000 ms
            // time-out and an empty datagram at 300 ms, the wait becomes 700. Past the deadline it
            // is 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
            continue;
        }
        // With a 16-byte buffer and a 100-byte datagram, a peek returns 16 with the datagram still
        // queued, so a caller can read a header first. A receive throws EMSGSIZE, and the datagram
        // is already consumed.
        if (count <= 0 || truncated) {
            const int error = truncated ? EMSGSIZE : errno;
            if (!(peek && error == EMSGSIZE)) {
                COMMON_THROW(ReceiveException, getDescription(), " UdpClient::receive() err: ", error);
            }
            count = capacity;
        }
        if (traceLoEnabled()) {
            logBinaryArray(buffer, static_cast<std::size_t>(count), "SOCKET " + getDescription() + " << ",
                           LogLevel::TraceLo);
        }
        if (sender != nullptr) {
            *sender = getAddressAndPort(reinterpret_cast<const sockaddr &>(from));
        }
        return static_cast<int>(count);
    }
}

int UdpClient::flush()
{
    return flush(DEFAULT_FLUSH_TIMEOUT);
}

int UdpClient::flush(unsigned int timeout)
{
    return purgeInput(*this, timeout);
}

std::string UdpClient::getDescription() const
{
    // Gives "UDP@", then the address, then ":O" and the remote port, then "/I" and the local port,
    // as used in log and exception texts.
    return "UDP@" + m_address + ":O" + m_port + "/I" + m_localPort;
}

int UdpClient::getSocket() const
{
    return *m_socket;
}

// Only stops traffic in the given directions; the descriptor stays open until the deleter closes
// it.
void UdpClient::shutdown(OperationType operation)
{
    shutdownSocket(*m_socket, operation);
}

int UdpClient::getMaxUdpPacketSize() const
{
    // No socket option reports this here; the limit follows from the remote family alone.
    return m_remoteAddress->ss_family == AF_INET6 ? MAX_UDP_PAYLOAD_IPV6 : MAX_UDP_PAYLOAD_IPV4;
}

SocketInfo UdpClient::getBoundSocketInfo() const
{
    return getSocketInfo(*m_socket);
}

} // namespace common::network
