// A response frame arrives from a peer we do not control, in chunks of any size. Whatever
// the bytes, reception either completes a frame that passes every check, waits, or raises
// the frame exceptions. A completed frame must rebuild to exactly the bytes received. A header
// announcing more than the payload limit is refused as soon as it is in, and the buffer never
// holds more than what arrived; the limit is the default or a small one the input picks, so
// short inputs reach both sides of it.
#include "vxprotocol/Exceptions.h"
#include "vxprotocol/Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte picks the chunk size and whether the limit is the default (bit 7 clear)
    // or one of 0..63 bytes taken from the next byte; the rest is the stream.
    const std::size_t chunkSize = (data[0] % 32) + 1;
    const bool smallLimit = (data[0] & 0x80) != 0;
    std::size_t skip = 1;
    std::uint32_t limit = vxprotocol::Frame::MAX_RECEIVED_PAYLOAD;
    if (smallLimit) {
        if (size < 2) {
            return 0;
        }
        limit = data[1] % 64;
        skip = 2;
    }
    const std::uint8_t *stream = data + skip;
    const std::size_t streamSize = size - skip;

    vxprotocol::Frame frame;
    frame.setMaxReceivedPayload(limit);
    vxprotocol::Frame::Receiver receiver = frame.getReceiver();
    const auto announced = [&]() -> std::uint64_t {
        const std::vector<std::uint8_t> &bytes = frame.getFrame();
        if (bytes.size() < 11) {
            return 0;
        }
        return (std::uint64_t{bytes[7]} << 24) | (std::uint64_t{bytes[8]} << 16) | (std::uint64_t{bytes[9]} << 8) |
               bytes[10];
    };
    std::size_t offset = 0;
    bool complete = false;
    try {
        while (offset < streamSize && !complete) {
            const std::size_t n = std::min(chunkSize, streamSize - offset);
            std::uint8_t *chunk = receiver.allocateChunk(chunkSize);
            std::memcpy(chunk, stream + offset, n);
            offset += n;
            complete = receiver.commitChunk(n);
            if (frame.getFrame().size() > offset || announced() > limit) {
                __builtin_trap();
            }
        }
    } catch (const vxprotocol::VxFrameTooLongException &) {
        // Refused only for a header that is in and says too much, and before any byte past it
        // was kept beyond those received.
        if (frame.isValid() || frame.getFrame().size() > offset || announced() <= limit) {
            __builtin_trap();
        }
        return 0;
    } catch (const vxprotocol::VxFrameCorruptedException &) {
        if (frame.isValid() || announced() > limit) {
            __builtin_trap();
        }
        return 0;
    }
    if (!complete) {
        if (frame.isValid()) {
            __builtin_trap();
        }
        return 0;
    }
    const std::string_view payload = frame.getMessageView();
    if (payload.size() > limit) {
        __builtin_trap();
    }
    if (payload.size() + vxprotocol::Frame::OVERHEAD != frame.getFrame().size()) {
        __builtin_trap();
    }
    std::vector<std::uint8_t> mac;
    frame.getMac(mac);
    if (!payload.empty()) {
        const vxprotocol::Frame rebuilt(payload, mac, frame.getFrame()[11] != 0);
        if (frame.getFrame()[11] <= 1 && rebuilt.getFrame() != frame.getFrame()) {
            __builtin_trap();
        }
    }
    return 0;
}
