#pragma once

#include "vxprotocol/api/Klv.h"

namespace api {

// A record holding one big-endian 16-bit number: exactly eight bytes long.
struct KlvUint16 : Klv {
    std::uint16_t number = 0;

    // Parses the record at `bytes`; returns the validity.
    bool parse(const std::uint8_t *bytes, std::size_t size);
};

} // namespace api
