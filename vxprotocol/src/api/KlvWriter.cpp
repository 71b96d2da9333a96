/*
 * Appends key-length-value records to a caller's buffer: a 16-bit key, then a 32-bit length that
 * counts header and value, then the value. open writes a header with a placeholder length and
 * returns its position, and close later patches the length to cover everything appended since, so
 * records nest. The buffer is held by reference and must outlive the writer.
 */
#include "vxprotocol/api/KlvWriter.h"

#include "vxprotocol/api/ByteOrder.h"
#include "vxprotocol/api/Klv.h"

#include "common/Exceptions.h"

#include <cstdint>
#include <limits>

namespace api {

namespace {

constexpr std::size_t MAX_RECORD_LENGTH = std::numeric_limits<std::uint32_t>::max();

} // namespace

KlvWriter::KlvWriter(std::vector<std::uint8_t> &buffer) : m_buffer(buffer) {}

void KlvWriter::addHeader(std::uint16_t key, std::size_t valueSize)
{
    // Checked before anything is appended, so a rejected record leaves the buffer unchanged and
    // the length always fits 32 bits.
    if (valueSize > MAX_RECORD_LENGTH - Klv::HEADER_SIZE) {
        COMMON_THROW(common::BadParameterException, "record of key ", key, " too long: ", valueSize, " bytes");
    }
    appendBigEndian16(m_buffer, key);
    appendBigEndian32(m_buffer, static_cast<std::uint32_t>(valueSize + Klv::HEADER_SIZE));
}

void KlvWriter::addText(std::uint16_t key, std::string_view text)
{
    // One extra byte for the NUL written after the text: "ab" gives a 3-byte value.
    addHeader(key, text.size() + 1);
    m_buffer.insert(m_buffer.end(), text.begin(), text.end());
    m_buffer.push_back(0);
}

void KlvWriter::addUint16(std::uint16_t key, std::uint16_t number)
{
    addHeader(key, 2);
    appendBigEndian16(m_buffer, number);
}

void KlvWriter::addBytes(std::uint16_t key, const std::uint8_t *value, std::size_t size)
{
    addHeader(key, size);
    // With size 0 only the header is written and value is never read.
    if (size != 0) {
        m_buffer.insert(m_buffer.end(), value, value + size);
    }
}

std::size_t KlvWriter::open(std::uint16_t key)
{
    const std::size_t position = m_buffer.size();
    addHeader(key, 0);
    return position;
}

void KlvWriter::close(std::size_t position)
{
    // The position must point at a whole header still inside the buffer.
    if (position > m_buffer.size() || m_buffer.size() - position < Klv::HEADER_SIZE) {
        COMMON_THROW(common::BadParameterException, "no record opened at ", position);
    }
    const std::size_t length = m_buffer.size() - position;
    if (length > MAX_RECORD_LENGTH) {
        COMMON_THROW(common::BadParameterException, "record too long: ", length, " bytes");
    }
    // The length goes right after the 2-byte key. Opening at 0, adding text "ab" and closing gives
    // 2 * HEADER_SIZE + 3.
    writeBigEndian32(m_buffer.data() + position + 2, static_cast<std::uint32_t>(length));
}

} // namespace api
