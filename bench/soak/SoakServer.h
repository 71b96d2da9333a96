#pragma once

#include "CredentialsBook.h"
#include "ProtocolServer.h"
#include "RequestHandler.h"
#include "VariableTable.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vezedsoak {

// The simulator's protocol service on 127.0.0.1 with the soak's variables and its one user,
// told to misbehave, stopped and started again on the port it first took. The tap sees every
// request the service handled with its answer, on the service's threads; unlike the
// connection tests' server it keeps none of them, so a run of a million exchanges holds no
// more memory than one of a thousand.
class SoakServer {
public:
    SoakServer(std::size_t variables, vezudesim::RequestHandler::Tap tap);
    ~SoakServer();

    SoakServer(const SoakServer &) = delete;
    SoakServer &operator=(const SoakServer &) = delete;

    // Listens again, on the same port after the first start; stops a running service first.
    void start(vezudesim::Fault fault);
    void stop();

    std::uint16_t port() const { return m_port; }
    // Requests the handler answered (not those a fault swallowed unread).
    std::uint64_t handledRequests() const { return m_handled.load(); }

private:
    vezudesim::VariableTable m_variables;
    vezudesim::CredentialsBook m_credentials;
    vezudesim::RequestHandler m_handler;
    vezudesim::RequestHandler::Tap m_tap;
    std::unique_ptr<vezudesim::ProtocolServer> m_server;
    std::uint16_t m_port = 0;
    std::atomic<std::uint64_t> m_handled{0};
};

} // namespace vezedsoak
