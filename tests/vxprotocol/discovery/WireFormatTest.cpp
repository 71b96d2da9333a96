// The bytes of discovery datagrams: checksum, frames, records, queries.
#include "vxprotocol/api/AppInfo.h"
#include "vxprotocol/api/Crc32.h"
#include "vxprotocol/api/FrameBase.h"
#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvText.h"
#include "vxprotocol/api/KlvUint16.h"
#include "vxprotocol/api/ServiceInfo.h"
#include "vxprotocol/v2/DiscoveryQuery.h"
#include "vxprotocol/v2/Frame.h"

#include "vxprotocol/Exceptions.h"

#include "DiscoveryTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vezedtest {

using api::FrameBase;
using testing::EndsWith;
using testing::ThrowsMessage;

namespace {

// The query with id 4321@PANEL:20001 and response port 20002, and the same without an id.
const Bytes QUERY_WITH_ID = hexBytes("5A 00 00 01 00 00 00 33 CC"
                                     " 00 11 00 00 00 25"
                                     " 00 10 00 00 00 08 4E 22"
                                     " 00 0B 00 00 00 17 34 33 32 31 40 50 41 4E 45 4C 3A 32 30 30 30 31 00"
                                     " 33 9D E2 11 CC");
const Bytes QUERY_WITHOUT_ID = hexBytes("5A 00 00 01 00 00 00 1C CC"
                                        " 00 11 00 00 00 0E"
                                        " 00 10 00 00 00 08 4E 22"
                                        " 33 29 72 7B 53");

// Returns a changed copy, so the shared constant stays intact for the next case.
Bytes withByte(Bytes bytes, std::size_t index, std::uint8_t value)
{
    bytes[index] = value;
    return bytes;
}

// Overwrites the frame's 32-bit length field in bytes 4 to 7, most significant byte first, and
// leaves the checksum untouched.
Bytes withLength(Bytes bytes, std::uint32_t length)
{
    bytes[4] = static_cast<std::uint8_t>(length >> 24);
    bytes[5] = static_cast<std::uint8_t>(length >> 16);
    bytes[6] = static_cast<std::uint8_t>(length >> 8);
    bytes[7] = static_cast<std::uint8_t>(length);
    return bytes;
}

Bytes firstBytes(const Bytes &bytes, std::size_t count)
{
    // count must not exceed bytes.size().
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Runs the frame check over the bytes; the valid and corrupted flags of the result carry the
// verdict.
FrameBase checked(const Bytes &bytes)
{
    FrameBase frame;
    frame.init(bytes.data(), bytes.size());
    return frame;
}

enum class Verdict { VALID, INCOMPLETE, CORRUPTED };

// Maps FrameBase's two flags onto three outcomes, so that each case names exactly one expected
// verdict.
Verdict verdictOf(const FrameBase &frame)
{
    if (frame.valid) {
        return frame.corrupted ? Verdict::CORRUPTED : Verdict::VALID; // both set would be a fault
    }
    // With neither flag set, more bytes could still complete the frame.
    return frame.corrupted ? Verdict::CORRUPTED : Verdict::INCOMPLETE;
}

} // namespace

TEST(DiscoveryChecksum, KnownValues)
{
    struct Case {
        const char *title;
        Bytes bytes;
        std::uint32_t expected;
    };
    // The checksum of no bytes is its initial value. For a frame, it covers everything before the
    // checksum field: 47 of QUERY_WITH_ID's 51 bytes give 0x9DE211CC, the checksum the descriptor
    // reports in WorkedExamplesByteForByte.
    const std::vector<Case> cases = {
        {"no bytes give the initial value", {}, 0xDEADDEAD},
        {"abc", textBytes("abc"), 0x23B36ED4},
        {"query with id", firstBytes(QUERY_WITH_ID, 47), 0x9DE211CC},
        {"query without id", firstBytes(QUERY_WITHOUT_ID, 24), 0x29727B53},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(api::crc32(c.bytes.data(), c.bytes.size()), c.expected) << c.title;
    }
}

TEST(DiscoveryQueryBuild, WorkedExamplesByteForByte)
{
    vxprotocol::v2::Frame frame;
    // The same Frame is used again for the second build, so buildQuery must replace the buffer's
    // contents, not append to them.
    ASSERT_TRUE(vxprotocol::v2::buildQuery(frame, 20002, "4321@PANEL:20001"));
    EXPECT_EQ(frame.getBytes(), QUERY_WITH_ID);
    const auto descriptor = frame.getFrameDesc();
    ASSERT_TRUE(descriptor.has_value());
    EXPECT_EQ(descriptor->startMarker, 0x5A);
    EXPECT_EQ(descriptor->control, 0);
    EXPECT_EQ(descriptor->version, 1);
    // The length counts the whole frame, header and trailer included: 51 bytes, not just the
    // payload.
    EXPECT_EQ(descriptor->length, 51u);
    EXPECT_EQ(descriptor->checksum, 0x9DE211CCu);
    // The descriptor's data points into the frame's own buffer.
    EXPECT_EQ(descriptor->data, frame.getBytes().data());

    ASSERT_TRUE(vxprotocol::v2::buildQuery(frame, 20002, ""));
    EXPECT_EQ(frame.getBytes(), QUERY_WITHOUT_ID);
}

TEST(DiscoveryQueryRead, ReadsWhatAServerNeeds)
{
    struct Case {
        const char *title;
        Bytes bytes;
        std::optional<vxprotocol::v2::DiscoveryQuery> expected;
    };
    // Records inside the request list may come in any order, and unknown keys are skipped. A
    // missing port, a port that is not two bytes, an id without NUL, the answer marker, a
    // different outer key, a bad checksum, an empty payload or no bytes at all each give no query.
    const std::vector<Case> cases = {
        {"with id", QUERY_WITH_ID, vxprotocol::v2::DiscoveryQuery{20002, "4321@PANEL:20001"}},
        {"without id", QUERY_WITHOUT_ID, vxprotocol::v2::DiscoveryQuery{20002, ""}},
        {"id before port, unknown key skipped",
         frameOf(0x5A,
                 listRecord(api::KEY_INFO_REQUEST, {textRecord(api::KEY_NAME, "x"), textRecord(api::KEY_ID, "7@H:1"),
                                                    numberRecord(api::KEY_RESPONSE_PORT, 9)})),
         vxprotocol::v2::DiscoveryQuery{9, "7@H:1"}},
        {"answer marker", frameOf(0xA5, listRecord(api::KEY_INFO_REQUEST, {numberRecord(api::KEY_RESPONSE_PORT, 9)})),
         std::nullopt},
        {"no response port", frameOf(0x5A, listRecord(api::KEY_INFO_REQUEST, {textRecord(api::KEY_ID, "7@H:1")})),
         std::nullopt},
        {"port of three bytes",
         frameOf(0x5A, listRecord(api::KEY_INFO_REQUEST, {rawRecord(api::KEY_RESPONSE_PORT, {0, 9, 0})})),
         std::nullopt},
        {"invalid id",
         frameOf(0x5A, listRecord(api::KEY_INFO_REQUEST, {numberRecord(api::KEY_RESPONSE_PORT, 9),
                                                          rawRecord(api::KEY_ID, textBytes("7@H:1"))})),
         std::nullopt},
        {"payload of another key",
         frameOf(0x5A, listRecord(api::KEY_INFO_RESPONSE, {numberRecord(api::KEY_RESPONSE_PORT, 9)})), std::nullopt},
        {"bad checksum", withByte(QUERY_WITH_ID, 50, 0xCD), std::nullopt},
        {"empty frame", frameOf(0x5A, {}), std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vxprotocol::v2::readQuery(c.bytes.data(), c.bytes.size()), c.expected) << c.title;
    }
}

TEST(DiscoveryFrameCheck, VerdictsOfWholeAndBrokenFrames)
{
    struct Case {
        const char *title;
        Bytes bytes;
        Verdict expected;
    };
    // One trailing byte makes the buffer longer than its length field says.
    Bytes longer = QUERY_WITH_ID;
    longer.push_back(0x00);
    // 14 bytes is the smallest frame: an empty payload passes, while 13 bytes are still
    // INCOMPLETE. Fewer bytes than the declared length are INCOMPLETE and more are CORRUPTED. A
    // length of 0xFFFFFFFF must not overflow and so only waits. For a 20-byte prefix the marker
    // check comes before the length check, so it gives CORRUPTED, not INCOMPLETE.
    const std::vector<Case> cases = {
        {"the worked example", QUERY_WITH_ID, Verdict::VALID},
        {"empty payload, 14 bytes", frameOf(0xA5, {}), Verdict::VALID},
        {"13 bytes", firstBytes(QUERY_WITH_ID, 13), Verdict::INCOMPLETE},
        {"no bytes", {}, Verdict::INCOMPLETE},
        {"all but the last byte", firstBytes(QUERY_WITH_ID, 50), Verdict::INCOMPLETE},
        {"a byte more than its length", longer, Verdict::CORRUPTED},
        {"length raised by one", withLength(QUERY_WITH_ID, 52), Verdict::INCOMPLETE},
        {"length lowered by one", withLength(QUERY_WITH_ID, 50), Verdict::CORRUPTED},
        {"length 2^32 - 1 does not wrap", withLength(QUERY_WITH_ID, 0xFFFFFFFF), Verdict::INCOMPLETE},
        {"length below the smallest frame", withLength(QUERY_WITH_ID, 5), Verdict::CORRUPTED},
        {"unknown start marker", withByte(QUERY_WITH_ID, 0, 0x5B), Verdict::CORRUPTED},
        {"header end not CC", withByte(QUERY_WITH_ID, 8, 0xCD), Verdict::CORRUPTED},
        {"unknown marker before the length is looked at", withByte(firstBytes(QUERY_WITH_ID, 20), 0, 0x00),
         Verdict::CORRUPTED},
        {"trailer not 33", withByte(QUERY_WITH_ID, 46, 0x34), Verdict::CORRUPTED},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(verdictOf(checked(c.bytes)), c.expected) << c.title;
    }
    FrameBase none;
    // A null pointer with size 0 counts as no bytes yet, not as corruption.
    none.init(nullptr, 0);
    EXPECT_EQ(verdictOf(none), Verdict::INCOMPLETE);
}

TEST(DiscoveryFrameCheck, AnySingleByteChangeOutsideTheLengthCorrupts)
{
    for (std::size_t i = 0; i < QUERY_WITH_ID.size(); ++i) {
        // The length field is skipped, because changing it gives INCOMPLETE or CORRUPTED depending
        // on direction, as the verdict cases above show.
        if (i >= 4 && i < 8) {
            continue;
        }
        // The lowest bit, the highest bit and all bits are flipped, so both single-bit and
        // whole-byte changes must be caught.
        for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
            const Bytes changed = withByte(QUERY_WITH_ID, i, static_cast<std::uint8_t>(QUERY_WITH_ID[i] ^ mask));
            EXPECT_EQ(verdictOf(checked(changed)), Verdict::CORRUPTED) << "byte " << i << " ^ " << int(mask);
        }
    }
}

TEST(DiscoveryFrameCheck, HeaderFieldsAreReadBigEndian)
{
    Bytes odd;
    // Bytes 1 to 3 are overwritten before endFrame, so the checksum covers the odd values and only
    // the way they are read is under test.
    api::beginFrame(odd, 0xA5);
    odd[1] = 0x7F;
    odd[2] = 0x12;
    odd[3] = 0x34;
    const Bytes payload = textBytes("xyz");
    odd.insert(odd.end(), payload.begin(), payload.end());
    api::endFrame(odd);
    const FrameBase view = checked(odd);
    ASSERT_TRUE(view.valid) << "bytes 1 to 3 are not checked";
    EXPECT_EQ(view.startMarker, 0xA5);
    EXPECT_EQ(view.control, 0x7F);
    // The version is bytes 2 and 3 read big-endian: 0x12 then 0x34 gives 0x1234.
    EXPECT_EQ(view.version, 0x1234);
    // 14 bytes of framing plus the 3 payload bytes.
    EXPECT_EQ(view.length, 17u);
    EXPECT_EQ(view.payloadSize(), 3u);
    EXPECT_EQ(std::string(view.payload(), view.payload() + 3), "xyz");
}

TEST(DiscoveryRecords, KlvHeaderAndTypedValues)
{
    struct Case {
        const char *title;
        Bytes bytes;
        std::uint32_t declared;
        bool klvValid;
        bool textValid;
        std::string text;
        bool numberValid;
        std::uint16_t number;
    };
    // A record header is six bytes: a two-byte key and a four-byte length that counts the header
    // too, so "ab" plus NUL gives 6 + 3 = 9. Text needs a NUL and stops at the first one. A uint16
    // needs exactly two value bytes, so "61 62" reads as 0x6162 and "0B B9 00" reads as text. A
    // length beyond the bytes or below six makes the record invalid.
    const std::vector<Case> cases = {
        {"five bytes", hexBytes("00 0B 00 00 00"), 0, false, false, "", false, 0},
        {"bare header", hexBytes("00 0B 00 00 00 06"), 6, true, false, "", false, 0},
        {"text", hexBytes("00 0B 00 00 00 09 61 62 00"), 9, true, true, "ab", false, 0},
        {"empty text", hexBytes("00 0B 00 00 00 07 00"), 7, true, true, "", false, 0},
        {"text ends at the first NUL", hexBytes("00 0B 00 00 00 0A 61 00 62 00"), 10, true, true, "a", false, 0},
        {"text without NUL", hexBytes("00 0B 00 00 00 08 61 62"), 8, true, false, "", true, 0x6162},
        {"number", hexBytes("00 0F 00 00 00 08 0B B9"), 8, true, false, "", true, 3001},
        {"number of three bytes", hexBytes("00 0F 00 00 00 09 0B B9 00"), 9, true, true, "\x0b\xb9", false, 0},
        {"number of one byte", hexBytes("00 0F 00 00 00 07 0B"), 7, true, false, "", false, 0},
        {"longer than the bytes", hexBytes("00 0B 00 00 00 0A 61 00"), 10, false, false, "", false, 0},
        {"length near 2^32", hexBytes("00 0B FF FF FF FF 61 00"), 0xFFFFFFFF, false, false, "", false, 0},
        {"length below the header", hexBytes("00 0B 00 00 00 05 61 00"), 5, false, false, "", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        api::Klv klv;
        // init returns the declared length even for an invalid record, and 0 when not even the
        // six-byte header is present.
        EXPECT_EQ(klv.init(c.bytes.data(), c.bytes.size()), c.declared);
        EXPECT_EQ(klv.valid, c.klvValid);
        api::KlvText text;
        EXPECT_EQ(text.parse(c.bytes.data(), c.bytes.size()), c.textValid);
        EXPECT_EQ(text.view(), c.text);
        api::KlvUint16 number;
        EXPECT_EQ(number.parse(c.bytes.data(), c.bytes.size()), c.numberValid);
        EXPECT_EQ(number.number, c.number);
    }
}

namespace {

// The four text records come in an order that differs from AppInfo's fields, which shows that
// children are matched by key, not by position.
const Bytes ALL_FOUR = concat({textRecord(api::KEY_VERSION, "5.1.2"), textRecord(api::KEY_ID, "uid-1"),
                               textRecord(api::KEY_TYPE, "vezude-sim"), textRecord(api::KEY_NAME, "ze-vezude")});

Bytes cutShort(Bytes bytes)
{
    // Dropping the last byte leaves the outer length pointing past the end of the bytes.
    bytes.pop_back();
    return bytes;
}

} // namespace

TEST(DiscoveryRecords, ApplicationRecord)
{
    struct Case {
        const char *title;
        Bytes bytes;
        bool valid;
        std::string uid;
        std::string name;
        std::string type;
        std::string version;
    };
    // A later record with the same key overwrites an earlier one. Once all four fields are found,
    // the rest is not parsed, so garbage after them passes, while the same garbage after a single
    // field makes the record invalid. A zero-length child cannot cover its own header, and a list
    // under the service key is rejected.
    const std::vector<Case> cases = {
        {"all four in any order", listRecord(api::KEY_APP_INFO, {ALL_FOUR}), true, "uid-1", "ze-vezude", "vezude-sim",
         "5.1.2"},
        {"no children", listRecord(api::KEY_APP_INFO, {}), true, "", "", "", ""},
        {"some children, unknown keys skipped",
         listRecord(api::KEY_APP_INFO,
                    {numberRecord(api::KEY_TCP_PORT, 1), textRecord(99, "?"), textRecord(api::KEY_NAME, "n")}),
         true, "", "n", "", ""},
        {"the second of two names wins",
         listRecord(api::KEY_APP_INFO, {textRecord(api::KEY_NAME, "first"), textRecord(api::KEY_NAME, "second")}), true,
         "", "second", "", ""},
        {"a byte of garbage after all four is not looked at", listRecord(api::KEY_APP_INFO, {ALL_FOUR, {0xEE}}), true,
         "uid-1", "ze-vezude", "vezude-sim", "5.1.2"},
        {"a byte of garbage after one", listRecord(api::KEY_APP_INFO, {textRecord(api::KEY_NAME, "n"), {0xEE}}), false,
         "", "", "", ""},
        {"five bytes of garbage", listRecord(api::KEY_APP_INFO, {textRecord(api::KEY_NAME, "n"), {0, 0, 0, 0, 0}}),
         false, "", "", "", ""},
        {"text child of length 6", listRecord(api::KEY_APP_INFO, {rawRecord(api::KEY_ID, {})}), false, "", "", "", ""},
        {"text child without NUL", listRecord(api::KEY_APP_INFO, {rawRecord(api::KEY_NAME, textBytes("ab"))}), false,
         "", "", "", ""},
        {"invalid child after a valid one",
         listRecord(api::KEY_APP_INFO, {textRecord(api::KEY_NAME, "n"), rawRecord(api::KEY_TYPE, textBytes("t"))}),
         false, "", "", "", ""},
        {"child longer than the rest", listRecord(api::KEY_APP_INFO, {hexBytes("00 0C 00 00 00 09 6E 00")}), false, "",
         "", "", ""},
        {"unknown child of length 0", listRecord(api::KEY_APP_INFO, {hexBytes("00 63 00 00 00 00")}), false, "", "", "",
         ""},
        {"service record key", listRecord(api::KEY_SERVICE_INFO, {ALL_FOUR}), false, "", "", "", ""},
        {"cut short", cutShort(listRecord(api::KEY_APP_INFO, {ALL_FOUR})), false, "", "", "", ""},
        {"five bytes", hexBytes("00 12 00 00 00"), false, "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // AppInfo parses in its constructor; the fields are compared only when isValid() is true.
        const api::klvs::AppInfo app(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(app.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(app.uid.view(), c.uid);
            EXPECT_EQ(app.name.view(), c.name);
            EXPECT_EQ(app.type.view(), c.type);
            EXPECT_EQ(app.version.view(), c.version);
        }
    }
    // Null with size 0 is invalid, like any input shorter than a record header.
    const api::klvs::AppInfo none(nullptr, 0);
    EXPECT_FALSE(none.isValid());
}

TEST(DiscoveryRecords, ServiceRecord)
{
    struct Case {
        const char *title;
        Bytes bytes;
        bool valid;
        bool portValid;
        std::uint16_t port;
        std::string protocol;
        std::string protocolVersion;
        bool flagValid;
        std::uint16_t flag;
    };
    // Numeric children must have exactly two value bytes. Leftover bytes too few for a header make
    // the whole record invalid. A missing child leaves its valid flag false and its number 0.
    const std::vector<Case> cases = {
        {"all four",
         listRecord(api::KEY_SERVICE_INFO,
                    {numberRecord(api::KEY_SERVICE_FLAG, 7), textRecord(api::KEY_VERSION, "1.0"),
                     numberRecord(api::KEY_TCP_PORT, 3001), textRecord(api::KEY_TYPE, "vxprotocol")}),
         true, true, 3001, "vxprotocol", "1.0", true, 7},
        {"port only", listRecord(api::KEY_SERVICE_INFO, {numberRecord(api::KEY_TCP_PORT, 1)}), true, true, 1, "", "",
         false, 0},
        {"no children", listRecord(api::KEY_SERVICE_INFO, {}), true, false, 0, "", "", false, 0},
        {"port of three bytes", listRecord(api::KEY_SERVICE_INFO, {rawRecord(api::KEY_TCP_PORT, {0, 1, 2})}), false,
         false, 0, "", "", false, 0},
        {"flag of one byte", listRecord(api::KEY_SERVICE_INFO, {rawRecord(api::KEY_SERVICE_FLAG, {1})}), false, false,
         0, "", "", false, 0},
        {"two bytes left over", listRecord(api::KEY_SERVICE_INFO, {numberRecord(api::KEY_TCP_PORT, 1), {0, 0}}), false,
         false, 0, "", "", false, 0},
        {"application record key", listRecord(api::KEY_APP_INFO, {}), false, false, 0, "", "", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const api::klvs::ServiceInfo service(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(service.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(service.port.valid, c.portValid);
            EXPECT_EQ(service.port.number, c.port);
            EXPECT_EQ(service.protocol.view(), c.protocol);
            EXPECT_EQ(service.protocolVersion.view(), c.protocolVersion);
            EXPECT_EQ(service.flag.valid, c.flagValid);
            EXPECT_EQ(service.flag.number, c.flag);
        }
    }
}

TEST(DiscoveryFrameBuffer, DescriptorOnlyWhileTheBufferHoldsAValidFrame)
{
    vxprotocol::v2::Frame frame;
    EXPECT_TRUE(frame.getBytes().empty());
    EXPECT_FALSE(frame.getFrameDesc().has_value());

    // Writing through getBuffer() leaves the descriptor empty until rebuildDescriptor() checks the
    // bytes again.
    frame.getBuffer() = QUERY_WITH_ID;
    EXPECT_FALSE(frame.getFrameDesc().has_value()) << "writing does not check";
    EXPECT_TRUE(frame.rebuildDescriptor());
    EXPECT_EQ(frame.getFrameDesc()->length, 51u);

    // Any later change drops the descriptor, and a failed rebuild leaves it empty.
    frame.getBuffer().push_back(0);
    EXPECT_FALSE(frame.getFrameDesc().has_value());
    EXPECT_FALSE(frame.rebuildDescriptor());
    EXPECT_FALSE(frame.getFrameDesc().has_value());

    frame.getBuffer().pop_back();
    ASSERT_TRUE(frame.rebuildDescriptor());
    // Copying and assignment must point data at the new frame's own buffer, not at the source's.
    const vxprotocol::v2::Frame copy(frame);
    ASSERT_TRUE(copy.getFrameDesc().has_value());
    EXPECT_EQ(copy.getFrameDesc()->data, copy.getBytes().data()) << "a copy points into its own bytes";
    vxprotocol::v2::Frame assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getFrameDesc()->data, assigned.getBytes().data());
}

TEST(DiscoveryFrameBuffer, FromAFrameView)
{
    api::v0::Frame view;
    // A view over a whole frame is copied into an owning Frame that has a fresh descriptor over
    // its own bytes.
    view.init(QUERY_WITHOUT_ID.data(), QUERY_WITHOUT_ID.size());
    const vxprotocol::v2::Frame frame(view);
    EXPECT_EQ(frame.getBytes(), QUERY_WITHOUT_ID);
    ASSERT_TRUE(frame.getFrameDesc().has_value());
    EXPECT_EQ(frame.getFrameDesc()->data, frame.getBytes().data());

    const Bytes incomplete = firstBytes(QUERY_WITHOUT_ID, 20);
    api::v0::Frame bad;
    bad.init(incomplete.data(), incomplete.size());
    // A view over an incomplete frame is refused with FrameException instead of producing a Frame
    // without a descriptor.
    EXPECT_THAT([&] { vxprotocol::v2::Frame rejected(bad); },
                ThrowsMessage<vxprotocol::v2::FrameException>(EndsWith("]: initialized frame with wrong descriptor")));
}

TEST(DiscoveryFrameBuffer, PushAssemblesAStreamFrameByFrame)
{
    vxprotocol::v2::Frame frame;
    for (std::size_t i = 0; i < QUERY_WITH_ID.size(); ++i) {
        // push returns true only for the byte that completes the frame; the 50 bytes before it
        // each return false.
        ASSERT_EQ(frame.push(&QUERY_WITH_ID[i], 1), i + 1 == QUERY_WITH_ID.size()) << "byte " << i;
    }
    EXPECT_EQ(frame.getBytes(), QUERY_WITH_ID);

    // A complete frame makes room for the next one.
    EXPECT_FALSE(frame.push(QUERY_WITHOUT_ID.data(), 10));
    EXPECT_EQ(frame.getBytes().size(), 10u);
    EXPECT_TRUE(frame.push(QUERY_WITHOUT_ID.data() + 10, QUERY_WITHOUT_ID.size() - 10));
    EXPECT_EQ(frame.getBytes(), QUERY_WITHOUT_ID);

    // Two frames at once are no frame.
    const Bytes two = concat({QUERY_WITHOUT_ID, QUERY_WITHOUT_ID});
    // Bytes beyond one frame's declared length make the buffer fail the frame check, so neither
    // frame is taken.
    EXPECT_FALSE(frame.push(two.data(), two.size()));
    EXPECT_FALSE(frame.getFrameDesc().has_value());
}

} // namespace vezedtest
