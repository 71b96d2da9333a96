#pragma once

#include "vxprotocol/api/Klv.h"
#include "vxprotocol/api/KlvText.h"

namespace api::klvs {

// The application record of an answer (key 18): uid, type, version and name, in any order.
// klv.valid is the validity of the whole record; an absent child stays invalid.
struct AppInfo {
    Klv klv;
    KlvText uid;     // KEY_ID
    KlvText type;    // KEY_TYPE
    KlvText version; // KEY_VERSION
    KlvText name;    // KEY_NAME

    AppInfo() = default;
    // Parses one record. The walk stops once all four children were seen; a later child of the
    // same key replaces an earlier one; other keys are skipped.
    AppInfo(const std::uint8_t *data, std::size_t size);

    bool isValid() const { return klv.valid; }
};

} // namespace api::klvs
