/*
 * Serves the framed request/response protocol over TCP with a fixed pool of threads. The
 * constructor binds the listener and makes the stop pipe. start() runs SERVING_THREADS copies of
 * serveLoop; each accepts one connection, reads one request frame in serve(), passes its message
 * to the RequestHandler and writes one framed answer, or misbehaves as m_fault says. stop() writes
 * to the stop pipe so socket waits end early, shuts the listener to release accept(), and joins
 * the threads.
 */
#include "ProtocolServer.h"

#include "PollingSocket.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Frame.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/SecretMask.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace vezudesim {

namespace {

const std::vector<std::uint8_t> ZERO_MAC(vxprotocol::Frame::MAC_SIZE, 0);

} // namespace

ProtocolServer::ProtocolServer(RequestHandler &handler, const std::string &address, std::uint16_t port, Fault fault)
    : m_handler(handler), m_address(address), m_fault(fault)
{
    // Backlog 128 and no extra socket flags; m_port receives the port actually bound, so port 0
    // works. If openWakePipe throws, it has already closed the listener.
    m_listener = openListener(address, port, 128, 0, m_port);
    openWakePipe(m_listener, m_wakePipe);
}

ProtocolServer::~ProtocolServer()
{
    stop();
    ::close(m_listener);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

void ProtocolServer::start()
{
    common::Log(common::LogLevel::Info) << "protocol service listening on " << m_address << ":" << m_port;
    for (int i = 0; i < SERVING_THREADS; ++i) {
        m_threads.emplace_back([this] { serveLoop(); });
    }
}

void ProtocolServer::stop()
{
    // Only the first caller signals and joins; a later call, such as the destructor's, returns at
    // once.
    if (m_stopping.exchange(true)) {
        return;
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &wake, 1);
    // Wakes every thread blocked in accept().
    ::shutdown(m_listener, SHUT_RDWR);
    for (std::thread &thread : m_threads) {
        thread.join();
    }
    m_threads.clear();
}

void ProtocolServer::serveLoop()
{
    // After shutdown() accept() fails and the loop sees m_stopping; other accept failures are
    // simply retried. Accepted sockets are non-blocking, so all I/O goes through the polling
    // helpers.
    while (!m_stopping.load()) {
        // A blocking accept wakes exactly one waiting thread per connection.
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            continue;
        }
        serve(socket);
        ::close(socket);
    }
}

void ProtocolServer::serve(int socket)
{
    const std::string peer = peerOf(socket);
    vxprotocol::Frame frame;
    try {
        vxprotocol::Frame::Receiver receiver = frame.getReceiver();
        bool complete = false;
        // One deadline covers the whole request, so a client sending a byte now and then is still
        // cut off RECEIVE_TIMEOUT_MS after the connection was taken.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RECEIVE_TIMEOUT_MS);
        while (!complete) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waitForSocket(socket, POLLIN, static_cast<int>(left.count()), m_wakePipe[0])) {
                common::Log(common::LogLevel::Notice) << peer << ": no complete request in time";
                return;
            }
            // Every allocated chunk is committed, with 0 when recv gave nothing; EAGAIN or EINTR
            // just polls again, while 0 (orderly close) or another error drops the connection.
            std::uint8_t *chunk = receiver.allocateChunk(4096);
            const ssize_t count = ::recv(socket, chunk, 4096, 0);
            if (count <= 0) {
                receiver.commitChunk(0);
                if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                    continue;
                }
                common::Log(common::LogLevel::Notice) << peer << ": closed before a complete request";
                return;
            }
            complete = receiver.commitChunk(static_cast<std::size_t>(count));
            // Once more than MAX_REQUEST_BYTES are buffered without a complete frame, the
            // connection is dropped instead of reading on.
            if (!complete && frame.getFrame().size() > MAX_REQUEST_BYTES) {
                common::Log(common::LogLevel::Warning) << peer << ": request too large, closing";
                return;
            }
        }
    } catch (const vxprotocol::Exception &e) {
        common::Log(common::LogLevel::Warning) << peer << ": bad request frame: " << e.what();
        return;
    }

    const std::string_view request = frame.getMessageView();
    common::Log(common::LogLevel::Debug) << peer << " >> " << common::helpers::SecretMask::masked(request);
    std::vector<std::uint8_t> bytes;
    switch (m_fault) {
    case Fault::CLOSE_EARLY:
        return;
    case Fault::SILENT:
        // Holds the connection until the client sends or closes, RECEIVE_TIMEOUT_MS pass, or a
        // stop.
        waitForSocket(socket, POLLIN, RECEIVE_TIMEOUT_MS, m_wakePipe[0]);
        return;
    case Fault::GARBAGE:
        bytes.assign(40, 0x5A);
        break;
    case Fault::OVERLONG:
        bytes = vxprotocol::Frame(std::string_view("get_resp(a=1;);"), ZERO_MAC, false).getFrame();
        bytes.push_back(vxprotocol::Frame::STOP_BYTE);
        break;
    case Fault::HUGE:
        streamHugeFrame(socket);
        return;
    case Fault::NONE:
    case Fault::TRICKLE: {
        // Only NONE and TRICKLE reach the handler, so the other faults never read or change
        // variables.
        const std::string answer = m_handler.handle(request);
        common::Log(common::LogLevel::Debug) << peer << " << " << answer;
        bytes = vxprotocol::Frame(std::string_view(answer), ZERO_MAC, false).getFrame();
        break;
    }
    }
    if (m_fault == Fault::TRICKLE) {
        trickle(socket, bytes);
        return;
    }
    // Counts every fully sent answer, the GARBAGE and OVERLONG ones included.
    if (sendAll(socket, reinterpret_cast<const char *>(bytes.data()), bytes.size(), RECEIVE_TIMEOUT_MS,
                m_wakePipe[0])) {
        ++m_exchanges;
    }
    if (m_fault != Fault::NONE) {
        // A broken answer stays on an open connection: the client must give up by itself.
        waitForSocket(socket, POLLIN, RECEIVE_TIMEOUT_MS, m_wakePipe[0]);
        return;
    }
    // Let the client read everything before the connection goes.
    ::shutdown(socket, SHUT_WR);
    waitForSocket(socket, POLLIN, 1000, m_wakePipe[0]);
}

void ProtocolServer::streamHugeFrame(int socket)
{
    // Starts from the real header of a one-byte message and writes HUGE_PAYLOAD big-endian into
    // bytes 7 to 10; with 1 << 30 those bytes become 0x40, 0, 0, 0.
    std::vector<std::uint8_t> header = vxprotocol::Frame(std::string_view("x"), ZERO_MAC, false).getFrame();
    header.resize(vxprotocol::Frame::HEADER_SIZE);
    header[7] = static_cast<std::uint8_t>(HUGE_PAYLOAD >> 24);
    header[8] = static_cast<std::uint8_t>(HUGE_PAYLOAD >> 16);
    header[9] = static_cast<std::uint8_t>(HUGE_PAYLOAD >> 8);
    header[10] = static_cast<std::uint8_t>(HUGE_PAYLOAD);
    if (!sendAll(socket, reinterpret_cast<const char *>(header.data()), header.size(), RECEIVE_TIMEOUT_MS,
                 m_wakePipe[0])) {
        return;
    }
    // Bounded by the claim, by time and by the client: a client that buffers everything would
    // otherwise be fed for as long as this thread lives.
    const std::vector<char> filler(64 * 1024, 'z');
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(HUGE_STREAM_MS);
    std::uint64_t sent = 0;
    // Ends at whichever comes first: 16384 chunks of 64 KiB (the full claim), HUGE_STREAM_MS
    // checked between chunks, or a chunk that cannot be sent within 500 ms, or a stop.
    while (sent < HUGE_PAYLOAD && std::chrono::steady_clock::now() < until) {
        if (!sendAll(socket, filler.data(), filler.size(), 500, m_wakePipe[0])) {
            break;
        }
        sent += filler.size();
    }
    common::Log(common::LogLevel::Debug) << peerOf(socket) << ": huge frame stream ended after " << sent << " bytes";
}

void ProtocolServer::trickle(int socket, const std::vector<std::uint8_t> &bytes)
{
    // One byte per send with TRICKLE_INTERVAL_MS between them, so a 30-byte answer takes 29 × 200
    // ms = 5.8 s; a stop during any pause abandons the rest uncounted.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && waitForStop(m_wakePipe[0], TRICKLE_INTERVAL_MS)) {
            return;
        }
        if (!sendAll(socket, reinterpret_cast<const char *>(&bytes[i]), 1, RECEIVE_TIMEOUT_MS, m_wakePipe[0])) {
            return;
        }
    }
    // Counted only once every byte went out; the close then matches the normal path in serve().
    ++m_exchanges;
    ::shutdown(socket, SHUT_WR);
    waitForSocket(socket, POLLIN, 1000, m_wakePipe[0]);
}

} // namespace vezudesim
