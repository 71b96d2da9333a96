#pragma once

#include "common/ICommDev.h"

#include <cstdint>
#include <string>
#include <utility>

struct addrinfo;
struct sockaddr;

namespace common::network {

enum OperationType {
    OPERATIONTYPE_NONE = 0,
    OPERATIONTYPE_RECEIVE = 1,
    OPERATIONTYPE_SEND = 2,
    OPERATIONTYPE_BOTH = 3,
};

enum IpVersion {
    IPVERSION_V4 = 1,
    IPVERSION_V6 = 2,
};

// Numeric address text and port in host byte order.
using SocketInfo = std::pair<std::string, std::uint16_t>;

// The socket library's use count. On this platform there is no library to start, so the
// count only tells (tests, mostly) whether every user gave its reference back.
void winsockAddUseRef();
void winsockReleaseUseRef();
int getWinsockUseRefCount();

// Holds one use reference of the socket library for its own lifetime.
class SocketInitializer {
public:
    SocketInitializer();
    ~SocketInitializer();

    SocketInitializer(const SocketInitializer &) = delete;
    SocketInitializer &operator=(const SocketInitializer &) = delete;
};

// The numeric text and port of an IPv4 or IPv6 socket address; an empty text and port 0 for
// any other family. `address` must really be as large as its family says (sockaddr_storage).
SocketInfo getAddressAndPort(const sockaddr &address);

// Local and remote address of a socket; SocketInfoException with the error text on failure.
SocketInfo getSocketInfo(int socket);
SocketInfo getPeerInfo(int socket);

// AF_INET or AF_INET6 for a numeric address text; 0 for anything else, host names included
// (no name is ever looked up).
int getAddressFamily(const std::string &address);

// "0.0.0.0" or "::"; an empty text for any other value.
std::string getAnyAddress(IpVersion version);

// The first resolver result a client can use: IPv4 only, or IPv4 and IPv6. Null when there is
// none; the result points into `list`.
const addrinfo *findApplicableAddress(const addrinfo *list, bool ipv4Only);

enum SocketWait {
    SOCKETWAIT_READ = 1,
    SOCKETWAIT_WRITE = 2,
};

// A select-style wait for one socket: > 0 when it is ready (then `inSet` tells whether the
// socket was reported in the set asked for), 0 on time-out, < 0 on failure with errno set.
// An interrupted wait starts again with the same interval, unless `interruptible`: then it
// fails with EINTR, so that a caller looking at a stop flag between its waits sees at once what
// a signal handler raised. A negative time-out fails with EINVAL as select does with a negative
// interval.
int waitForSocket(int socket, SocketWait what, int timeout, bool &inSet, bool interruptible = false);

// Reads and drops pending input in pieces of 64 bytes, each logged at TraceLo as purged, until
// one read waits `timeout` ms in vain; returns that last result (0). Shared by both clients.
int purgeInput(ICommDev &device, unsigned int timeout);

// The platform's shutdown for an OperationType; throws BadParameterException "invalid
// operation type" for values above OPERATIONTYPE_BOTH.
void shutdownSocket(int socket, OperationType operation);

} // namespace common::network
