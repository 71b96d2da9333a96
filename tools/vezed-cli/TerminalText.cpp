#include "TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace vezedcli {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there begins none
// (overlong forms, surrogates and code points beyond U+10FFFF included).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t first = byte(at);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    std::uint32_t code = 0;
    if (first < 0x80) {
        return 1;
    }
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        lowest = 0x80;
        code = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        lowest = 0x800;
        code = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        lowest = 0x10000;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void appendEscaped(std::string &out, std::uint8_t byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
    out += escaped;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        const auto first = static_cast<std::uint8_t>(text[at]);
        // C1 controls (U+0080..U+009F) are two bytes beginning with 0xC2.
        const bool c1 = length == 2 && first == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0;
        if (first == '\t') {
            // Minisign's trusted comments separate their fields with tabs.
            out += ' ';
            ++at;
            continue;
        }
        if (length == 0 || first < 0x20 || first == 0x7F || c1) {
            appendEscaped(out, first);
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string withoutLocation(std::string_view text)
{
    // "[file:line:function]: text" (common, vxprotocol) or "[line]: file function text" (vxbase):
    // the first form loses its bracket, the second keeps what follows the bracket.
    constexpr std::string_view SEPARATOR = "]: ";
    std::string out(text);
    if (!out.empty() && out.front() == '[') {
        const std::size_t end = out.find(SEPARATOR);
        if (end != std::string::npos) {
            out.erase(0, end + SEPARATOR.size());
        }
    }
    // A library's text behind a prefix of ours ("malformed signature: [file:line:function]: ...")
    // loses its location too; only the first form, recognised by its ":line:".
    for (std::size_t at = out.find(": ["); at != std::string::npos; at = out.find(": [", at + 2)) {
        const std::size_t open = at + 2;
        const std::size_t end = out.find(SEPARATOR, open);
        if (end == std::string::npos) {
            break;
        }
        const std::string_view inside = std::string_view(out).substr(open + 1, end - open - 1);
        const std::size_t colon = inside.find(':');
        std::size_t digits = colon == std::string_view::npos ? 0 : colon + 1;
        while (digits < inside.size() && inside[digits] >= '0' && inside[digits] <= '9') {
            ++digits;
        }
        if (colon != std::string_view::npos && digits > colon + 1 && digits < inside.size() && inside[digits] == ':') {
            out.erase(open, end + SEPARATOR.size() - open);
        }
    }
    return out;
}

} // namespace vezedcli
