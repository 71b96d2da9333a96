#pragma once

#include "vxprotocol/api/FrameBase.h"
#include "vxprotocol/api/FrameV0.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vxprotocol::v2 {

// A byte buffer for one discovery frame and, while the buffer holds exactly one complete valid
// frame, its descriptor. The descriptor points into the buffer, so anything that may change the
// buffer drops it first.
class Frame {
public:
    Frame() = default;
    // Copies a checked frame view; FrameException "initialized frame with wrong descriptor"
    // when the view is not a valid frame.
    explicit Frame(const api::v0::Frame &frame);

    Frame(const Frame &other);
    Frame &operator=(const Frame &other);
    Frame(Frame &&other) noexcept;
    Frame &operator=(Frame &&other) noexcept;
    ~Frame() = default;

    // The buffer for writing (resizing, filling); the descriptor is gone until the next check.
    std::vector<std::uint8_t> &getBuffer();
    const std::vector<std::uint8_t> &getBytes() const { return m_buffer; }

    // Checks the buffer as exactly one frame; sets the descriptor when it is valid.
    bool rebuildDescriptor();

    std::optional<api::FrameBase> getFrameDesc() const { return m_descriptor; }

    // Stream assembly: a frame that was complete makes room for the next one, then the bytes
    // are appended and the whole buffer is checked. True once it holds a valid frame.
    bool push(const std::uint8_t *data, std::size_t size);

private:
    std::vector<std::uint8_t> m_buffer;
    std::optional<api::FrameBase> m_descriptor;
};

} // namespace vxprotocol::v2
