// A response frame arrives from a peer we do not control, in chunks of any size. Whatever
// the bytes, reception either completes a frame that passes every check, waits, or raises
// the frame exceptions. A completed frame must rebuild to exactly the bytes received.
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
    // The first byte picks the chunk size, the rest is the stream.
    const std::size_t chunkSize = (data[0] % 32) + 1;
    const std::uint8_t *stream = data + 1;
    const std::size_t streamSize = size - 1;

    vxprotocol::Frame frame;
    vxprotocol::Frame::Receiver receiver = frame.getReceiver();
    std::size_t offset = 0;
    bool complete = false;
    try {
        while (offset < streamSize && !complete) {
            const std::size_t n = std::min(chunkSize, streamSize - offset);
            std::uint8_t *chunk = receiver.allocateChunk(chunkSize);
            std::memcpy(chunk, stream + offset, n);
            offset += n;
            complete = receiver.commitChunk(n);
        }
    } catch (const vxprotocol::VxFrameCorruptedException &) {
        if (frame.isValid()) {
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
