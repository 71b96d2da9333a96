#pragma once

#include "vxprotocol/api/Klv.h"

#include <cstddef>
#include <cstdint>

namespace api {

// What a visitor of walkRecords wants after one child.
enum class WalkStep {
    NEXT, // go on with the next child
    STOP, // everything wanted was seen: end valid without looking at the rest
    FAIL, // the child is unusable: end invalid
};

// Walks the records that fill `size` bytes from `value`, handing each to `visit(const Klv &)`.
// Returns false when a child claims more bytes than remain (or fewer than its own header), when
// 1 to 5 bytes are left that cannot form a record, or when the visitor says FAIL. Bounds are
// checked against what remains before every read, so any bytes are safe to walk.
template <typename Visit>
bool walkRecords(const std::uint8_t *value, std::size_t size, Visit &&visit)
{
    std::size_t offset = 0;
    while (size - offset >= Klv::HEADER_SIZE) {
        Klv child;
        child.init(value + offset, size - offset);
        if (!child.valid) {
            return false;
        }
        switch (visit(static_cast<const Klv &>(child))) {
        case WalkStep::FAIL:
            return false;
        case WalkStep::STOP:
            return true;
        case WalkStep::NEXT:
            break;
        }
        offset += child.length;
    }
    return offset == size;
}

} // namespace api
