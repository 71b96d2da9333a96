/*
 * Runs a discovery responder on a UDP socket and a thread of its own. The constructor ties the
 * serving address to an interface, binds the shared query port and makes a wake pipe. start
 * launches serveLoop, which waits on the socket and the pipe, reads each datagram with its arrival
 * interface and passes it to handle. handle filters and parses the query and builds the answer,
 * which sendAnswer sends from the serving address. stop writes to the pipe and joins the thread,
 * and the destructor calls stop before closing the descriptors.
 */
#include "DiscoveryResponder.h"

#include "PollingSocket.h"

#include "vxprotocol/v2/DiscoveryQuery.h"
#include "vxprotocol/v2/Frame.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/SystemError.h"
#include "common/network/Interfaces.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace vezudesim {

namespace {

// Room for the largest UDP payload and one byte more, so that a cut datagram shows.
constexpr std::size_t RECEIVE_BUFFER_SIZE = 65536;

std::string addressText(const sockaddr_in &address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Turns one boolean socket option on. On failure it closes the socket before throwing, because a
// constructor that throws runs no destructor.
void enable(int socket, int level, int option, const char *name)
{
    const int on = 1;
    if (::setsockopt(socket, level, option, &on, sizeof(on)) != 0) {
        const std::string error = lastSystemError();
        ::close(socket);
        COMMON_THROW(common::ConnectionException, "discovery socket: cannot set ", name, ": ", error);
    }
}

// The interface that holds `address`: the one with exactly this address, else the one whose
// network contains it (127.0.0.2 is served by the loopback interface that holds 127.0.0.1/8).
std::optional<unsigned int> interfaceHolding(in_addr address)
{
    const common::network::Interfaces interfaces;
    const common::network::Interfaces::Info *network = nullptr;
    for (const common::network::Interfaces::Info &info : interfaces.getInfos()) {
        if (info.ipv4AddressText.empty()) {
            continue;
        }
        if (info.ipv4Address == address.s_addr) {
            network = &info;
            break;
        }
        if (network == nullptr && (info.ipv4Address & info.ipv4Mask) == (address.s_addr & info.ipv4Mask)) {
            network = &info;
        }
    }
    if (network == nullptr) {
        return std::nullopt;
    }
    // if_nametoindex returns 0 for an unknown name. That becomes "no interface", since 0 in
    // m_interfaceIndex would mean every interface.
    const unsigned int index = ::if_nametoindex(network->adapterName.c_str());
    return index == 0 ? std::nullopt : std::optional<unsigned int>(index);
}

} // namespace

DiscoveryResponder::DiscoveryResponder(const std::string &listenAddress, std::uint16_t queryPort,
                                       vxprotocol::v2::DiscoveryAnswer answer)
    : m_answer(std::move(answer))
{
    // Only dotted IPv4 text parses; a host name or IPv6 text throws BadParameterException.
    if (::inet_pton(AF_INET, listenAddress.c_str(), &m_source) != 1) {
        COMMON_THROW(common::BadParameterException, "not an IPv4 address: ", listenAddress);
    }
    // For one serving address the accepted interface is fixed here. The any-address leaves
    // m_interfaceIndex at 0, so queries from every interface are taken.
    if (m_source.s_addr != htonl(INADDR_ANY)) {
        const std::optional<unsigned int> index = interfaceHolding(m_source);
        if (!index) {
            COMMON_THROW(common::ConnectionException, "discovery: no interface holds ", listenAddress);
        }
        m_interfaceIndex = *index;
    }

    // Non-blocking, so a recvmsg after a ready poll never stalls the loop.
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) {
        COMMON_THROW(common::ConnectionException, "discovery socket: ", lastSystemError());
    }
    // Both reuse options let several simulators bind the same query port.
    enable(m_socket, SOL_SOCKET, SO_REUSEADDR, "SO_REUSEADDR");
    enable(m_socket, SOL_SOCKET, SO_REUSEPORT, "SO_REUSEPORT");
    // IP_PKTINFO makes recvmsg attach the arrival interface, which handle checks.
    enable(m_socket, IPPROTO_IP, IP_PKTINFO, "IP_PKTINFO");
    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(queryPort);
    // The socket binds to the any-address whatever listenAddress is, so broadcasts are heard. The
    // address filter is applied per datagram instead.
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&bindAddress), sizeof(bindAddress)) != 0 ||
        ::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The error text is read before close, which could change errno. A failing bind or pipe2
        // both close the socket.
        const std::string error = lastSystemError();
        ::close(m_socket);
        COMMON_THROW(common::ConnectionException, "discovery: unable to bind UDP port ", queryPort, ": ", error);
    }
    // With queryPort 0 the system picks a port, and getsockname reads the real one back for
    // port().
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = ntohs(bound.sin_port);
}

DiscoveryResponder::~DiscoveryResponder()
{
    // stop joins the thread first, so serveLoop is never polling descriptors that are being
    // closed.
    stop();
    ::close(m_socket);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

void DiscoveryResponder::start()
{
    // A second start, or a start after stop, does nothing. m_stopping never resets, so a stopped
    // responder cannot run again.
    if (m_thread.joinable() || m_stopping.load()) {
        return;
    }
    common::Log(common::LogLevel::Info) << "discovery answering on UDP port " << m_port << " as \"" << m_answer.name
                                        << "\" (" << m_answer.uid << ")";
    m_thread = std::thread([this] { serveLoop(); });
}

void DiscoveryResponder::stop()
{
    // exchange lets only the first call proceed; later calls, such as the destructor's, return at
    // once.
    if (m_stopping.exchange(true)) {
        return;
    }
    // One byte in the wake pipe ends serveLoop's poll, which has no timeout.
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &wake, 1);
    // The thread is joinable only if start ran. Otherwise stop only marks the responder stopping.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DiscoveryResponder::serveLoop()
{
    std::vector<std::uint8_t> buffer(RECEIVE_BUFFER_SIZE);
    // Large enough for the one control message asked for, aligned as the system reads it.
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    while (!m_stopping.load()) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // An interrupted poll is retried. Any other poll error ends the thread, and no more
        // queries are answered.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            common::Log(common::LogLevel::Error) << "discovery: poll failed: " << lastSystemError();
            return;
        }
        // The wake pipe is checked first, so a pending stop wins over a waiting datagram.
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        // POLLERR or POLLHUP without POLLIN on the socket just goes back to polling.
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        sockaddr_in from{};
        iovec piece{buffer.data(), buffer.size()};
        // The message is rebuilt on each pass because recvmsg overwrites msg_namelen,
        // msg_controllen and msg_flags.
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t count = ::recvmsg(m_socket, &message, 0);
        if (count < 0) {
            // EAGAIN after a ready poll means there is nothing to read now. Only other errors are
            // logged, and the loop goes on in every case.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                common::Log(common::LogLevel::Warning) << "discovery: receive failed: " << lastSystemError();
            }
            continue;
        }
        // MSG_TRUNC marks a datagram longer than the buffer; it is dropped rather than parsed in
        // part.
        if ((message.msg_flags & MSG_TRUNC) != 0) {
            common::Log(common::LogLevel::Debug)
                << "discovery: ignored an oversized datagram from " << addressText(from);
            continue;
        }
        // If no IP_PKTINFO record came, 0 stays. The interface filter then rejects the datagram
        // whenever m_interfaceIndex is set.
        unsigned int arrivalInterface = 0;
        for (cmsghdr *header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                // memcpy is used because CMSG_DATA need not be aligned for in_pktinfo.
                std::memcpy(&info, CMSG_DATA(header), sizeof(info));
                arrivalInterface = static_cast<unsigned int>(info.ipi_ifindex);
            }
        }
        handle(buffer.data(), static_cast<std::size_t>(count), from, arrivalInterface);
    }
}

void DiscoveryResponder::handle(const std::uint8_t *data, std::size_t size, const sockaddr_in &from,
                                unsigned int arrivalInterface)
{
    // The hex dump is only built when the threshold lets TraceLo through, so other levels pay no
    // formatting cost.
    if (common::Log::getThreshold() <= common::LogLevel::TraceLo) {
        common::logBinaryArray(data, size, "discovery " + addressText(from) + " << ", common::LogLevel::TraceLo);
    }
    if (m_interfaceIndex != 0 && arrivalInterface != m_interfaceIndex) {
        common::Log(common::LogLevel::Debug)
            << "discovery: ignored a datagram from " << addressText(from) << " that came in on another interface";
        return;
    }
    const std::optional<vxprotocol::v2::DiscoveryQuery> query = vxprotocol::v2::readQuery(data, size);
    // A query naming response port 0 cannot be answered and is dropped, just like an unreadable
    // one.
    if (!query || query->responsePort == 0) {
        common::Log(common::LogLevel::Debug)
            << "discovery: ignored " << size << " bytes from " << addressText(from) << ": no query";
        return;
    }
    vxprotocol::v2::Frame frame;
    vxprotocol::v2::buildAnswer(frame, m_answer, query->queryId);
    sockaddr_in to = from;
    to.sin_port = htons(query->responsePort);
    if (sendAnswer(frame.getBytes(), to)) {
        common::Log(common::LogLevel::Info) << "discovery: answered query \"" << query->queryId << "\" from "
                                            << addressText(from) << " at port " << query->responsePort;
    }
}

bool DiscoveryResponder::sendAnswer(const std::vector<std::uint8_t> &bytes, const sockaddr_in &to)
{
    // const_cast is needed only because iovec and msghdr take non-const pointers; sendmsg reads
    // from them.
    iovec piece{const_cast<std::uint8_t *>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in *>(&to);
    message.msg_namelen = sizeof(to);
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    // For one serving address, an IP_PKTINFO record sets ipi_spec_dst, the source address the
    // answer leaves from. With the any-address no control data is sent, and the system chooses.
    if (m_source.s_addr != htonl(INADDR_ANY)) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        // If the control buffer cannot hold a header, CMSG_FIRSTHDR gives null and the answer is
        // not sent.
        if (header == nullptr) {
            return false;
        }
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst = m_source;
        std::memcpy(CMSG_DATA(header), &info, sizeof(info));
    }
    if (::sendmsg(m_socket, &message, MSG_NOSIGNAL) < 0) {
        common::Log(common::LogLevel::Warning)
            << "discovery: answer to " << addressText(to) << " failed: " << lastSystemError();
        return false;
    }
    // Only successful sends are counted. The count is atomic because answered() reads it from
    // other threads.
    ++m_answered;
    if (common::Log::getThreshold() <= common::LogLevel::TraceLo) {
        common::logBinaryArray(bytes.data(), bytes.size(), "discovery " + addressText(to) + " >> ",
                               common::LogLevel::TraceLo);
    }
    return true;
}

} // namespace vezudesim
