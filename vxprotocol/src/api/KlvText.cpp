/*
 * Parses a record whose value holds NUL-terminated text, pointing text at value() and counting up
 * to the first NUL. A value "ab\0x" gives textSize 2, and the bytes after the NUL are ignored.
 */
#include "vxprotocol/api/KlvText.h"

#include <cstring>

namespace api {

bool KlvText::parse(const std::uint8_t *bytes, std::size_t size)
{
    text = nullptr;
    textSize = 0;
    init(bytes, size);
    if (!valid || length <= HEADER_SIZE) {
        valid = false;
        return false;
    }
    const void *nul = std::memchr(value(), 0, valueSize());
    if (nul == nullptr) {
        valid = false;
        return false;
    }
    text = reinterpret_cast<const char *>(value());
    textSize = static_cast<std::size_t>(static_cast<const std::uint8_t *>(nul) - value());
    return true;
}

} // namespace api
