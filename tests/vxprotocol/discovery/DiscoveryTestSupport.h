/*
 * Builds discovery datagrams byte by byte for the tests. Hex and text helpers make raw bytes. The
 * record helpers wrap api::KlvWriter so that single records can be joined into lists, and frameOf
 * and answerBytes put payloads into frames. sampleAnswer and sampleInfo describe the same
 * application twice: once as the responder sends it, and once as the client reports it, so tests
 * can compare the two sides.
 */
#pragma once

#include "vxprotocol/api/FrameWriter.h"
#include "vxprotocol/api/KlvWriter.h"
#include "vxprotocol/v2/DiscoveryAnswer.h"
#include "vxprotocol/v2/DiscoveryInfo.h"
#include "vxprotocol/v2/Frame.h"

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vezedtest {

using Bytes = std::vector<std::uint8_t>;

// "5A 00 CC" and the like, as datagrams are written down.
inline Bytes hexBytes(const std::string &text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        // Each whitespace-separated token is read as base 16. std::stoul throws on a token that is
        // not hex, so a typo fails the test instead of quietly giving a shorter buffer.
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

inline Bytes textBytes(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes &part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// Single records, composed into lists by concatenation.
inline Bytes rawRecord(std::uint16_t key, const Bytes &value)
{
    Bytes bytes;
    // addBytes writes the value as given, which is how tests build values the typed writers would
    // not produce, such as a three-byte port or a text without NUL.
    api::KlvWriter(bytes).addBytes(key, value.data(), value.size());
    return bytes;
}

inline Bytes textRecord(std::uint16_t key, const std::string &text)
{
    Bytes bytes;
    api::KlvWriter(bytes).addText(key, text);
    return bytes;
}

inline Bytes numberRecord(std::uint16_t key, std::uint16_t number)
{
    Bytes bytes;
    api::KlvWriter(bytes).addUint16(key, number);
    return bytes;
}

inline Bytes listRecord(std::uint16_t key, std::initializer_list<Bytes> children)
{
    // Children are joined first, so the list's one length field covers all of them: listRecord(k,
    // {a, b}) equals rawRecord(k, a followed by b).
    return rawRecord(key, concat(children));
}

// A frame with a correct length and checksum around any payload.
inline Bytes frameOf(std::uint8_t startMarker, const Bytes &payload)
{
    Bytes bytes;
    api::beginFrame(bytes, startMarker);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // This runs after the payload is in place, since the length and checksum written here depend
    // on every byte before them.
    api::endFrame(bytes);
    return bytes;
}

inline Bytes answerBytes(const vxprotocol::v2::DiscoveryAnswer &answer, const std::string &queryId)
{
    vxprotocol::v2::Frame frame;
    if (!vxprotocol::v2::buildAnswer(frame, answer, queryId)) {
        // Throwing instead of returning bytes means a test can never send an answer that failed to
        // build without noticing.
        throw std::runtime_error("built answer does not check");
    }
    return frame.getBytes();
}

// An application with one protocol service, as the simulator describes itself.
inline vxprotocol::v2::DiscoveryAnswer sampleAnswer(const std::string &uid = "vezude-sim.panel.4711",
                                                    std::uint16_t port = 3001)
{
    return {uid, "ze-vezude", "vezude-sim", "5.1.2", {{port, "vxprotocol", "1.0", 0}}};
}

// What the client makes of sampleAnswer() when it came from `ip`.
inline vxprotocol::v2::DiscoveryInfo sampleInfo(const std::string &ip, const std::string &uid = "vezude-sim.panel.4711",
                                                std::uint16_t port = 3001)
{
    // These are the values of sampleAnswer in DiscoveryInfo's order: the port becomes a string and
    // the flag 0 becomes false.
    return {"ze-vezude", "vezude-sim", "5.1.2", uid, ip, {{std::to_string(port), "vxprotocol", "1.0", false}}};
}

} // namespace vezedtest
