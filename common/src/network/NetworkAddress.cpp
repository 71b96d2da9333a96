/*
 * Computes the network part of an address under a mask of the same family, working on the binary
 * forms from inet_pton and returning the result as text.
 */
#include "common/network/NetworkAddress.h"

#include "common/Exceptions.h"
#include "common/network/SocketFunctions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>

namespace common::network {

std::string getNetworkAddress(const std::string &address, const std::string &mask)
{
    // Holds a socket use reference for the span of the call.
    const SocketInitializer socketInitializer;
    const int addressFamily = getAddressFamily(address);
    const int maskFamily = getAddressFamily(mask);
    // Host names get family 0 from getAddressFamily, so two names pass this test and are turned
    // away by the next one.
    if (addressFamily != maskFamily) {
        // Kept as written: docs/kept-texts.md.
        COMMON_THROW(SocketInfoException, "passed addresses belongs to different families. ", address, ": ",
                     addressFamily, ", ", mask, ": ", maskFamily);
    }
    if (addressFamily != AF_INET && addressFamily != AF_INET6) {
        COMMON_THROW(SocketInfoException, "passed addresses belongs to neither IPv4 nor IPv6 families. ", address, ": ",
                     addressFamily, ", ", mask, ": ", maskFamily);
    }
    // Large enough for either family; inet_pton fills only what the family needs.
    std::array<unsigned char, sizeof(in6_addr)> addressBytes{};
    std::array<unsigned char, sizeof(in6_addr)> maskBytes{};
    // The family check accepts short forms such as "127.1" that have no strict binary form.
    if (::inet_pton(addressFamily, address.c_str(), addressBytes.data()) != 1) {
        COMMON_THROW(SocketInfoException, "can not convert ", address, " to binary format");
    }
    if (::inet_pton(maskFamily, mask.c_str(), maskBytes.data()) != 1) {
        COMMON_THROW(SocketInfoException, "can not convert ", mask, " to binary format");
    }
    for (std::size_t i = 0; i < addressBytes.size(); ++i) {
        addressBytes[i] &= maskBytes[i];
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    ::inet_ntop(addressFamily, addressBytes.data(), text.data(), text.size());
    return text.data();
}

std::vector<std::uint8_t> getMac(int socket)
{
    std::vector<std::uint8_t> mac;
    getMac(mac, socket);
    return mac;
}

void getMac(std::vector<std::uint8_t> &mac, int /*socket*/)
{
    mac.assign(6, 0);
}

} // namespace common::network
