#include "vxprotocol/api/Klv.h"

#include "vxprotocol/api/ByteOrder.h"

namespace api {

std::uint32_t Klv::init(const std::uint8_t *bytes, std::size_t size)
{
    data = bytes;
    key = 0;
    length = 0;
    valid = false;
    if (bytes == nullptr || size < HEADER_SIZE) {
        return 0;
    }
    key = readBigEndian16(bytes);
    length = readBigEndian32(bytes + 2);
    // Compared in size_t: a length near 2^32 must not wrap into something that fits.
    valid = length >= HEADER_SIZE && static_cast<std::size_t>(length) <= size;
    return length;
}

} // namespace api
