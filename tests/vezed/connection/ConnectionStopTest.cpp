// Unloading a project stops its connection on the GUI thread: stop() must not wait out the
// communication time-out of an exchange the worker is in, wherever that exchange waits.
#include "ConnectionTestSupport.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;
using vezedtest::ConnectionSettings;

namespace {

using Clock = std::chrono::steady_clock;

int loopbackSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) {
        throw std::runtime_error("socket failed");
    }
    return fd;
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Listens on 127.0.0.1 and never accepts, reads or answers. With `filled`, one connection of
// its own takes the only place of its backlog, so that nobody else's connect completes.
class SilentServer {
public:
    explicit SilentServer(bool filled) : m_listener(loopbackSocket())
    {
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
        if (filled) {
            m_filler = loopbackSocket();
            const sockaddr_in server = loopback(m_port);
            if (::connect(m_filler, reinterpret_cast<const sockaddr *>(&server), sizeof(server)) != 0) {
                throw std::runtime_error("cannot fill the backlog");
            }
        }
    }
    ~SilentServer()
    {
        if (m_filler != -1) {
            ::close(m_filler);
        }
        ::close(m_listener);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    QString port() const { return QString::number(m_port); }

    // Whether a connection waits in the backlog within `limit`.
    bool connectionWaiting(std::chrono::milliseconds limit) const
    {
        pollfd entry{m_listener, POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(limit.count())) > 0;
    }

private:
    int m_listener;
    int m_filler = -1;
    std::uint16_t m_port = 0;
};

TEST(ConnectionStopTest, StopReturnsAtOnceWhileTheWorkerWaitsForASilentServer)
{
    struct StopCase {
        const char *name;
        bool backlogFull; // the worker waits in its connect, else for the answer
    };
    const StopCase cases[] = {
        {"the answer never comes", false},
        {"the connection is never accepted", true},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        vezedtest::LogCapture warnings(common::LogLevel::Warning);
        SilentServer server(c.backlogFull);
        ConnectionSettings settings;
        settings.port = server.port();
        settings.timeoutMs = 10'000;
        auto connection = vezedtest::makeConnection(settings);
        ConnectionRecorder recorder(*connection);
        connection->addedVariable("Tank.Level");
        connection->start();
        if (c.backlogFull) {
            std::this_thread::sleep_for(300ms);
        } else {
            ASSERT_TRUE(server.connectionWaiting(5s));
            // The request goes out right after the connect; then the worker waits to receive.
            std::this_thread::sleep_for(100ms);
        }

        const Clock::time_point start = Clock::now();
        connection->stop();
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 500);
        // A stop is no failure of the server.
        recorder.read([](const ConnectionRecorder &r) {
            EXPECT_TRUE(r.status().empty());
            return 0;
        });
        EXPECT_FALSE(warnings.contains("caught error in Connection"));
    }
}

} // namespace
