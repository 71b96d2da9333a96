/*
 * A minimal HTTP test client that connects over loopback and writes request bytes to the socket
 * exactly as given. It collects whatever the server sends into one buffer. exchange sends the
 * text, reads until the server closes or the time limit passes, and then parse splits the buffer
 * into a status code, lower-cased headers and a body. The received bytes and the closed flag
 * persist across calls on the same connection, so a later readAll or exchange appends to the
 * earlier data and parses all of it again. Copying is deleted because the destructor closes the
 * socket.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace vezedtest {

// What came back on one connection, split where the head ends.
struct RawHttpResponse {
    // Stays 0 when parse finds no "HTTP/1.1 " status line or no blank line ending the head.
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool closedByServer = false; // false: the read stopped at the time limit
};

// A bare HTTP client on a plain socket, so requests no real client would send (dot segments,
// broken escapes, other methods) reach the server exactly as written.
class RawHttpClient {
public:
    explicit RawHttpClient(std::uint16_t port)
    {
        // SOCK_CLOEXEC keeps the descriptor from leaking into any program started by exec.
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed socket call and a failed connect both end here with the same message.
        if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
        }
    }

    ~RawHttpClient() { ::close(m_socket); }

    RawHttpClient(const RawHttpClient &) = delete;
    RawHttpClient &operator=(const RawHttpClient &) = delete;

    void send(const std::string &text)
    {
        // A single send call must write the whole text, so a short write is treated like an error.
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        if (::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("send failed");
        }
    }

    // Reads until the server closes, `limit` passes, or `maxBytes` have arrived.
    std::string readAll(std::chrono::milliseconds limit, std::size_t maxBytes = SIZE_MAX)
    {
        // The deadline is fixed once, so time spent in earlier rounds shortens every later poll.
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // maxBytes is compared with all bytes received on this connection, including bytes
            // from earlier calls. The last recv can overshoot it by up to the 16384-byte buffer.
            if (left.count() <= 0 || m_received.size() >= maxBytes) {
                return m_received;
            }
            pollfd fd{m_socket, POLLIN, 0};
            // A poll time-out or error just loops back, so the next round either retries or
            // returns because the deadline has passed.
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[16384];
            const ssize_t count = ::recv(m_socket, buffer, sizeof(buffer), 0);
            // Zero means an orderly close, and an error is treated the same way, so m_closed marks
            // the end of the stream in both cases.
            if (count <= 0) {
                m_closed = true;
                return m_received;
            }
            m_received.append(buffer, static_cast<std::size_t>(count));
        }
    }

    bool closed() const { return m_closed; }

    // readAll uses no byte limit here, so a server that keeps the connection open makes this wait
    // the full limit, and closedByServer then comes back false.
    RawHttpResponse exchange(const std::string &request, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        send(request);
        readAll(limit);
        return parse(m_received, m_closed);
    }

    // Takes the status from the three characters after "HTTP/1.1 ", so "HTTP/1.1 404 Not Found"
    // gives 404. std::stoi throws if those characters do not start with a digit. The body is
    // everything after the blank line; it is not cut to any Content-Length.
    static RawHttpResponse parse(const std::string &raw, bool closed)
    {
        RawHttpResponse response;
        response.closedByServer = closed;
        const auto headEnd = raw.find("\r\n\r\n");
        if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos) {
            return response;
        }
        response.status = std::stoi(raw.substr(9, 3));
        // The first "\r\n" is found, because headEnd was found, so the header lines start right
        // after the status line.
        std::size_t line = raw.find("\r\n") + 2;
        while (line < headEnd) {
            const std::size_t lineEnd = raw.find("\r\n", line);
            const std::size_t colon = raw.find(':', line);
            // Comparing against lineEnd keeps a colon from a later line from being used; lines
            // without a colon are skipped.
            if (colon < lineEnd) {
                std::string name = raw.substr(line, colon - line);
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                // Assumes ": " after the name, so "Content-Length: 12" stores "content-length"
                // mapped to "12". A repeated name keeps its last value.
                response.headers[name] = raw.substr(colon + 2, lineEnd - colon - 2);
            }
            line = lineEnd + 2;
        }
        response.body = raw.substr(headEnd + 4);
        return response;
    }

private:
    int m_socket = -1;
    // Never cleared, so it holds every byte of the connection.
    std::string m_received;
    bool m_closed = false;
};

} // namespace vezedtest
