#include "PollingSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace vezudesim {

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
