/*
 * Writes frames in the layout FrameBase::init reads. beginFrame clears the buffer and lays down
 * the 9-byte header with a zero length placeholder, then the caller appends the body. endFrame
 * fills in the total length and appends the trailer byte and a CRC-32.
 */
#include "vxprotocol/api/FrameWriter.h"

#include "vxprotocol/api/ByteOrder.h"
#include "vxprotocol/api/Crc32.h"
#include "vxprotocol/api/FrameBase.h"

#include "common/Exceptions.h"

#include <limits>

namespace api {

namespace {

constexpr std::uint8_t CONTROL = 0;
constexpr std::uint16_t VERSION = 1;
constexpr std::size_t LENGTH_OFFSET = 4;

} // namespace

void beginFrame(std::vector<std::uint8_t> &buffer, std::uint8_t startMarker)
{
    buffer.clear();
    buffer.push_back(startMarker);
    buffer.push_back(CONTROL);
    appendBigEndian16(buffer, VERSION);
    appendBigEndian32(buffer, 0); // filled in by endFrame
    buffer.push_back(FrameBase::HEADER_END);
}

void endFrame(std::vector<std::uint8_t> &buffer)
{
    if (buffer.size() < FrameBase::HEADER_SIZE) {
        COMMON_THROW(common::BadParameterException, "no frame begun in the buffer");
    }
    // The length counts the whole frame, trailer included: header plus 20 body bytes gives 29 +
    // TRAILER_SIZE.
    const std::size_t length = buffer.size() + FrameBase::TRAILER_SIZE;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        COMMON_THROW(common::BadParameterException, "frame too long: ", length, " bytes");
    }
    writeBigEndian32(buffer.data() + LENGTH_OFFSET, static_cast<std::uint32_t>(length));
    buffer.push_back(FrameBase::TRAILER);
    // The CRC covers every byte before it, header and trailer byte included, which is the span
    // FrameBase::init checks.
    appendBigEndian32(buffer, crc32(buffer.data(), buffer.size()));
}

} // namespace api
