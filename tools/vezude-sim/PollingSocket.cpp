/*
 * Holds socket helpers for the simulator. Each wait takes an optional wake descriptor, negative
 * for none, and treats its readability as a stop request, so a blocked wait or send ends once a
 * stop is signalled. openListener and openWakePipe set up a listening TCP socket and its stop
 * pipe, and openWakePipe closes the listener if the pipe fails.
 */
#include "PollingSocket.h"

#include "common/Exceptions.h"
#include "common/helpers/SystemError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vezudesim {

// Returns true only when the socket shows a requested event, a hang-up or an error, and the wake
// descriptor is not readable. A timeout, a poll error or a wake gives false. An interrupted poll
// restarts with the full timeout.
bool waitForSocket(int socket, short events, int timeoutMs, int wake)
{
    pollfd fds[2] = {{socket, events, 0}, {wake, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, wake >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && (fds[0].revents & (events | POLLHUP | POLLERR)) != 0 && (fds[1].revents & POLLIN) == 0;
    }
}

// Loops until every byte is sent, waiting for POLLOUT whenever the send buffer is full. A zero
// result, a hard error, a timeout or a wake returns false, possibly after part of the data went
// out.
bool sendAll(int socket, const char *data, std::size_t size, int timeoutMs, int wake)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t result = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL);
        if (result > 0) {
            sent += static_cast<std::size_t>(result);
        } else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitForSocket(socket, POLLOUT, timeoutMs, wake)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Sleeps up to timeoutMs and returns true early once the wake descriptor becomes readable. A
// timeout or a poll error gives false.
bool waitForStop(int wake, int timeoutMs)
{
    pollfd fd{wake, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&fd, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

// socketFlags are added to SOCK_STREAM, e.g. SOCK_NONBLOCK. boundPort receives the real port,
// which differs from port when port is 0.
int openListener(const std::string &address, std::uint16_t port, int backlog, int socketFlags, std::uint16_t &boundPort)
{
    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &bindAddress.sin_addr) != 1) {
        COMMON_THROW(common::BadParameterException, "not an IPv4 address: ", address);
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | socketFlags, 0);
    if (listener < 0) {
        COMMON_THROW(common::ConnectionException, "socket(): ", lastSystemError());
    }
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (::bind(listener, reinterpret_cast<sockaddr *>(&bindAddress), sizeof(bindAddress)) != 0 ||
        ::listen(listener, backlog) != 0) {
        const std::string error = lastSystemError();
        ::close(listener);
        COMMON_THROW(common::ConnectionException, "unable to listen on ", address, ":", port, ": ", error);
    }
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &length);
    boundPort = ntohs(bound.sin_port);
    return listener;
}

// If the pipe cannot be made, the listener is closed, so the caller holds no descriptor when this
// throws.
void openWakePipe(int listener, int (&wakePipe)[2])
{
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        const std::string error = lastSystemError();
        ::close(listener);
        COMMON_THROW(common::ConnectionException, "unable to make the stop pipe: ", error);
    }
}

// This must be called before any other call that could change errno.
std::string lastSystemError()
{
    return common::helpers::getSystemErrorStr(static_cast<std::uint32_t>(errno));
}

// Returns "?" when the socket has no peer, e.g. after the connection is gone.
std::string peerOf(int socket)
{
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) != 0) {
        return "?";
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

} // namespace vezudesim
