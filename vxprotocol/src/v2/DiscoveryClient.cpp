/*
 * Runs one UDP broadcast discovery and hands each matching answer to a callback. The constructor
 * may list IPv4 interfaces with a broadcast address; doDiscovery then opens one socket per
 * interface, or one socket on the all-network broadcast address, and sends the same query frame
 * through each. Only the first socket receives. listen reads from it until the deadline runs out,
 * a receive fails, or the callback returns false. m_frame serves as the query buffer and then as
 * the receive buffer, and m_receiver is set only while a discovery runs.
 */
#include "vxprotocol/v2/DiscoveryClient.h"

#include "vxprotocol/v2/DiscoveryAnswer.h"
#include "vxprotocol/v2/DiscoveryDeadline.h"
#include "vxprotocol/v2/DiscoveryIds.h"
#include "vxprotocol/v2/DiscoveryQuery.h"

#include "common/Exceptions.h"
#include "common/helpers/Process.h"
#include "common/network/NetworkAddress.h"
#include "common/network/UdpClient.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>

namespace vxprotocol::v2 {

namespace {

using common::network::UdpClient;
using common::network::UdpClientSocketFlags;

// Only the first socket is bound to the response port and receives; the others only send.
constexpr UdpClientSocketFlags RECEIVING_FLAGS =
    common::network::USF_REUSE_ADDRESS | common::network::USF_BROADCAST | common::network::USF_BIND_ANY;
// Sending sockets are not bound to the response port, so they cannot compete with the receiving
// socket for answers.
constexpr UdpClientSocketFlags SENDING_FLAGS = common::network::USF_BROADCAST;

int toSocketTimeout(unsigned long long timeout)
{
    return static_cast<int>(std::min<unsigned long long>(timeout, INT_MAX));
}

// The receiving socket has already parsed the same text when it bound, so this only fails for
// a port that no socket could bind either.
std::uint16_t toPortNumber(const std::string &text)
{
    std::uint16_t port = 0;
    const char *end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, port);
    if (text.empty() || error != std::errc() || last != end) {
        COMMON_THROW(common::BadParameterException, "Local UDP port must be a number");
    }
    return port;
}

// Drops the receiving socket and closes every socket when a discovery ends, however it ends.
class SocketsOfOneDiscovery {
public:
    // Holds references to the caller's members, so it must not outlive the vector and pointer it
    // was given.
    SocketsOfOneDiscovery(std::vector<std::shared_ptr<UdpClient>> &sockets, std::shared_ptr<UdpClient> &receiver)
        : m_sockets(sockets), m_receiver(receiver)
    {
    }
    ~SocketsOfOneDiscovery()
    {
        m_receiver.reset();
        m_sockets.clear();
    }
    SocketsOfOneDiscovery(const SocketsOfOneDiscovery &) = delete;
    SocketsOfOneDiscovery &operator=(const SocketsOfOneDiscovery &) = delete;

private:
    std::vector<std::shared_ptr<UdpClient>> &m_sockets;
    std::shared_ptr<UdpClient> &m_receiver;
};

} // namespace

// Interfaces are listed once here, so interfaces that appear later are not used until a new client
// is made.
DiscoveryClient::DiscoveryClient(const std::string &queryPort, const std::string &responsePort,
                                 unsigned long long timeout, unsigned int flags)
    : m_queryPort(queryPort), m_responsePort(responsePort), m_timeout(timeout), m_flags(flags)
{
    if ((m_flags & DCF_PER_INTERFACE) != 0) {
        m_interfaces = toInterfaceInfos(common::network::Interfaces().getInfos());
    }
}

DiscoveryClient::~DiscoveryClient() = default;

// Interfaces without an IPv4 broadcast address are skipped. When none is left, doDiscovery falls
// back to the single all-network socket.
std::vector<DiscoveryClient::InterfaceInfo>
DiscoveryClient::toInterfaceInfos(const std::vector<common::network::Interfaces::Info> &infos)
{
    std::vector<InterfaceInfo> result;
    for (const common::network::Interfaces::Info &info : infos) {
        if (info.ipv4BroadcastText.empty()) {
            continue;
        }
        result.push_back({common::network::getNetworkAddress(info.ipv4AddressText, info.ipv4MaskText),
                          info.ipv4BroadcastText, info.ipv4AddressText, info.ipv4MaskText});
    }
    return result;
}

// The socket vector and cleanup are declared first, so a throw while opening sockets, sending or
// listening still closes every socket and clears m_receiver.
void DiscoveryClient::doDiscovery(const Callback &callback)
{
    std::vector<std::shared_ptr<UdpClient>> sockets;
    const SocketsOfOneDiscovery cleanup(sockets, m_receiver);
    const int socketTimeout = toSocketTimeout(m_timeout);
    if (m_interfaces.empty()) {
        sockets.push_back(std::make_shared<UdpClient>(common::network::THIS_NETWORK_BROADCAST_ADDRESS, m_queryPort,
                                                      socketTimeout, RECEIVING_FLAGS, m_responsePort));
    } else {
        for (const InterfaceInfo &info : m_interfaces) {
            // Only the first socket created gets the receiving flags, matching the choice of
            // sockets.front() as receiver below.
            sockets.push_back(std::make_shared<UdpClient>(info.broadcastAddress, m_queryPort, socketTimeout,
                                                          sockets.empty() ? RECEIVING_FLAGS : SENDING_FLAGS,
                                                          m_responsePort));
        }
    }

    // The id combines the process id, the computer name and the query port, so answers to another
    // process's query fail checkAnswer.
    const std::string queryId = makeQueryId(common::helpers::getComputerName(), m_queryPort);
    // buildQuery rewrites m_frame's buffer, which listen later reuses for incoming packets.
    buildQuery(m_frame, toPortNumber(m_responsePort), queryId);
    const std::vector<std::uint8_t> &query = m_frame.getBytes();
    for (const std::shared_ptr<UdpClient> &socket : sockets) {
        socket->sendData(query.data(), static_cast<int>(query.size()));
    }

    // Set only after every send, so listen reads answers from the bound socket alone.
    m_receiver = sockets.front();
    listen(queryId, callback);
}

void DiscoveryClient::listen(const std::string &queryId, const Callback &callback)
{
    std::vector<std::uint8_t> &buffer = m_frame.getBuffer();
    // Sized to the largest UDP packet, so a datagram is not cut short before checkAnswer sees it.
    buffer.resize(static_cast<std::size_t>(m_receiver->getMaxUdpPacketSize()));
    DiscoveryDeadline deadline(m_timeout, (m_flags & DCF_SHRINK_TIMEOUT) != 0, DiscoveryDeadline::Clock::now());
    for (;;) {
        // The wait is recalculated on every pass, so the total listening time stays bounded by the
        // deadline rather than restarting per packet.
        const int wait = deadline.getWait();
        if (wait <= 0) {
            return;
        }
        common::network::SocketInfo sender;
        const int count =
            m_receiver->receiveOrPeek(buffer.data(), static_cast<int>(buffer.size()), wait, false, &sender);
        // A zero or negative count, such as a time-out, ends the discovery instead of retrying.
        if (count <= 0) {
            return;
        }
        const DiscoveryDeadline::Clock::time_point now = DiscoveryDeadline::Clock::now();
        // A packet that arrives after the time-out is dropped and ends listening, even if it would
        // match.
        if (!deadline.admit(now)) {
            return;
        }
        const std::optional<api::klvs::InfoResponse> answer =
            checkAnswer(buffer.data(), static_cast<std::size_t>(count), queryId);
        if (!answer) {
            continue;
        }
        // Only matching answers are passed to accept; rejected packets do not affect the deadline.
        deadline.accept(now);
        // With no callback, answers are still accepted until the deadline ends listening.
        if (callback && !callback(makeDiscoveryInfo(*answer, sender.first))) {
            return;
        }
    }
}

} // namespace vxprotocol::v2
