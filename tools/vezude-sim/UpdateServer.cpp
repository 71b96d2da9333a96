/*
 * Serves files below one canonical root over HTTP/1.1 GET and HEAD, one request per connection,
 * with the UpdateFaults injected on purpose. An acceptor thread hands each socket to its own
 * thread. That thread reads the head, builds a Response in respond, writes the head and then a
 * text, file or endless body, and lingers before closing. Every wait also watches the wake pipe,
 * so stop ends the acceptor, transfers and stalls alike; finished threads record their id for
 * joining.
 */
#include "UpdateServer.h"

#include "PollingSocket.h"
#include "UpdateRequest.h"

#include "common/Exceptions.h"
#include "common/Log.h"

#include <boost/filesystem.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>

namespace vezudesim {

namespace fs = boost::filesystem;

namespace {

constexpr std::size_t BODY_CHUNK_BYTES = 64 * 1024;
constexpr int LINGER_MS = 1000;

// Statuses not listed here, including the Response default of 500, are named Internal Server
// Error.
const char *reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Internal Server Error";
    }
}

// The request path as the fault list names it: decoded, without "." parts and doubled slashes.
std::string pathKey(const std::string &path)
{
    // A fault entry without a leading slash gets one, so "projects//demo.xml" and
    // "/projects/./demo.xml" both become "/projects/demo.xml", the form respond builds for a
    // request. An entry that does not resolve is kept as written.
    const TargetPath resolved = resolveTarget(path.empty() || path.front() != '/' ? "/" + path : path);
    return resolved.verdict == TargetPath::Verdict::OK ? "/" + resolved.relative.generic_string() : path;
}

// Compares whole components rather than characters. With root /srv/update, /srv/updates/x fails at
// "updates", where a string prefix test would pass. Both sides are expected to be canonical.
bool isBelow(const fs::path &candidate, const fs::path &root)
{
    auto rootPart = root.begin();
    auto part = candidate.begin();
    for (; rootPart != root.end(); ++rootPart, ++part) {
        if (part == candidate.end() || *part != *rootPart) {
            return false;
        }
    }
    return true;
}

} // namespace

struct UpdateServer::Response {
    int status = 500;
    std::string contentType = "text/plain; charset=utf-8";
    std::string extraHeaders;
    std::string text;                    // body of every answer but a file
    std::unique_ptr<std::ifstream> file; // body of a 200 answer
    std::uint64_t length = 0;
    bool headOnly = false;
    bool endless = false; // the body is filler that never ends
    std::string summary;  // method and target, for the log

    // The body is the status and its reason, e.g. "404 Not Found\n", and length is that text's
    // size, 14 here.
    static Response error(int status, std::string summary)
    {
        Response response;
        response.status = status;
        response.text = std::to_string(status) + " " + reasonOf(status) + "\n";
        response.length = response.text.size();
        response.summary = std::move(summary);
        return response;
    }
};

UpdateServer::UpdateServer(const std::string &root, const std::string &address, std::uint16_t port, UpdateFaults faults)
    : m_address(address), m_faults(std::move(faults))
{
    boost::system::error_code ec;
    // The root is made canonical once, so isBelow can compare canonical file paths against it. A
    // missing root or a plain file throws.
    m_root = fs::canonical(root, ec);
    if (ec || !fs::is_directory(m_root, ec)) {
        COMMON_THROW(common::BadParameterException, "update root is no directory: ", root);
    }
    m_listener = openListener(address, port, 64, SOCK_NONBLOCK, m_port);
    openWakePipe(m_listener, m_wakePipe);
}

UpdateServer::~UpdateServer()
{
    // Stopping first joins every thread that could still use the descriptors closed below.
    stop();
    ::close(m_listener);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

std::string UpdateServer::url(const std::string &path) const
{
    return "http://" + m_address + ":" + std::to_string(m_port) + path;
}

void UpdateServer::start()
{
    common::Log(common::LogLevel::Info) << "update server for " << m_root.string() << " listening on " << m_address
                                        << ":" << m_port;
    m_acceptor = std::thread([this] { acceptLoop(); });
}

void UpdateServer::stop()
{
    // exchange makes stop idempotent: only the first caller does the work, including when the
    // destructor calls it again.
    if (m_stopping.exchange(true)) {
        return;
    }
    // Never read: the pipe stays readable and so wakes every wait, present and future.
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &wake, 1);
    // The acceptor is joined before the map is taken, so no new connection thread can be added
    // after the swap.
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    std::map<std::uint64_t, std::thread> connections;
    {
        std::lock_guard lock(m_connectionsMutex);
        connections.swap(m_connections);
        m_finished.clear();
    }
    // These are joined outside the lock because each connection thread takes m_connectionsMutex as
    // its last step; joining while holding the lock could wait forever.
    for (auto &[id, thread] : connections) {
        thread.join();
    }
}

void UpdateServer::setFaults(UpdateFaults faults)
{
    std::lock_guard lock(m_faultsMutex);
    m_faults = std::move(faults);
}

UpdateFaults UpdateServer::faults() const
{
    std::lock_guard lock(m_faultsMutex);
    return m_faults;
}

void UpdateServer::acceptLoop()
{
    while (!m_stopping.load()) {
        if (!waitForSocket(m_listener, POLLIN, -1, m_wakePipe[0])) {
            continue; // a stop request; the loop condition ends it
        }
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            continue;
        }
        // This is called before taking the lock because it locks m_connectionsMutex itself.
        reapFinishedConnections();
        std::lock_guard lock(m_connectionsMutex);
        // Beyond MAX_CONNECTIONS the peer gets a bare 503 and the socket is closed at once, with
        // no thread started.
        if (m_connections.size() >= MAX_CONNECTIONS) {
            common::Log(common::LogLevel::Warning) << peerOf(socket) << ": too many connections, refused";
            const std::string busy =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] const ssize_t sent = ::send(socket, busy.data(), busy.size(), MSG_NOSIGNAL);
            ::close(socket);
            continue;
        }
        const std::uint64_t id = m_nextConnection++;
        // The lock is still held here, so the thread's final push to m_finished waits until its
        // map entry exists, and reapFinishedConnections always finds it. The thread closes the
        // socket itself once serve returns, whichever way it returned.
        m_connections.emplace(id, std::thread([this, id, socket] {
                                  serve(socket);
                                  ::close(socket);
                                  std::lock_guard finishedLock(m_connectionsMutex);
                                  m_finished.push_back(id);
                              }));
    }
}

void UpdateServer::reapFinishedConnections()
{
    // Threads are moved out under the lock and joined after releasing it, since a finishing thread
    // needs the same lock. The joins are short because each listed thread has already recorded
    // itself.
    std::vector<std::thread> done;
    {
        std::lock_guard lock(m_connectionsMutex);
        for (const std::uint64_t id : m_finished) {
            const auto found = m_connections.find(id);
            if (found != m_connections.end()) {
                done.push_back(std::move(found->second));
                m_connections.erase(found);
            }
        }
        m_finished.clear();
    }
    for (std::thread &thread : done) {
        thread.join();
    }
}

void UpdateServer::serve(int socket)
{
    const std::string peer = peerOf(socket);
    // One snapshot per connection: setFaults during a transfer affects only later connections.
    const UpdateFaults faults = this->faults();
    std::string head;
    Response response;
    // One deadline covers the whole head, not each read, so a client sending a byte at a time
    // still runs out after IO_TIMEOUT_MS.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(IO_TIMEOUT_MS);
    for (;;) {
        // The end-of-head test comes before the size test, so a head that completes in the read
        // crossing MAX_REQUEST_HEAD_BYTES is still answered. Bytes after the blank line are
        // ignored.
        if (head.find("\r\n\r\n") != std::string::npos) {
            response = respond(head, faults);
            break;
        }
        if (head.size() > MAX_REQUEST_HEAD_BYTES) {
            response = Response::error(431, "(oversized request head)");
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Past the deadline, or when the wait gives up, the connection ends without any answer.
        if (left.count() <= 0 || !waitForSocket(socket, POLLIN, static_cast<int>(left.count()), m_wakePipe[0])) {
            common::Log(common::LogLevel::Notice) << peer << ": no complete request in time";
            return;
        }
        char buffer[2048];
        const ssize_t count = ::recv(socket, buffer, sizeof(buffer), 0);
        // EAGAIN and EINTR only retry; a count of zero means the peer closed.
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (count <= 0) {
            common::Log(common::LogLevel::Notice) << peer << ": closed before a complete request";
            return;
        }
        head.append(buffer, static_cast<std::size_t>(count));
    }

    const bool fileBody = response.file != nullptr;
    // Content-Length is left out for file bodies under noContentLength and for every endless body;
    // error texts always carry it. A HEAD answer keeps the file's length even though no body
    // follows.
    const bool withLength = !(fileBody && faults.noContentLength) && !response.endless;
    std::string responseHead = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) +
                               "\r\nServer: vezude-sim\r\nContent-Type: " + response.contentType + "\r\n";
    if (withLength) {
        responseHead += "Content-Length: " + std::to_string(response.length) + "\r\n";
    }
    responseHead += response.extraHeaders + "Connection: close\r\n\r\n";
    common::Log(common::LogLevel::Debug) << peer << " " << response.summary << " -> " << response.status << " ("
                                         << response.length << " bytes" << (withLength ? "" : ", no length") << ")";
    if (!sendAll(socket, responseHead.data(), responseHead.size(), IO_TIMEOUT_MS, m_wakePipe[0])) {
        return;
    }
    ++m_responses;
    if (!response.headOnly) {
        bool complete = false;
        if (response.endless) {
            complete = sendEndlessBody(socket, faults, peer);
        } else if (fileBody) {
            complete = sendBody(socket, response, faults, peer);
        } else {
            complete = sendAll(socket, response.text.data(), response.text.size(), IO_TIMEOUT_MS, m_wakePipe[0]);
        }
        // An unfinished body skips the shutdown and linger; the close after serve then ends the
        // connection.
        if (!complete) {
            return;
        }
    }
    // Close only after the client has read everything, or a reset could destroy the answer.
    ::shutdown(socket, SHUT_WR);
    const auto lingerEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(LINGER_MS);
    while (std::chrono::steady_clock::now() < lingerEnd) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(lingerEnd - std::chrono::steady_clock::now());
        // Waits at least 1 ms, so the last pass still waits instead of being given zero or less.
        // Incoming bytes are drained until the peer closes, an error comes, the wait gives up or
        // LINGER_MS (1000) is over.
        if (!waitForSocket(socket, POLLIN, static_cast<int>(std::max<long long>(left.count(), 1)), m_wakePipe[0])) {
            break;
        }
        char ignored[1024];
        const ssize_t count = ::recv(socket, ignored, sizeof(ignored), 0);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
}

// Checks run in a fixed order: request line (400), method (405 with Allow), target (400 or 403),
// the 404 faults, the endless fault, then the real file. So the faults apply to any path that
// resolves, whether a file lies there or not.
UpdateServer::Response UpdateServer::respond(const std::string &head, const UpdateFaults &faults) const
{
    const std::optional<UpdateRequest> request = parseRequestHead(head);
    if (!request) {
        return Response::error(400, "(unreadable request line)");
    }
    const std::string summary = request->method + " " + request->target;
    const bool headOnly = request->method == "HEAD";
    // Errors for HEAD keep headOnly, so only their head is sent.
    auto error = [&](int status) {
        Response response = Response::error(status, summary);
        response.headOnly = headOnly;
        return response;
    };
    if (request->method != "GET" && !headOnly) {
        Response response = error(405);
        response.extraHeaders = "Allow: GET, HEAD\r\n";
        return response;
    }
    const TargetPath target = resolveTarget(request->target);
    if (target.verdict == TargetPath::Verdict::BAD_REQUEST) {
        return error(400);
    }
    if (target.verdict == TargetPath::Verdict::FORBIDDEN) {
        return error(403);
    }
    const std::string key = "/" + target.relative.generic_string();
    const bool listedNotFound = std::any_of(faults.notFoundPaths.begin(), faults.notFoundPaths.end(),
                                            [&](const std::string &path) { return pathKey(path) == key; });
    if (faults.notFoundAll || listedNotFound) {
        return error(404);
    }
    const bool listedEndless = std::any_of(faults.endlessPaths.begin(), faults.endlessPaths.end(),
                                           [&](const std::string &path) { return pathKey(path) == key; });
    if (listedEndless) {
        Response response;
        response.status = 200;
        // There may be no file here, so the type comes from the requested name.
        response.contentType = contentTypeFor(target.relative);
        response.endless = true;
        response.headOnly = headOnly;
        response.summary = summary;
        return response;
    }
    boost::system::error_code ec;
    // Canonical resolution follows symbolic links and fails for a missing file, which is answered
    // 404.
    const fs::path file = fs::canonical(m_root / target.relative, ec);
    if (ec) {
        return error(404);
    }
    // A symbolic link may point anywhere; only what really lies below the root is served.
    if (!isBelow(file, m_root)) {
        return error(403);
    }
    // Directories, including the root itself for "/", are answered 404.
    if (!fs::is_regular_file(file, ec)) {
        return error(404);
    }
    // The size is taken before opening; if the file later shrinks, sendBody notices the short
    // read.
    const std::uintmax_t size = fs::file_size(file, ec);
    auto stream = std::make_unique<std::ifstream>(file.string(), std::ios::binary);
    if (ec || !*stream) {
        return error(404);
    }
    Response response;
    response.status = 200;
    response.contentType = contentTypeFor(file);
    response.file = std::move(stream);
    response.length = size;
    response.headOnly = headOnly;
    response.summary = summary;
    return response;
}

bool UpdateServer::sendBody(int socket, Response &response, const UpdateFaults &faults, const std::string &peer) const
{
    // Without stallAfterBytes, stallAt is UINT64_MAX and is never reached. It is capped at the
    // length, so for a 100-byte file with stallAfterBytes 500 the stall comes after the last byte,
    // before the body counts as complete. stallAfterBytes 0 stalls before the first byte.
    const std::uint64_t stallAt =
        faults.stallAfterBytes ? std::min(*faults.stallAfterBytes, response.length) : UINT64_MAX;
    std::vector<char> buffer(BODY_CHUNK_BYTES);
    std::uint64_t sent = 0;
    bool stalled = false;
    for (;;) {
        if (!stalled && sent == stallAt) {
            stalled = true;
            common::Log(common::LogLevel::Debug) << peer << ": stalling after " << sent << " body bytes";
            // A zero stallFor becomes -1, a wait that only the wake pipe ends. A stop during the
            // stall abandons the body.
            const int stallMs = faults.stallFor.count() > 0 ? static_cast<int>(faults.stallFor.count()) : -1;
            if (waitForStop(m_wakePipe[0], stallMs)) {
                return false;
            }
        }
        if (sent == response.length) {
            return true;
        }
        // Chunks are at most 64 KiB, only one byte under trickleEvery, and never cross stallAt.
        // With stallAfterBytes 70000, the first two chunks are 65536 and 4464 bytes.
        std::uint64_t chunk = std::min<std::uint64_t>(buffer.size(), response.length - sent);
        if (faults.trickleEvery.count() > 0) {
            chunk = 1;
        }
        if (!stalled && stallAt > sent) {
            chunk = std::min(chunk, stallAt - sent);
        }
        response.file->read(buffer.data(), static_cast<std::streamsize>(chunk));
        // A short read means the file now holds fewer bytes than the announced length, which can
        // no longer be honoured.
        if (static_cast<std::uint64_t>(response.file->gcount()) != chunk) {
            common::Log(common::LogLevel::Warning) << peer << ": file shrank while being sent";
            return false;
        }
        if (!sendAll(socket, buffer.data(), chunk, IO_TIMEOUT_MS, m_wakePipe[0])) {
            return false;
        }
        sent += chunk;
        if (pauseForTrickle(faults)) {
            return false;
        }
    }
}

bool UpdateServer::sendEndlessBody(int socket, const UpdateFaults &faults, const std::string &peer) const
{
    std::string filler;
    // The filler line is repeated until it reaches at least BODY_CHUNK_BYTES, so each full send is
    // one large chunk.
    while (filler.size() < BODY_CHUNK_BYTES) {
        filler += "<!-- this body never ends -->\n";
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ENDLESS_BODY_MS);
    std::uint64_t sent = 0;
    std::size_t at = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Without trickling, the rest of the filler from at is sent, which keeps at at zero. With
        // trickling, one byte goes out and at walks round the filler through the modulo below.
        const std::size_t chunk = faults.trickleEvery.count() > 0 ? 1 : filler.size() - at;
        if (!sendAll(socket, filler.data() + at, chunk, IO_TIMEOUT_MS, m_wakePipe[0])) {
            common::Log(common::LogLevel::Debug) << peer << ": endless body left after " << sent << " bytes";
            return false;
        }
        sent += chunk;
        at = (at + chunk) % filler.size();
        if (pauseForTrickle(faults)) {
            return false;
        }
    }
    common::Log(common::LogLevel::Notice) << peer << ": endless body cut off after " << sent << " bytes";
    // The close ends the body; a client read from for this long gets no linger.
    return false;
}

bool UpdateServer::pauseForTrickle(const UpdateFaults &faults) const
{
    // Returns true only when trickling is on and a stop arrives during the pause; callers then
    // give up the body.
    return faults.trickleEvery.count() > 0 && waitForStop(m_wakePipe[0], static_cast<int>(faults.trickleEvery.count()));
}

} // namespace vezudesim
