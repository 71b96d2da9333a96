#pragma once

#include <cstddef>
#include <cstdint>

namespace vxprotocol::utils {

// CRC-16/MODBUS (reflected polynomial 0xA001, initial value 0xFFFF, no final XOR).
// Table-driven, eight bytes per step.
std::uint16_t crc16(const std::uint8_t *data, std::size_t size);

// Bit-by-bit form of the same check value; the reference the table is verified against.
std::uint16_t crc16Bitwise(const std::uint8_t *data, std::size_t size);

} // namespace vxprotocol::utils
