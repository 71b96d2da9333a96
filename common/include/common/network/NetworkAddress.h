#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace common::network {

// The limited broadcast address: every host of the local network, whatever its address.
inline constexpr char THIS_NETWORK_BROADCAST_ADDRESS[] = "255.255.255.255";

// The network part of `address` (address AND mask) as text; both must be numeric addresses
// of one family, IPv4 or IPv6. SocketInfoException otherwise.
std::string getNetworkAddress(const std::string &address, const std::string &mask);

// The hardware address field of a frame: six zero bytes. The socket is not looked at; the
// server does not check the field.
std::vector<std::uint8_t> getMac(int socket);
void getMac(std::vector<std::uint8_t> &mac, int socket);

} // namespace common::network
