#pragma once

#include <cstddef>
#include <cstdint>

namespace api {

// What checking a buffer as one discovery frame found. A frame is a 9-byte header (start
// marker, one byte, a 16-bit value, the 32-bit total length, 0xCC), the payload, the trailer
// marker 0x33 and the checksum of everything before it. "Incomplete" is neither valid nor
// corrupted: more bytes might still make a frame.
struct FrameBase {
    static constexpr std::uint8_t QUERY_START = 0x5A;
    static constexpr std::uint8_t ANSWER_START = 0xA5;
    static constexpr std::uint8_t HEADER_END = 0xCC;
    static constexpr std::uint8_t TRAILER = 0x33;
    static constexpr std::size_t HEADER_SIZE = 9;
    static constexpr std::size_t TRAILER_SIZE = 5;
    static constexpr std::size_t MIN_SIZE = HEADER_SIZE + TRAILER_SIZE; // an empty payload

    bool valid = false; // complete, and every check passed
    bool corrupted = false;
    std::uint8_t startMarker = 0;
    std::uint8_t control = 0;   // byte 1: 0 in a query, ignored on receipt
    std::uint32_t length = 0;   // the whole frame
    std::uint16_t version = 0;  // bytes 2 and 3: 1 in a query, ignored on receipt
    std::uint32_t checksum = 0; // as read from the frame
    const std::uint8_t *data = nullptr;

    // Checks `size` bytes as exactly one frame. Never reads outside them.
    void init(const std::uint8_t *bytes, std::size_t size);

    // Only meaningful while valid.
    const std::uint8_t *payload() const { return data + HEADER_SIZE; }
    std::size_t payloadSize() const { return length - MIN_SIZE; }
};

} // namespace api
