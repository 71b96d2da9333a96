#pragma once

#include <cstddef>
#include <cstdint>

namespace api {

// The check value of discovery frames: a CRC-32 of its own, least significant bit first, with
// the reflected polynomial 0xABCDABCD, initial value 0xDEADDEAD and no final inversion. It is
// not the common CRC-32: no library routine computes it. Over no bytes it is the initial value.
std::uint32_t crc32(const std::uint8_t *data, std::size_t size);

} // namespace api
