#pragma once

#include <cstddef>
#include <cstdint>

namespace api {

// One key-length-value record, seen where it lies: two bytes of key, four bytes of length (the
// whole record, these six header bytes included), then the value. Nothing is copied.
struct Klv {
    static constexpr std::size_t HEADER_SIZE = 6;

    std::uint16_t key = 0;
    std::uint32_t length = 0;
    const std::uint8_t *data = nullptr; // the record's first byte
    bool valid = false;

    // Reads key and length from the first of `size` bytes. Valid when those bytes hold the
    // whole declared length. A length below the header's own six bytes is never valid: such a
    // record could not be stepped over. Returns the declared length (0 with fewer than six bytes).
    std::uint32_t init(const std::uint8_t *bytes, std::size_t size);

    // Only meaningful while valid.
    const std::uint8_t *value() const { return data + HEADER_SIZE; }
    std::size_t valueSize() const { return length - HEADER_SIZE; }
};

} // namespace api
