/*
 * Hides secret values in a byte stream before it is logged. mark walks the bytes after each full
 * match of the key and keeps its match, escape and value state in members, so a key or value split
 * across calls is still found. masked runs one fresh mask over a whole text and turns each hidden
 * byte into '*'.
 */
#include "common/helpers/SecretMask.h"

namespace common::helpers {

namespace {

// The frame's last byte; the two before it are the check value.
constexpr unsigned char FRAME_STOP_BYTE = 0xB1;
constexpr std::size_t CHECK_VALUE_SIZE = 2;
constexpr char ESCAPE = '\\';

} // namespace

// Returns one flag per byte. Bytes after the key are hidden up to an unescaped ';' or ')', and
// that closing byte itself stays visible. A backslash and the byte it escapes are both hidden.
std::vector<bool> SecretMask::mark(const unsigned char *data, std::size_t size)
{
    std::vector<bool> hidden(size, false);
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<char>(data[i]);
        if (m_inValue) {
            if (m_escaped) {
                m_escaped = false;
            } else if (c == ESCAPE) {
                m_escaped = true;
            } else if (c == ';' || c == ')') {
                m_inValue = false;
                continue;
            }
            hidden[i] = true;
            continue;
        }
        if (c == KEY[m_matched]) {
            if (++m_matched == KEY.size()) {
                m_matched = 0;
                m_inValue = true;
                m_frameHasSecret = true;
            }
        } else {
            // The key's first letter does not occur again in it, so a mismatch restarts at
            // most one letter in.
            m_matched = c == KEY[0] ? 1 : 0;
        }
        // The stop byte counts only as the last byte of this call and outside a value; the two
        // bytes before it, within this call, are then hidden as well.
        if (m_frameHasSecret && data[i] == FRAME_STOP_BYTE && i + 1 == size && !m_inValue) {
            for (std::size_t back = 1; back <= CHECK_VALUE_SIZE && back <= i; ++back) {
                hidden[i - back] = true;
            }
            m_frameHasSecret = false;
        }
    }
    return hidden;
}

std::string SecretMask::masked(std::string_view text)
{
    // A new mask per call, so no state carries from an earlier text.
    SecretMask mask;
    const std::vector<bool> hidden = mask.mark(reinterpret_cast<const unsigned char *>(text.data()), text.size());
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (hidden[i]) {
            result[i] = '*';
        }
    }
    return result;
}

} // namespace common::helpers
