#pragma once

#include "vxprotocol/v2/DiscoveryAnswer.h"

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vezudesim {

// Answers discovery queries as a ze-vezude does: every valid query on the query port gets one
// answer, sent to the requester's address at the response port the query names, echoing its
// query id. Runs on a thread of its own between start() and stop().
//
// The socket is bound to the any-address, since a socket bound to one address does not hear
// broadcasts; with address and port reuse several simulators share the query port, as servers
// on different hosts would. The system hands a broadcast to every socket sharing the port
// (port reuse balances only datagrams sent to one address, and discovery sends none). When the simulator serves on one
// address only, queries that arrive on another interface are ignored (their senders could not reach the service), and
// answers leave from that address, so the client connects to the right one.
class DiscoveryResponder {
public:
    // `listenAddress` is the protocol service's IPv4 address ("0.0.0.0": every interface).
    // Binds at once; ConnectionException or BadParameterException when it cannot.
    DiscoveryResponder(const std::string &listenAddress, std::uint16_t queryPort,
                       vxprotocol::v2::DiscoveryAnswer answer);
    ~DiscoveryResponder();

    DiscoveryResponder(const DiscoveryResponder &) = delete;
    DiscoveryResponder &operator=(const DiscoveryResponder &) = delete;

    void start();
    void stop();

    std::uint16_t port() const { return m_port; }
    const vxprotocol::v2::DiscoveryAnswer &answer() const { return m_answer; }
    std::uint64_t answered() const { return m_answered.load(); }

private:
    void serveLoop();
    // One received datagram; `arrivalInterface` is the index of the interface it came in on.
    void handle(const std::uint8_t *data, std::size_t size, const sockaddr_in &from, unsigned int arrivalInterface);
    bool sendAnswer(const std::vector<std::uint8_t> &bytes, const sockaddr_in &to);

    vxprotocol::v2::DiscoveryAnswer m_answer;
    in_addr m_source{};                // answers leave from here; the any-address lets the system choose
    unsigned int m_interfaceIndex = 0; // queries are taken from this interface only; 0: from every one
    std::uint16_t m_port = 0;
    int m_socket = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_answered{0};
    std::thread m_thread;
};

} // namespace vezudesim
