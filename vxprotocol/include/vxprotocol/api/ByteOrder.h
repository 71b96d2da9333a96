/*
 * Converts 16- and 32-bit unsigned numbers to and from big-endian bytes, most significant first,
 * whatever the host order. The read and write forms need room for two or four bytes at the
 * pointer; the append forms grow the vector.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace api {

// Every number of a discovery datagram is big-endian, whatever the host.

inline std::uint16_t readBigEndian16(const std::uint8_t *bytes)
{
    // The bytes become int before shifting, so 0x12, 0x34 gives 0x1234.
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline std::uint32_t readBigEndian32(const std::uint8_t *bytes)
{
    // Each byte is widened to 32 bits first, so a top byte of 0x80 or more does not shift into
    // int's sign bit.
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

inline void writeBigEndian16(std::uint8_t *bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

inline void writeBigEndian32(std::uint8_t *bytes, std::uint32_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

inline void appendBigEndian16(std::vector<std::uint8_t> &buffer, std::uint16_t value)
{
    buffer.push_back(static_cast<std::uint8_t>(value >> 8));
    buffer.push_back(static_cast<std::uint8_t>(value));
}

inline void appendBigEndian32(std::vector<std::uint8_t> &buffer, std::uint32_t value)
{
    const std::size_t at = buffer.size();
    buffer.resize(at + 4);
    // The pointer is taken after resize, which may have moved the buffer.
    writeBigEndian32(buffer.data() + at, value);
}

} // namespace api
