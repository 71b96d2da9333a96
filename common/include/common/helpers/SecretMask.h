#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common::helpers {

// Finds what a log record must never show of the server protocol: the r-value of every
// "password=" expression (a login proof, which with the salt beside it is enough to guess the
// password offline) and, in a frame that carried one, the frame's check value, computed over
// the proof and so a test for guesses as well. Works on a stream: a proof cut between two
// pieces (two sends of one frame) is found in both. Everything else stays readable.
class SecretMask {
public:
    // One flag per byte of `data`, true where the byte is secret. Continues from the pieces
    // seen before.
    std::vector<bool> mark(const unsigned char *data, std::size_t size);

    // `text` with every secret byte replaced by '*'; a fresh mask for one whole text.
    static std::string masked(std::string_view text);

private:
    static constexpr std::string_view KEY = "password=";

    std::size_t m_matched = 0;
    bool m_inValue = false;
    bool m_escaped = false;
    // A secret was found since the last frame end, so its check value is hidden too.
    bool m_frameHasSecret = false;
};

} // namespace common::helpers
