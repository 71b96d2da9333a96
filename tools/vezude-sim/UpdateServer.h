#pragma once

#include "UpdateFaults.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vezudesim {

// A small HTTP/1.1 static file server for one directory: project descriptors, project
// packages and language packs. GET and HEAD only, one response per connection, a thread per
// connection up to a limit. Every wait also watches a stop pipe, so stop() returns promptly
// even while a client is being stalled on purpose. start() once per object.
class UpdateServer {
public:
    static constexpr std::size_t MAX_REQUEST_HEAD_BYTES = 8 * 1024;
    static constexpr std::size_t MAX_CONNECTIONS = 32;
    static constexpr int IO_TIMEOUT_MS = 5000;
    // An endless body still ends after this long, so a client that never gives up cannot
    // keep a connection thread busy for the rest of the run.
    static constexpr int ENDLESS_BODY_MS = 30000;

    // Throws common::BadParameterException when root is no directory or address no IPv4
    // address, common::ConnectionException when the port cannot be bound.
    UpdateServer(const std::string &root, const std::string &address, std::uint16_t port, UpdateFaults faults = {});
    ~UpdateServer();

    UpdateServer(const UpdateServer &) = delete;
    UpdateServer &operator=(const UpdateServer &) = delete;

    // The port actually bound (useful with port 0).
    std::uint16_t port() const { return m_port; }
    const std::string &address() const { return m_address; }
    const boost::filesystem::path &root() const { return m_root; }
    // "http://address:port" followed by the path, which should begin with '/'.
    std::string url(const std::string &path) const;

    void start();
    void stop();

    // Takes effect for requests that arrive afterwards.
    void setFaults(UpdateFaults faults);
    UpdateFaults faults() const;

    // Responses whose head went out completely, errors included.
    std::uint64_t responses() const { return m_responses.load(); }

private:
    struct Response;

    void acceptLoop();
    void reapFinishedConnections();
    void serve(int socket);
    Response respond(const std::string &head, const UpdateFaults &faults) const;
    bool sendBody(int socket, Response &response, const UpdateFaults &faults, const std::string &peer) const;
    bool sendEndlessBody(int socket, const UpdateFaults &faults, const std::string &peer) const;
    // True when the server is stopping.
    bool pauseForTrickle(const UpdateFaults &faults) const;

    boost::filesystem::path m_root;
    std::string m_address;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_responses{0};

    mutable std::mutex m_faultsMutex;
    UpdateFaults m_faults;

    std::thread m_acceptor;
    std::mutex m_connectionsMutex;
    std::map<std::uint64_t, std::thread> m_connections;
    std::vector<std::uint64_t> m_finished;
    std::uint64_t m_nextConnection = 0;
};

} // namespace vezudesim
