#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vezudesim {

// Waits on non-blocking sockets that also watch a stop pipe (`wake`, -1 for none): every
// wait ends early, with false, once the pipe becomes readable.

// True when `events` (or a hang-up or error) are pending on the socket within the time.
bool waitForSocket(int socket, short events, int timeoutMs, int wake);

// Sends everything; false when the peer goes away, a send waits longer than timeoutMs, or a
// stop is requested.
bool sendAll(int socket, const char *data, std::size_t size, int timeoutMs, int wake);

// True when the stop pipe became readable within the time; timeoutMs < 0 waits for ever.
bool waitForStop(int wake, int timeoutMs);

// A listening TCP socket on an IPv4 address (port 0 picks a free one), created with the
// extra socket() flags given; the port actually bound goes to boundPort. Throws
// BadParameterException for an address that is not IPv4, ConnectionException otherwise.
int openListener(const std::string &address, std::uint16_t port, int backlog, int socketFlags,
                 std::uint16_t &boundPort);

// The stop pipe of a server listening on `listener`: non-blocking, closed on exec. When it
// cannot be made the listener is closed and ConnectionException thrown.
void openWakePipe(int listener, int (&wakePipe)[2]);

// The system's text for errno, as common::helpers::getSystemErrorStr gives it.
std::string lastSystemError();

// "a.b.c.d:port" of the remote end, "?" when unknown.
std::string peerOf(int socket);

} // namespace vezudesim
