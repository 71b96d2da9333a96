/*
 * Tests vxprotocol::Frame both as a builder and as an incremental receiver. Built frames are
 * compared byte for byte with a captured peer frame whose layout the tests depend on: a start byte
 * at index 0, six MAC bytes, a four-byte big-endian payload length ending at index 10, a flag byte
 * at 11, the payload, two check bytes and a stop byte, so a frame is payload + 15 bytes long.
 * Receive tests feed bytes all at once, one at a time, or through a Frame::Receiver that hands out
 * chunks to fill. They check when completion is reported, which exceptions corrupt, overlong or
 * misused input raises, and that after an error a frame keeps its bytes but stays invalid.
 */
#include "vxprotocol/Frame.h"

#include "vxprotocol/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vezedtest {

using testing::EndsWith;
using testing::ThrowsMessage;
using vxprotocol::Frame;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Six bytes is the only MAC size the builder accepts; the tests below show that 5 and 7 are
// refused.
const Bytes ZERO_MAC(6, 0);

// The frame of "get(a;)" byte for byte, as a peer sends it.
const Bytes GET_A_FRAME = {0xA1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07,
                           0x00, 0x67, 0x65, 0x74, 0x28, 0x61, 0x3B, 0x29, 0xA8, 0x3E, 0xB1};

// Takes the bytes by value, so each corrupt case edits its own copy of GET_A_FRAME; nesting two
// calls swaps a pair of bytes.
Bytes withByte(Bytes bytes, std::size_t index, std::uint8_t value)
{
    bytes[index] = value;
    return bytes;
}

} // namespace

TEST(FrameBuild, GetExampleIsExactlyTheListedBytes)
{
    // A 7-byte payload gives 7 + 15 = 22 bytes, the size of GET_A_FRAME.
    const Frame frame(std::string_view("get(a;)"), ZERO_MAC, false);
    EXPECT_EQ(frame.getFrame(), GET_A_FRAME);
    EXPECT_TRUE(frame.isValid());
    EXPECT_EQ(frame.getMessageView(), "get(a;)");
    EXPECT_EQ(frame.getPayloadLength(), 7u);

    // With the flag set, byte 11 becomes 1, and getMac copies back exactly the six bytes passed
    // in.
    const Frame flagged(std::string("x"), {1, 2, 3, 4, 5, 6}, true);
    EXPECT_EQ(flagged.getFrame()[11], 1);
    Bytes mac;
    flagged.getMac(mac);
    EXPECT_EQ(mac, (Bytes{1, 2, 3, 4, 5, 6}));
}

// MAC size is checked before the message: the empty message with a 7-byte MAC still reports the
// MAC error.
TEST(FrameBuild, RejectsWrongMacFirstThenEmptyMessage)
{
    Frame frame(std::string_view("get(a;)"), ZERO_MAC, false);
    EXPECT_THAT([&] { frame.reset("get(a;)", Bytes(5, 0), false); },
                ThrowsMessage<common::BadParameterException>(EndsWith("]: reset: wrong MAC size")));
    EXPECT_FALSE(frame.isValid()) << "a failed build leaves the frame empty";
    EXPECT_THAT([&] { frame.reset("", Bytes(7, 0), false); },
                ThrowsMessage<common::BadParameterException>(EndsWith("]: reset: wrong MAC size")));
    EXPECT_THAT([&] { frame.reset("", ZERO_MAC, false); },
                ThrowsMessage<common::BadParameterException>(EndsWith("]: reset: empty message")));
}

// With 22 bytes, only the call at i = 21 may return true; every earlier call must report an
// incomplete frame.
TEST(FrameReceive, ByteByByteCompletesOnlyOnTheLastByte)
{
    Frame frame;
    for (std::size_t i = 0; i < GET_A_FRAME.size(); ++i) {
        const bool complete = frame.onReceived(&GET_A_FRAME[i], 1);
        ASSERT_EQ(complete, i + 1 == GET_A_FRAME.size()) << "byte " << i;
    }
    EXPECT_EQ(frame.getMessageView(), "get(a;)");

    Frame whole;
    EXPECT_TRUE(whole.onReceived(GET_A_FRAME.data(), static_cast<std::uint32_t>(GET_A_FRAME.size())));
    EXPECT_EQ(whole.getMessage().rawMessage(), "get(a;)");
}

struct CorruptCase {
    const char *title;
    Bytes bytes;
    const char *error;
};

// Indices follow the layout: 19 and 20 are the check bytes, 14 lies inside the payload (12..18), 0
// is the start byte and 21 the stop byte. The swap case shows the check depends on the order of
// its two bytes.
TEST(FrameReceive, CorruptFramesRaiseAndStayInvalid)
{
    const std::vector<CorruptCase> cases = {
        {"check bytes swapped", withByte(withByte(GET_A_FRAME, 19, 0x3E), 20, 0xA8), "]: crc error"},
        {"payload byte changed", withByte(GET_A_FRAME, 14, 'T'), "]: crc error"},
        {"wrong start byte", withByte(GET_A_FRAME, 0, 0xA2), "]: start/stop byte error"},
        {"wrong stop byte", withByte(GET_A_FRAME, 21, 0x00), "]: start/stop byte error"},
    };
    for (const CorruptCase &c : cases) {
        SCOPED_TRACE(c.title);
        Frame frame;
        EXPECT_THAT([&] { frame.onReceived(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())); },
                    ThrowsMessage<vxprotocol::VxFrameCorruptedException>(EndsWith(c.error)));
        EXPECT_FALSE(frame.isValid());
        // Even after the exception, every fed byte is still held, which is why getFrame keeps the
        // input size.
        EXPECT_EQ(frame.getFrame().size(), c.bytes.size()) << "the bytes stay for diagnosis";
        // The two accessors refuse an invalid frame with different texts, so both are checked.
        EXPECT_THAT([&] { (void)frame.getMessageView(); },
                    ThrowsMessage<vxprotocol::VxFrameCorruptedException>(EndsWith("]: frame not initialized")));
        Bytes mac;
        EXPECT_THAT([&] { frame.getMac(mac); },
                    ThrowsMessage<vxprotocol::VxFrameCorruptedException>(EndsWith("]: frame is not created")));
    }
}

TEST(FrameReceive, EmptyPayloadIsAValidFrame)
{
    // A 15-byte frame whose length field is 0: the header is followed directly by the check bytes
    // at 12 and 13 and the stop byte at 14.
    const Bytes empty = {0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xB1};
    Frame frame;
    EXPECT_TRUE(frame.onReceived(empty.data(), static_cast<std::uint32_t>(empty.size())));
    EXPECT_EQ(frame.getMessageView(), "");
    EXPECT_EQ(frame.getPayloadLength(), 0u);
}

// 23 bytes arrive where the header announces 22. onReceived returns false instead of throwing, and
// one more byte does not change that.
TEST(FrameReceive, LongerThanAnnouncedNeverCompletes)
{
    Bytes longer = GET_A_FRAME;
    longer.push_back(0xB1);
    Frame frame;
    EXPECT_FALSE(frame.onReceived(longer.data(), static_cast<std::uint32_t>(longer.size())));
    EXPECT_FALSE(frame.onReceived(longer.data(), 1));
    EXPECT_FALSE(frame.getPayloadLength().has_value());
    EXPECT_FALSE(frame.isValid());
}

TEST(FrameReceive, HugeAnnouncedLengthDoesNotWrapAround)
{
    // 0xFFFFFFF1 + 15 is 0 in 32 bits; the frame must simply wait for more bytes.
    Bytes header = {0xA1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF1, 0, 'a', 'b', 0xB1};
    Frame frame;
    // Without a limit in the way, only the size arithmetic stands between the two.
    frame.setMaxReceivedPayload(UINT32_MAX);
    // All 15 bytes are fed. Had 0xFFFFFFF1 + 15 wrapped to 0, the frame would count itself
    // complete and report a payload length.
    EXPECT_FALSE(frame.onReceived(header.data(), static_cast<std::uint32_t>(header.size())));
    EXPECT_FALSE(frame.getPayloadLength().has_value());
}

namespace {

// Returns the first 12 bytes of a frame: start byte, zero MAC, the length big-endian in bytes
// 7..10, and flag 0. For example, 1 << 30 gives 0x40, 0, 0, 0.
Bytes headerAnnouncing(std::uint32_t length)
{
    return {0xA1,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(length >> 24),
            static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length),
            0};
}

} // namespace

TEST(FrameReceive, AnnouncedLengthAboveTheLimitIsRefusedOnTheHeader)
{
    struct LimitCase {
        const char *title;
        std::uint32_t limit;
        std::uint32_t announced;
        bool refused;
    };
    // The default is checked below to be 64 MiB, which is 67108864 bytes.
    const std::uint32_t deflt = Frame::MAX_RECEIVED_PAYLOAD;
    // Lengths at or under 500 that are not refused run into the 'x' filler where the stop byte
    // should be, which raises the corruption error caught below. The 10 MiB case never completes
    // and raises nothing.
    const std::vector<LimitCase> cases = {
        {"the default limit is generous", deflt, 10U * 1024U * 1024U, false},
        {"exactly the default limit", deflt, deflt, false},
        {"one byte over the default limit", deflt, deflt + 1, true},
        {"a gibibyte", deflt, 1U << 30, true},
        {"the largest length field", deflt, UINT32_MAX, true},
        {"a small limit, met", 5, 5, false},
        {"a small limit, passed", 5, 6, true},
        {"no payload allowed", 0, 1, true},
    };
    EXPECT_EQ(deflt, 64U * 1024U * 1024U);
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.title);
        Bytes stream = headerAnnouncing(c.announced);
        stream.insert(stream.end(), 500, 'x');
        // Each case runs twice, once fed all at once and once byte by byte, so refusal cannot
        // depend on how the bytes are split.
        for (const bool byteByByte : {false, true}) {
            Frame frame;
            frame.setMaxReceivedPayload(c.limit);
            EXPECT_EQ(frame.maxReceivedPayload(), c.limit);
            std::size_t fed = 0;
            bool refused = false;
            try {
                if (byteByByte) {
                    // fed stops where the throw happens. The increment for that byte never runs,
                    // so fed is the index of the byte that was refused.
                    for (; fed < stream.size(); ++fed) {
                        frame.onReceived(&stream[fed], 1);
                    }
                } else {
                    fed = stream.size();
                    frame.onReceived(stream.data(), static_cast<std::uint32_t>(stream.size()));
                }
            } catch (const vxprotocol::VxFrameTooLongException &e) {
                refused = true;
                EXPECT_THAT(e.what(), EndsWith("frame header announces a payload of " + std::to_string(c.announced) +
                                               " bytes, more than the limit of " + std::to_string(c.limit) + " bytes"));
                // Nothing past the length field was kept.
                EXPECT_EQ(frame.getFrame().size(), 11u);
                if (byteByByte) {
                    // Index 10 is the last byte of the length field, so refusal happens as soon as
                    // the length is known.
                    EXPECT_EQ(fed, 10u) << "refused at the length field's last byte";
                }
            } catch (const vxprotocol::VxFrameCorruptedException &) {
                // A short announced length meets the filler where its stop byte should be.
                EXPECT_LE(c.announced, 500u);
            }
            EXPECT_EQ(refused, c.refused) << (byteByByte ? "byte by byte" : "at once");
            EXPECT_FALSE(frame.isValid());
        }
    }
}

// Sends a header claiming 1 GiB, plus filler, as a single 1024-byte chunk through the Receiver
// API.
TEST(FrameReceiver, HeaderAboveTheLimitIsRefusedAtTheFirstChunk)
{
    Frame frame;
    Frame::Receiver receiver = frame.getReceiver();
    Bytes stream = headerAnnouncing(1U << 30);
    stream.resize(1024, 'x');
    std::uint8_t *chunk = receiver.allocateChunk(stream.size());
    std::copy(stream.begin(), stream.end(), chunk);
    EXPECT_THROW(receiver.commitChunk(stream.size()), vxprotocol::VxFrameTooLongException);
    // The frame holds the one chunk, not room for what the header claimed.
    EXPECT_EQ(frame.getFrame().size(), 1024u);
    // A capacity under 64 KiB shows that no storage was reserved for the announced gibibyte.
    EXPECT_LT(frame.getFrame().capacity(), 64u * 1024u);
    EXPECT_FALSE(frame.isValid());
}

// Once complete, a frame throws on any further input, even a null pointer with zero length, until
// reset() empties it.
TEST(FrameReceive, ValidFrameRefusesMoreBytesUntilEmptied)
{
    Frame frame;
    ASSERT_TRUE(frame.onReceived(GET_A_FRAME.data(), static_cast<std::uint32_t>(GET_A_FRAME.size())));
    EXPECT_THAT([&] { frame.onReceived(GET_A_FRAME.data(), 1); },
                ThrowsMessage<vxprotocol::VxFrameCorruptedException>(EndsWith("]: valid frame is already created")));
    EXPECT_THAT([&] { frame.onReceived(nullptr, 0); },
                ThrowsMessage<vxprotocol::VxFrameCorruptedException>(EndsWith("]: valid frame is already created")));
    frame.reset();
    EXPECT_TRUE(frame.getFrame().empty());
    EXPECT_TRUE(frame.onReceived(GET_A_FRAME.data(), static_cast<std::uint32_t>(GET_A_FRAME.size())));
}

// Fetching a receiver discards the frame that was built first. Each chunk allocates 1024 bytes but
// commits only what was copied: 10 + 12 = 22 bytes, so completion comes on the second commit.
TEST(FrameReceiver, ChunksGoStraightIntoTheFrame)
{
    Frame frame(std::string_view("old"), ZERO_MAC, false);
    Frame::Receiver receiver = frame.getReceiver();
    EXPECT_FALSE(frame.isValid()) << "a new receiver empties the frame";
    EXPECT_TRUE(frame.getFrame().empty());

    std::uint8_t *chunk = receiver.allocateChunk(1024);
    std::memcpy(chunk, GET_A_FRAME.data(), 10);
    EXPECT_FALSE(receiver.commitChunk(10));
    EXPECT_EQ(frame.getFrame().size(), 10u);
    chunk = receiver.allocateChunk(1024);
    std::memcpy(chunk, GET_A_FRAME.data() + 10, 12);
    EXPECT_TRUE(receiver.commitChunk(12));
    EXPECT_EQ(frame.getFrame(), GET_A_FRAME);
    EXPECT_EQ(frame.getMessageView(), "get(a;)");
}

// Commit without allocate, and two allocates without a commit, each throw. A commit claiming more
// than was allocated keeps only the 16 allocated bytes.
TEST(FrameReceiver, ChunkProtocolMisuseIsReported)
{
    Frame frame;
    Frame::Receiver receiver(frame);
    EXPECT_THAT([&] { receiver.commitChunk(1); },
                ThrowsMessage<vxprotocol::VxFrameReceiverException>(EndsWith("]: not allocated chunk")));
    receiver.allocateChunk(16);
    EXPECT_THAT([&] { receiver.allocateChunk(16); },
                ThrowsMessage<vxprotocol::VxFrameReceiverException>(EndsWith("]: not commited chunk")));
    // A transport claiming more than the chunk held keeps only the chunk.
    EXPECT_FALSE(receiver.commitChunk(100));
    EXPECT_EQ(frame.getFrame().size(), 16u);
}

} // namespace vezedtest
