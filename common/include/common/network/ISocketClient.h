#pragma once

#include "common/ICommDev.h"
#include "common/network/SocketFunctions.h"

namespace common::network {

// A byte device backed by a socket: adds what only a socket has.
class ISocketClient : public ICommDev {
public:
    // The native descriptor, for callers that need socket options or a peer address.
    virtual int getSocket() const = 0;

    // Stops one or both directions; values above OPERATIONTYPE_BOTH are rejected.
    virtual void shutdown(OperationType operation) = 0;
};

} // namespace common::network
