/*
 * Holds the socket helpers that the network classes share. A use count is held for a scope by
 * SocketInfo calls (through UseRef) and by SocketInitializer. Other helpers turn socket addresses
 * into text and port, check the family of numeric address text, wait on one socket with poll,
 * drain pending input, and shut down one or both directions. The count does no setup; it only
 * counts holders, and a release never takes it below zero.
 */
#include "common/network/SocketFunctions.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/SystemError.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace common::network {

namespace {

// Relaxed order: the count guards no other data.
std::atomic<int> g_useRefCount{0};

// A reference for the span of one free function, given back on every exit.
class UseRef {
public:
    UseRef() { winsockAddUseRef(); }
    ~UseRef() { winsockReleaseUseRef(); }

    UseRef(const UseRef &) = delete;
    UseRef &operator=(const UseRef &) = delete;
};

} // namespace

void winsockAddUseRef()
{
    // Nothing to start here: sockets are always available, and every send passes MSG_NOSIGNAL so
    // that a peer that went away cannot end the process with SIGPIPE.
    g_useRefCount.fetch_add(1, std::memory_order_relaxed);
}

void winsockReleaseUseRef()
{
    // On a failed exchange, compare_exchange_weak reloads count. The loop ends when the decrement
    // succeeds or when count is 0: two releases on a count of 1 leave 0.
    int count = g_useRefCount.load(std::memory_order_relaxed);
    // A release without a matching add must not drive the count below zero.
    while (count > 0 && !g_useRefCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

int getWinsockUseRefCount()
{
    return g_useRefCount.load(std::memory_order_relaxed);
}

SocketInitializer::SocketInitializer()
{
    winsockAddUseRef();
}

SocketInitializer::~SocketInitializer()
{
    winsockReleaseUseRef();
}

SocketInfo getAddressAndPort(const sockaddr &address)
{
    // Copied out rather than cast: the caller's storage need not be aligned for the larger types.
    if (address.sa_family == AF_INET) {
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, &address, sizeof(ipv4));
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof(text)) == nullptr) {
            return {};
        }
        // ntohs gives the port in host order: the bytes 0x1F 0x90 give 8080.
        return {text, ntohs(ipv4.sin_port)};
    }
    if (address.sa_family == AF_INET6) {
        sockaddr_in6 ipv6{};
        std::memcpy(&ipv6, &address, sizeof(ipv6));
        char text[INET6_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof(text)) == nullptr) {
            return {};
        }
        return {text, ntohs(ipv6.sin6_port)};
    }
    // A family other than IPv4 or IPv6 gives empty text and port 0.
    return {std::string(), 0};
}

SocketInfo getSocketInfo(int socket)
{
    const UseRef useRef;
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // errno is read while building the message.
        COMMON_THROW(SocketInfoException, helpers::getSocketErrorStr(static_cast<std::uint32_t>(errno)));
    }
    return getAddressAndPort(reinterpret_cast<const sockaddr &>(address));
}

SocketInfo getPeerInfo(int socket)
{
    const UseRef useRef;
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        COMMON_THROW(SocketInfoException, helpers::getSocketErrorStr(static_cast<std::uint32_t>(errno)));
    }
    return getAddressAndPort(reinterpret_cast<const sockaddr &>(address));
}

int getAddressFamily(const std::string &address)
{
    const UseRef useRef;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *result = nullptr;
    // AI_NUMERICHOST keeps the name server out of it. Names, bad text and other families all give
    // 0: "::1" gives AF_INET6, "localhost" gives 0.
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        return 0;
    }
    const int family = result->ai_family;
    ::freeaddrinfo(result);
    return family == AF_INET || family == AF_INET6 ? family : 0;
}

std::string getAnyAddress(IpVersion version)
{
    switch (version) {
    case IPVERSION_V4:
        return "0.0.0.0";
    case IPVERSION_V6:
        return "::";
    }
    // A value outside the enum gives an empty text.
    return std::string();
}

const addrinfo *findApplicableAddress(const addrinfo *list, bool ipv4Only)
{
    // The first match in list order wins; with ipv4Only, IPv6 entries are passed over.
    for (const addrinfo *entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET || (!ipv4Only && entry->ai_family == AF_INET6)) {
            return entry;
        }
    }
    return nullptr;
}

int waitForSocket(int socket, SocketWait what, int timeout, bool &inSet, bool interruptible)
{
    // poll rather than select: select's descriptor sets cannot hold descriptors past
    // FD_SETSIZE, which a long-running GUI process can reach. The readiness rules are select's.
    inSet = false;
    // poll would skip a negative descriptor silently and wait out the time-out.
    if (socket < 0) {
        errno = EBADF;
        return -1;
    }
    if (timeout < 0) {
        errno = EINVAL;
        return -1;
    }
    pollfd entry{};
    entry.fd = socket;
    entry.events = what == SOCKETWAIT_READ ? POLLIN : POLLOUT;
    int result = 0;
    // With interruptible set, an EINTR is returned to the caller as -1 instead of being retried.
    do {
        entry.revents = 0;
        result = ::poll(&entry, 1, timeout);
    } while (result < 0 && errno == EINTR && !interruptible);
    // 0 means the time-out passed, and inSet stays false.
    if (result <= 0) {
        return result;
    }
    if ((entry.revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
    }
    // For reading, a hang-up or error counts as ready, so the following recv reports the close or
    // the failure.
    const short readySet = what == SOCKETWAIT_READ ? (POLLIN | POLLHUP | POLLERR) : (POLLOUT | POLLERR);
    inSet = (entry.revents & readySet) != 0;
    return result;
}

int purgeInput(ICommDev &device, unsigned int timeout)
{
    constexpr int PURGE_PIECE_SIZE = 64;
    // Clamped so that a large unsigned time-out does not turn negative as an int.
    const int wait = timeout > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(timeout);
    std::array<unsigned char, PURGE_PIECE_SIZE> piece{};
    // Reads 64-byte pieces until one wait passes with no data, then returns 0; an exception from
    // the receive passes through.
    for (;;) {
        const int count = device.receiveAnyData(piece.data(), PURGE_PIECE_SIZE, wait);
        if (count == 0) {
            return count;
        }
        if (Log::getThreshold() <= LogLevel::TraceLo) {
            logBinaryArray(piece.data(), static_cast<std::size_t>(count),
                           "SOCKET(PURG) " + device.getDescription() + " << ", LogLevel::TraceLo);
        }
    }
}

void shutdownSocket(int socket, OperationType operation)
{
    switch (operation) {
    case OPERATIONTYPE_NONE:
        return;
    case OPERATIONTYPE_RECEIVE:
        ::shutdown(socket, SHUT_RD);
        return;
    case OPERATIONTYPE_SEND:
        ::shutdown(socket, SHUT_WR);
        return;
    case OPERATIONTYPE_BOTH:
        ::shutdown(socket, SHUT_RDWR);
        return;
    }
    // Reached only for a value outside the enum.
    COMMON_THROW(BadParameterException, "invalid operation type");
}

} // namespace common::network
