#pragma once

#include "LogCapture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vezedtest {

// Owns one descriptor made by a test.
class TestFd {
public:
    explicit TestFd(int fd = -1) : m_fd(fd) {}
    ~TestFd() { reset(); }

    TestFd(TestFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    TestFd &operator=(TestFd &&other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.m_fd, -1));
        }
        return *this;
    }
    TestFd(const TestFd &) = delete;
    TestFd &operator=(const TestFd &) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd != -1) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

inline sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline std::uint16_t localPortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        throw std::runtime_error("getsockname failed");
    }
    return ntohs(address.sin_port);
}

// A socket of the given type bound to 127.0.0.1 on a port the system picks.
inline TestFd boundLoopbackSocket(int type)
{
    TestFd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopbackAddress(0);
    if (fd.get() == -1 || ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    return fd;
}

// A TCP listener on 127.0.0.1. The kernel completes connections into the backlog, so the test
// can play the server itself on the accepted socket, on the test's own thread, and every exchange
// happens in a known order.
class LoopbackListener {
public:
    explicit LoopbackListener(int backlog = 4) : m_fd(boundLoopbackSocket(SOCK_STREAM))
    {
        if (::listen(m_fd.get(), backlog) != 0) {
            throw std::runtime_error("listen failed");
        }
    }

    std::string port() const { return std::to_string(localPortOf(m_fd.get())); }
    int fd() const { return m_fd.get(); }

    // The next queued connection; an invalid descriptor when none comes within the bound.
    TestFd accept(int timeoutMs = 1000) const
    {
        pollfd entry{m_fd.get(), POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) != 1) {
            return TestFd();
        }
        return TestFd(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    TestFd m_fd;
};

// Reads what arrives on a test socket within the bound; stops at end of stream or `limit` bytes.
inline std::string readFor(int fd, int timeoutMs, std::size_t limit = 65536)
{
    std::string data;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (data.size() < limit) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) != 1) {
            break;
        }
        char chunk[4096];
        const ssize_t count = ::recv(fd, chunk, std::min(sizeof(chunk), limit - data.size()), 0);
        if (count <= 0) {
            break;
        }
        data.append(chunk, static_cast<std::size_t>(count));
    }
    return data;
}

inline void sendAll(int fd, const std::string &data)
{
    if (::send(fd, data.data(), data.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(data.size())) {
        throw std::runtime_error("test send failed");
    }
}

inline long openDescriptorCount()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<long>(std::distance(begin(entries), end(entries)));
}

inline bool isOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// The text after the "[file:line:signature]: " prefix of a thrown exception.
template <typename Exception, typename Function>
std::string thrownText(Function &&function)
{
    try {
        function();
    } catch (const Exception &e) {
        const std::string what = e.what();
        const auto start = what.find("]: ");
        return start == std::string::npos ? what : what.substr(start + 3);
    }
    return "<nothing thrown>";
}

// Records the log made between construction and the call, with the header cut off.
inline std::vector<std::string> logTexts(const LogCapture &capture, common::LogLevel level)
{
    std::vector<std::string> texts;
    for (const LogCapture::Record &record : capture.records()) {
        if (record.level == level) {
            texts.push_back(LogCapture::textOf(record.line));
        }
    }
    return texts;
}

// "SOCKET <description> << 61 62 " and similar records: the number of bytes after the prefix.
inline std::size_t loggedByteCount(const std::string &text, const std::string &prefix)
{
    return text.rfind(prefix, 0) == 0 ? (text.size() - prefix.size()) / 3 : 0;
}

inline long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace vezedtest
