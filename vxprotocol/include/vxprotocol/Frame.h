#pragma once

#include "vxprotocol/Message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxprotocol {

// One protocol frame: start byte 0xA1, six MAC bytes, payload length (32-bit big-endian),
// a flag byte, the payload, its CRC-16 (high byte first) and stop byte 0xB1.
// Built for an outgoing message, or filled chunk by chunk from a byte stream and checked.
class Frame {
public:
    static constexpr std::uint8_t START_BYTE = 0xA1;
    static constexpr std::uint8_t STOP_BYTE = 0xB1;
    static constexpr std::size_t MAC_SIZE = 6;
    static constexpr std::size_t HEADER_SIZE = 12; // start, MAC, length, flag
    static constexpr std::size_t OVERHEAD = 15;    // header, CRC, stop
    // The largest payload a received frame may announce. A describe_all of ten thousand
    // variables is a few MiB; the length field alone would let a peer make us buffer 4 GiB.
    static constexpr std::uint32_t MAX_RECEIVED_PAYLOAD = 64U * 1024U * 1024U;

    // Lets a transport read straight into the frame's buffer: allocate a chunk, write into
    // it, commit what was actually written.
    class Receiver {
    public:
        explicit Receiver(Frame &frame);

        // n zero bytes appended to the frame; the pointer is valid until the frame changes.
        std::uint8_t *allocateChunk(std::size_t n);
        // k bytes of the outstanding chunk were written; true once a valid frame is complete.
        bool commitChunk(std::size_t k);

    private:
        Frame &m_frame;
        std::size_t m_size = 0;
        bool m_outstanding = false;
    };

    Frame() = default;
    Frame(std::string_view message, const std::vector<std::uint8_t> &mac, bool flag);
    Frame(const std::string &message, const std::vector<std::uint8_t> &mac, bool flag);

    void reset();
    void reset(std::string_view message, const std::vector<std::uint8_t> &mac, bool flag);

    const std::vector<std::uint8_t> &getFrame() const { return m_bytes; }
    bool isValid() const { return m_valid; }

    // Set when the buffer is exactly as long as its length field announces, checks aside.
    std::optional<std::uint32_t> getPayloadLength() const;

    std::string_view getMessageView() const;
    void getMessage(std::string &message) const;
    Message getMessage() const;
    void getMac(std::vector<std::uint8_t> &mac) const;

    // Appends received bytes and checks the buffer; true when a valid frame is complete.
    // A length field above the payload limit throws VxFrameTooLongException as soon as the
    // header is in, before the buffer grows past what was already received.
    bool onReceived(const std::uint8_t *data, std::uint32_t length);

    // Lowers (or raises) the limit for frames received from now on.
    void setMaxReceivedPayload(std::uint32_t limit) { m_maxReceivedPayload = limit; }
    std::uint32_t maxReceivedPayload() const { return m_maxReceivedPayload; }

    Receiver getReceiver();

private:
    void checkAnnouncedLength() const;

    std::uint32_t m_payloadLength = 0;
    std::uint32_t m_maxReceivedPayload = MAX_RECEIVED_PAYLOAD;
    bool m_valid = false;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace vxprotocol
