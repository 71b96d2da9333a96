#pragma once

#include "vxprotocol/api/Klv.h"

#include <string_view>

namespace api {

// A record whose value is text ended by a NUL byte, the NUL counted in the length. Valid only
// with at least one value byte and a NUL among them; the text is what precedes the first NUL.
struct KlvText : Klv {
    const char *text = nullptr; // into the record; not NUL-terminated at textSize in general
    std::size_t textSize = 0;

    // Parses the record at `bytes`; returns the validity.
    bool parse(const std::uint8_t *bytes, std::size_t size);

    // The text, or an empty one when the record is absent or invalid.
    std::string_view view() const { return valid ? std::string_view(text, textSize) : std::string_view(); }
};

} // namespace api
