#pragma once

#include "common/network/ISocketClient.h"
#include "common/network/SocketFunctions.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <variant>

namespace common::network {

// Socket options chosen at construction; combine with |.
enum UdpClientSocketFlags : unsigned int {
    USF_NONE = 0,
    USF_REUSE_ADDRESS = 1,
    USF_BROADCAST = 2,  // only IPv4 remote addresses are accepted
    USF_BIND = 4,       // bind to the remote address with the local port
    USF_BIND_ANY = 8,   // bind to the any-address of the remote family with the local port
    USF_MULTICAST = 16, // bind like USF_BIND_ANY, then join the group named by the remote address
};

constexpr UdpClientSocketFlags operator|(UdpClientSocketFlags left, UdpClientSocketFlags right)
{
    return static_cast<UdpClientSocketFlags>(static_cast<unsigned int>(left) | static_cast<unsigned int>(right));
}

constexpr UdpClientSocketFlags operator&(UdpClientSocketFlags left, UdpClientSocketFlags right)
{
    return static_cast<UdpClientSocketFlags>(static_cast<unsigned int>(left) & static_cast<unsigned int>(right));
}

// A UDP socket tied to one remote address and port. Every receive takes exactly one datagram;
// traffic is logged at TraceLo like the TCP client's.
class UdpClient : public ISocketClient {
public:
    // An empty `localPort` means the remote port. The local port is parsed only when one of
    // the bind bits is set. A remote name is looked up within `timeout` ms (5 s when it is not
    // positive), see lookUpHost.
    UdpClient(const std::string &address, const std::string &port, int timeout, UdpClientSocketFlags flags,
              const std::string &localPort);

    ~UdpClient() override = default;

    UdpClient(const UdpClient &) = delete;
    UdpClient &operator=(const UdpClient &) = delete;

    int sendData(const void *data, int size) override;
    int receiveAnyData(void *buffer, int size) override;
    int receiveData(void *buffer, int size) override;
    int receiveAnyData(void *buffer, int size, int timeout) override;
    int receiveData(void *buffer, int size, int timeout) override;
    int flush() override;
    int flush(unsigned int timeout) override;
    std::string getDescription() const override;
    int getSocket() const override;
    void shutdown(OperationType operation) override;

    // Waits up to `timeout` ms for one datagram and copies at most `size` bytes of it. Returns
    // 0 on time-out; empty datagrams are dropped on the way and do not lengthen the wait. A datagram larger than the
    // buffer is an error, except when peeking, where the result is `size`. `sender` (may be null) gets the sender's
    // address and port.
    int receiveOrPeek(void *buffer, int size, int timeout, bool peek, SocketInfo *sender);
    int peekData(void *buffer, int size, int timeout);
    int peekData(void *buffer, int size);

    // The largest datagram payload the remote address family allows.
    int getMaxUdpPacketSize() const;

    SocketInfo getBoundSocketInfo() const;

    // Deleter of the socket handle: drops a joined multicast group, shuts the socket down and
    // closes it, and marks the handle -1. Null and -1 are left alone.
    void closeSocket(int *socket);

private:
    using Membership = std::variant<ip_mreq, ipv6_mreq>;

    void joinMulticastGroup();

    UdpClientSocketFlags m_flags;
    int m_timeout;
    std::string m_address;
    std::string m_port;
    std::shared_ptr<sockaddr_storage> m_remoteAddress;
    std::string m_localPort;
    std::shared_ptr<Membership> m_membership;
    SocketInitializer m_socketInitializer;
    std::shared_ptr<int> m_socket;
};

} // namespace common::network
