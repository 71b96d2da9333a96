#pragma once

#include "RequestHandler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vezudesim {

// Misbehaviours the server can be told to show, so clients can be tried against bad peers.
enum class Fault {
    NONE,
    CLOSE_EARLY, // reads the request, closes without a word
    GARBAGE,     // answers with bytes that are no frame
    OVERLONG,    // answers with a frame one byte longer than its length field says
    SILENT,      // reads the request and never answers (until the client gives up)
    HUGE,        // a frame header claiming HUGE_PAYLOAD bytes, then filler until the client goes
    TRICKLE,     // the right answer, one byte every TRICKLE_INTERVAL_MS
};

// The framed TCP protocol service: one request frame and one response frame per connection,
// many connections at once. A fixed set of threads share the listening socket, each
// accepting and serving one connection at a time, so no thread is made per connection.
class ProtocolServer {
public:
    static constexpr int SERVING_THREADS = 16;
    static constexpr int RECEIVE_TIMEOUT_MS = 5000;
    static constexpr std::size_t MAX_REQUEST_BYTES = 16 * 1024 * 1024;
    static constexpr std::uint32_t HUGE_PAYLOAD = 1U << 30;
    // The filler stops after this long even when the client keeps reading.
    static constexpr int HUGE_STREAM_MS = 3000;
    static constexpr int TRICKLE_INTERVAL_MS = 200;

    ProtocolServer(RequestHandler &handler, const std::string &address, std::uint16_t port, Fault fault = Fault::NONE);
    ~ProtocolServer();

    ProtocolServer(const ProtocolServer &) = delete;
    ProtocolServer &operator=(const ProtocolServer &) = delete;

    // The port actually bound (useful with port 0).
    std::uint16_t port() const { return m_port; }
    const std::string &address() const { return m_address; }

    // Serves connections until stop().
    void start();
    void stop();

    std::uint64_t exchanges() const { return m_exchanges.load(); }

private:
    void serveLoop();
    void serve(int socket);
    void streamHugeFrame(int socket);
    void trickle(int socket, const std::vector<std::uint8_t> &bytes);

    RequestHandler &m_handler;
    std::string m_address;
    std::uint16_t m_port = 0;
    Fault m_fault;
    int m_listener = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_exchanges{0};
    std::vector<std::thread> m_threads;
};

} // namespace vezudesim
