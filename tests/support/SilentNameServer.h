#pragma once

#include "NetnsGuard.h"
#include "TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace vezedtest {

// What a SilentNameServer says to a query.
enum class NameServerAnswer {
    // Nothing: every lookup waits for the resolver's time-out.
    None,
    // "No such name" (NXDOMAIN) at once, as a real name server says of an unknown host.
    NoSuchName,
};

// A name server that takes every query and answers none (or only "no such name", when made
// with NameServerAnswer::NoSuchName), and a resolver set up to ask it alone:
// it listens on 127.0.0.1:53 (UDP) and binds a resolv.conf naming only it, and an nsswitch.conf
// that looks names up in the hosts file and then by DNS, over the machine's. Made only inside
// both private namespaces (tests/scripts/run-in-netns running tests/scripts/run-in-mountns):
// the queries cannot leave the network namespace, nor the files be seen outside the mount
// namespace. The resolver gives a query up after 2 s, so the lookups a test leaves behind end
// soon after it.
class SilentNameServer {
public:
    explicit SilentNameServer(NameServerAnswer answer = NameServerAnswer::None) : m_answer(answer)
    {
        const char *isolated = std::getenv("VEZED_PRIVATE_MOUNT_NAMESPACE");
        if (isolated == nullptr || std::string(isolated) != "1") {
            m_error = "not in a private mount namespace: run the program through tests/scripts/run-in-netns "
                      "tests/scripts/run-in-mountns";
            return;
        }
        if (const ::testing::AssertionResult alone = onlyLoopbackUp(); !alone) {
            m_error = alone.message();
            return;
        }
        if (!listen() || !bind(RESOLV_CONF, "nameserver 127.0.0.1\noptions timeout:2 attempts:1\n", m_resolvBound) ||
            !bind(NSSWITCH_CONF, "hosts: files dns\n", m_nsswitchBound)) {
            return;
        }
        m_thread = std::thread([this] { takeQueries(); });
    }

    ~SilentNameServer()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_socket != -1) {
            ::close(m_socket);
        }
        if (m_nsswitchBound) {
            ::umount2(NSSWITCH_CONF, MNT_DETACH);
        }
        if (m_resolvBound) {
            ::umount2(RESOLV_CONF, MNT_DETACH);
        }
    }

    SilentNameServer(const SilentNameServer &) = delete;
    SilentNameServer &operator=(const SilentNameServer &) = delete;

    bool isValid() const { return m_error.empty(); }
    const std::string &error() const { return m_error; }

    // Queries taken so far.
    int queries() const { return m_queries.load(); }

    // Whether a query came within `limit`.
    bool waitForQuery(std::chrono::milliseconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_queries.load() == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_queries.load() > 0;
    }

private:
    static constexpr const char *RESOLV_CONF = "/etc/resolv.conf";
    static constexpr const char *NSSWITCH_CONF = "/etc/nsswitch.conf";

    bool listen()
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket == -1 || ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
            m_error = std::string("cannot listen on 127.0.0.1:53: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    bool bind(const char *target, const std::string &content, bool &bound)
    {
        const std::string source = m_files.file(std::string("bound") + std::to_string(m_fileCount++));
        writeFile(source, content);
        if (::mount(source.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
            m_error = std::string("cannot bind over ") + target + ": " + std::strerror(errno);
            return false;
        }
        bound = true;
        return true;
    }

    void takeQueries()
    {
        std::array<unsigned char, 512> query{};
        while (!m_stop.load()) {
            pollfd entry{m_socket, POLLIN, 0};
            sockaddr_in asker{};
            socklen_t askerSize = sizeof(asker);
            if (::poll(&entry, 1, 20) <= 0) {
                continue;
            }
            const ssize_t size =
                ::recvfrom(m_socket, query.data(), query.size(), 0, reinterpret_cast<sockaddr *>(&asker), &askerSize);
            if (size <= 0) {
                continue;
            }
            ++m_queries;
            if (m_answer == NameServerAnswer::NoSuchName) {
                answerNoSuchName(query.data(), static_cast<std::size_t>(size), asker, askerSize);
            }
        }
    }

    // The query's header and question sent back as an answer with the code NXDOMAIN and no
    // records (RFC 1035, 4.1.1); a query too short to hold a question is left unanswered.
    void answerNoSuchName(unsigned char *query, std::size_t size, const sockaddr_in &asker, socklen_t askerSize) const
    {
        constexpr std::size_t HEADER_SIZE = 12;
        std::size_t end = HEADER_SIZE;
        while (end < size && query[end] != 0) {
            end += 1 + query[end];
        }
        end += 1 + 4; // the root label, the type and the class
        if (end > size) {
            return;
        }
        query[2] = static_cast<unsigned char>(0x80 | (query[2] & 0x79)); // an answer; opcode and RD kept
        query[3] = 0x80 | 3;                                             // recursion available; NXDOMAIN
        std::fill(query + 6, query + HEADER_SIZE, 0);                    // no answer, authority or extra records
        ::sendto(m_socket, query, end, 0, reinterpret_cast<const sockaddr *>(&asker), askerSize);
    }

    NameServerAnswer m_answer;
    TempDir m_files;
    int m_fileCount = 0;
    std::string m_error;
    int m_socket = -1;
    bool m_resolvBound = false;
    bool m_nsswitchBound = false;
    std::atomic<int> m_queries{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace vezedtest
