/*
 * Owns a byte buffer and, while the buffer holds one valid frame, a parsed descriptor pointing
 * into it. Any change through getBuffer drops the descriptor until rebuildDescriptor parses it
 * again. Copies re-parse their own buffer, and moves carry the descriptor along with the storage.
 * push collects incoming bytes until they form a frame.
 */
#include "vxprotocol/v2/Frame.h"

#include "vxprotocol/Exceptions.h"

#include <utility>

namespace vxprotocol::v2 {

// Throws on an invalid or null source. Otherwise it copies length bytes and parses them again,
// leaving the descriptor empty if they do not form a frame.
Frame::Frame(const api::v0::Frame &frame)
{
    if (!frame.valid || frame.data == nullptr) {
        COMMON_THROW(FrameException, "initialized frame with wrong descriptor");
    }
    m_buffer.assign(frame.data, frame.data + frame.length);
    rebuildDescriptor();
}

// A copied descriptor would point into the other buffer: check the copy again instead.
Frame::Frame(const Frame &other) : m_buffer(other.m_buffer)
{
    if (other.m_descriptor) {
        rebuildDescriptor();
    }
}

// The descriptor is dropped before re-parsing, so a failed parse cannot leave one pointing into
// the old bytes.
Frame &Frame::operator=(const Frame &other)
{
    if (this != &other) {
        m_buffer = other.m_buffer;
        m_descriptor.reset();
        if (other.m_descriptor) {
            rebuildDescriptor();
        }
    }
    return *this;
}

// A moved vector keeps its storage, so the descriptor's pointers stay right.
Frame::Frame(Frame &&other) noexcept
    : m_buffer(std::move(other.m_buffer)), m_descriptor(std::exchange(other.m_descriptor, std::nullopt))
{
}

Frame &Frame::operator=(Frame &&other) noexcept
{
    if (this != &other) {
        m_buffer = std::move(other.m_buffer);
        m_descriptor = std::exchange(other.m_descriptor, std::nullopt);
        // Clearing keeps the source's buffer empty, matching its reset descriptor.
        other.m_buffer.clear();
    }
    return *this;
}

// Callers may change the bytes, so the descriptor is dropped; call rebuildDescriptor afterwards
// before relying on it.
std::vector<std::uint8_t> &Frame::getBuffer()
{
    m_descriptor.reset();
    return m_buffer;
}

// A failed parse leaves no descriptor, so a present descriptor always describes the current
// buffer.
bool Frame::rebuildDescriptor()
{
    api::FrameBase descriptor;
    descriptor.init(m_buffer.data(), m_buffer.size());
    if (!descriptor.valid) {
        m_descriptor.reset();
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

// A complete frame already held is discarded before new bytes are added, so every push after a
// complete frame starts a new one. Partial data keeps accumulating until it parses as a frame.
bool Frame::push(const std::uint8_t *data, std::size_t size)
{
    if (m_descriptor) {
        m_buffer.clear();
        m_descriptor.reset();
    }
    if (size != 0) {
        m_buffer.insert(m_buffer.end(), data, data + size);
    }
    return rebuildDescriptor();
}

} // namespace vxprotocol::v2
