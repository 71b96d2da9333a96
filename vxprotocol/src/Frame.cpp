/*
 * Builds and parses a framed message laid out as follows: a start byte, then a MAC from byte 1,
 * then a big-endian 32-bit payload length at byte 7 and a flag byte at 11. The payload starts at
 * HEADER_SIZE, followed by a big-endian CRC-16 of the payload and a stop byte last. reset fills
 * the buffer from a message and marks it valid at once. onReceived and the Receiver instead grow
 * the same buffer piece by piece until the announced length is all there and the checks pass.
 * getMessageView and getMac need m_valid, and a valid frame must be reset before it can take bytes
 * again.
 */
#include "vxprotocol/Frame.h"

#include "vxprotocol/Exceptions.h"
#include "vxprotocol/utils/Crc16.h"

#include <algorithm>

namespace vxprotocol {

namespace {

constexpr std::size_t LENGTH_OFFSET = 7;
constexpr std::size_t FLAG_OFFSET = 11;

// Reads four bytes most significant first, so 00 00 01 02 gives 258.
std::uint32_t readBigEndian32(const std::uint8_t *bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

// The inverse of readBigEndian32: 258 is stored as 00 00 01 02.
void writeBigEndian32(std::uint8_t *bytes, std::uint32_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

} // namespace

Frame::Frame(std::string_view message, const std::vector<std::uint8_t> &mac, bool flag)
{
    reset(message, mac, flag);
}

Frame::Frame(const std::string &message, const std::vector<std::uint8_t> &mac, bool flag)
{
    reset(std::string_view(message), mac, flag);
}

void Frame::reset()
{
    m_bytes.clear();
    m_valid = false;
}

void Frame::reset(std::string_view message, const std::vector<std::uint8_t> &mac, bool flag)
{
    // Cleared first, so a throw below leaves the frame empty and invalid rather than holding an
    // older frame.
    reset();
    if (mac.size() != MAC_SIZE) {
        COMMON_THROW(common::BadParameterException, "reset", ": wrong MAC size");
    }
    if (message.empty()) {
        COMMON_THROW(common::BadParameterException, "reset", ": empty message");
    }
    // The length field has 32 bits: a larger payload cannot be described truthfully.
    if (message.size() > UINT32_MAX - OVERHEAD) {
        COMMON_THROW(common::BadParameterException, "reset", ": message too long");
    }
    const auto length = static_cast<std::uint32_t>(message.size());
    // The size check above keeps this total within 32 bits, which the length field can describe.
    m_bytes.resize(message.size() + OVERHEAD);
    std::uint8_t *bytes = m_bytes.data();
    bytes[0] = START_BYTE;
    bytes[m_bytes.size() - 1] = STOP_BYTE;
    bytes[FLAG_OFFSET] = flag ? 1 : 0;
    const auto *payload = reinterpret_cast<const std::uint8_t *>(message.data());
    // The CRC covers the payload only, not the header.
    const std::uint16_t crc = utils::crc16(payload, message.size());
    bytes[HEADER_SIZE + length] = static_cast<std::uint8_t>(crc >> 8);
    bytes[HEADER_SIZE + length + 1] = static_cast<std::uint8_t>(crc);
    std::copy(mac.begin(), mac.end(), bytes + 1);
    std::copy(payload, payload + message.size(), bytes + HEADER_SIZE);
    m_valid = true;
    m_payloadLength = length;
    writeBigEndian32(bytes + LENGTH_OFFSET, length);
}

std::optional<std::uint32_t> Frame::getPayloadLength() const
{
    // Fewer bytes than the fixed overhead cannot hold a whole frame, even one with an empty
    // payload.
    if (m_bytes.size() <= OVERHEAD - 1) {
        return std::nullopt;
    }
    const std::uint32_t length = readBigEndian32(m_bytes.data() + LENGTH_OFFSET);
    // Only an exact match counts: a buffer with fewer or more bytes than the header announces
    // gives no length.
    if (m_bytes.size() != static_cast<std::uint64_t>(length) + OVERHEAD) {
        return std::nullopt;
    }
    return length;
}

std::string_view Frame::getMessageView() const
{
    if (!m_valid) {
        COMMON_THROW(VxFrameCorruptedException, "frame not initialized");
    }
    // The view points into m_bytes and dangles once the frame is reset or receives again.
    return {reinterpret_cast<const char *>(m_bytes.data() + HEADER_SIZE), m_payloadLength};
}

void Frame::getMessage(std::string &message) const
{
    message.assign(getMessageView());
}

Message Frame::getMessage() const
{
    return Message(getMessageView());
}

void Frame::getMac(std::vector<std::uint8_t> &mac) const
{
    if (!m_valid) {
        COMMON_THROW(VxFrameCorruptedException, "frame is not created");
    }
    // The MAC is the bytes right after the start byte; on a received frame it is whatever the
    // sender wrote there.
    mac.assign(m_bytes.begin() + 1, m_bytes.begin() + 1 + MAC_SIZE);
}

bool Frame::onReceived(const std::uint8_t *data, std::uint32_t length)
{
    // A completed frame must first be reset, as getReceiver does, before it takes new bytes.
    if (m_valid) {
        COMMON_THROW(VxFrameCorruptedException, "valid frame is already created");
    }
    if (data != nullptr && length != 0) {
        // Only as much as is needed to read the length field goes in before it is checked.
        const std::size_t head =
            m_bytes.size() < FLAG_OFFSET ? std::min<std::size_t>(length, FLAG_OFFSET - m_bytes.size()) : 0;
        // With 4 bytes buffered and 20 arriving, head is min(20, 11 - 4) = 7, so the length field
        // is complete and checked before the other 13 go in.
        m_bytes.insert(m_bytes.end(), data, data + head);
        checkAnnouncedLength();
        m_bytes.insert(m_bytes.end(), data + head, data + length);
    }
    // Also runs on the nullptr path used by commitChunk, where the bytes were already written
    // straight into the buffer.
    checkAnnouncedLength();
    // Below the overhead the frame cannot be complete, so the caller keeps feeding bytes.
    if (m_bytes.size() <= OVERHEAD - 1) {
        return false;
    }
    const std::uint32_t payloadLength = readBigEndian32(m_bytes.data() + LENGTH_OFFSET);
    // Compared in 64 bits: a hostile length near 2^32 must not wrap into a small frame size.
    if (m_bytes.size() != static_cast<std::uint64_t>(payloadLength) + OVERHEAD) {
        return false;
    }
    // Start and stop bytes are looked at only once the size matches the announced length, so a bad
    // start byte shows only when the whole frame is in.
    if (m_bytes.front() != START_BYTE || m_bytes.back() != STOP_BYTE) {
        COMMON_THROW(VxFrameCorruptedException, "start/stop byte error");
    }
    // The CRC sits right after the payload, high byte first.
    const std::uint8_t *crcBytes = m_bytes.data() + HEADER_SIZE + payloadLength;
    const auto received = static_cast<std::uint16_t>((crcBytes[0] << 8) | crcBytes[1]);
    if (utils::crc16(m_bytes.data() + HEADER_SIZE, payloadLength) != received) {
        COMMON_THROW(VxFrameCorruptedException, "crc error");
    }
    m_payloadLength = payloadLength;
    m_valid = true;
    return true;
}

void Frame::checkAnnouncedLength() const
{
    // Until the length field, bytes 7 to 10, is complete there is nothing to check.
    if (m_bytes.size() < FLAG_OFFSET) {
        return;
    }
    const std::uint32_t announced = readBigEndian32(m_bytes.data() + LENGTH_OFFSET);
    // An announced size over m_maxReceivedPayload is rejected as soon as the header shows it,
    // before the payload arrives.
    if (announced > m_maxReceivedPayload) {
        COMMON_THROW(VxFrameTooLongException, "frame header announces a payload of ", announced,
                     " bytes, more than the limit of ", m_maxReceivedPayload, " bytes");
    }
}

Frame::Receiver Frame::getReceiver()
{
    return Receiver(*this);
}

Frame::Receiver::Receiver(Frame &frame) : m_frame(frame)
{
    // Any earlier frame in the buffer, such as a request just sent, is dropped here.
    m_frame.reset();
}

// The chunk is carved out of the frame's own buffer. The caller writes up to n bytes at the
// returned pointer and must commit before asking for another chunk; the pointer holds only until
// the buffer changes again.
std::uint8_t *Frame::Receiver::allocateChunk(std::size_t n)
{
    if (m_outstanding) {
        // Kept as written: docs/kept-texts.md.
        COMMON_THROW(VxFrameReceiverException, "not commited chunk");
    }
    std::vector<std::uint8_t> &bytes = m_frame.m_bytes;
    const std::size_t start = bytes.size();
    bytes.resize(start + n);
    m_size = n;
    m_outstanding = true;
    return bytes.data() + start;
}

bool Frame::Receiver::commitChunk(std::size_t k)
{
    if (!m_outstanding) {
        COMMON_THROW(VxFrameReceiverException, "not allocated chunk");
    }
    std::vector<std::uint8_t> &bytes = m_frame.m_bytes;
    // A transport that claims more than it was given a chunk for keeps only the chunk.
    bytes.resize(bytes.size() - m_size + std::min(k, m_size));
    m_outstanding = false;
    m_size = 0;
    // Runs onReceived's checks on the bytes now in the buffer and returns true once the frame is
    // complete and valid.
    return m_frame.onReceived(nullptr, 0);
}

} // namespace vxprotocol
