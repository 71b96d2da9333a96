#include "vxprotocol/api/FrameBase.h"

#include "vxprotocol/api/ByteOrder.h"
#include "vxprotocol/api/Crc32.h"

namespace api {

void FrameBase::init(const std::uint8_t *bytes, std::size_t size)
{
    *this = FrameBase();
    data = bytes;
    if (bytes == nullptr || size < MIN_SIZE) {
        return;
    }
    startMarker = bytes[0];
    if ((startMarker != QUERY_START && startMarker != ANSWER_START) || bytes[8] != HEADER_END) {
        corrupted = true;
        return;
    }
    control = bytes[1];
    version = readBigEndian16(bytes + 2);
    length = readBigEndian32(bytes + 4);
    if (static_cast<std::size_t>(length) > size) {
        return;
    }
    // One buffer holds one frame: a shorter declared length is not cut to, it is an error. From
    // here on length == size >= MIN_SIZE, so the trailer offsets cannot wrap.
    if (static_cast<std::size_t>(length) < size) {
        corrupted = true;
        return;
    }
    const std::size_t trailer = length - TRAILER_SIZE;
    if (bytes[trailer] != TRAILER) {
        corrupted = true;
        return;
    }
    checksum = readBigEndian32(bytes + trailer + 1);
    valid = crc32(bytes, trailer + 1) == checksum;
    corrupted = !valid;
}

} // namespace api
