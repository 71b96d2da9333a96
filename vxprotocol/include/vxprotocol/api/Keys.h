#pragma once

#include <cstdint>

namespace api {

// Record keys of the discovery datagrams. One numbering for every level: a key means the same
// kind of value wherever it appears.
inline constexpr std::uint16_t KEY_ID = 11;            // text: query id, or the application uid
inline constexpr std::uint16_t KEY_NAME = 12;          // text: application name
inline constexpr std::uint16_t KEY_TYPE = 13;          // text: application type, or protocol name
inline constexpr std::uint16_t KEY_VERSION = 14;       // text: application or protocol version
inline constexpr std::uint16_t KEY_TCP_PORT = 15;      // 16-bit: a service's TCP port
inline constexpr std::uint16_t KEY_RESPONSE_PORT = 16; // 16-bit: where answers to a query go
inline constexpr std::uint16_t KEY_INFO_REQUEST = 17;  // record list: payload of a query
inline constexpr std::uint16_t KEY_APP_INFO = 18;      // record list: the application record
inline constexpr std::uint16_t KEY_SERVICE_INFO = 19;  // record list: one service record
inline constexpr std::uint16_t KEY_INFO_RESPONSE = 20; // record list: payload of an answer
inline constexpr std::uint16_t KEY_SERVICE_FLAG = 21;  // 16-bit: a service's flag

} // namespace api
