/*
 * Accepts only a record whose length is exactly the header plus two bytes and reads those two
 * bytes big-endian; number is 0 after any failure.
 */
#include "vxprotocol/api/KlvUint16.h"

#include "vxprotocol/api/ByteOrder.h"

namespace api {

namespace {

constexpr std::uint32_t UINT16_RECORD_LENGTH = Klv::HEADER_SIZE + 2;

} // namespace

bool KlvUint16::parse(const std::uint8_t *bytes, std::size_t size)
{
    number = 0;
    init(bytes, size);
    if (!valid || length != UINT16_RECORD_LENGTH) {
        valid = false;
        return false;
    }
    number = readBigEndian16(value());
    return true;
}

} // namespace api
