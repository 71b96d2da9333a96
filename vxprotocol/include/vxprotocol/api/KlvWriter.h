#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace api {

// Appends records to a byte buffer. List records are opened, filled with further records and
// closed, which writes their final length.
class KlvWriter {
public:
    explicit KlvWriter(std::vector<std::uint8_t> &buffer);

    // The text and its terminating NUL.
    void addText(std::uint16_t key, std::string_view text);
    void addUint16(std::uint16_t key, std::uint16_t number);
    // A value taken as it is; lets tests and tools write records no sender should.
    void addBytes(std::uint16_t key, const std::uint8_t *value, std::size_t size);

    // Starts a list record; returns the position close() needs.
    std::size_t open(std::uint16_t key);
    void close(std::size_t position);

private:
    // Header of a record whose value is `valueSize` bytes; throws BadParameterException when
    // the record cannot be described by its 32-bit length.
    void addHeader(std::uint16_t key, std::size_t valueSize);

    std::vector<std::uint8_t> &m_buffer;
};

} // namespace api
