#pragma once

#include "vxprotocol/api/AppInfo.h"
#include "vxprotocol/api/Klv.h"
#include "vxprotocol/api/KlvText.h"

#include <cstddef>
#include <cstdint>

namespace api::klvs {

// The payload of an answer (key 20), checked in place: the application record, the echoed
// query id and the service records, in any order; other keys are skipped. The service records
// are only counted and checked here; they are read again when the answer is taken.
struct InfoResponse {
    Klv klv; // klv.valid: the record and every child checked out
    std::uint32_t serviceCount = 0;
    KlvText id; // KEY_ID: the query id being answered
    AppInfo appInfo;
    const std::uint8_t *firstService = nullptr;
    std::size_t servicesSize = 0; // from the first service record to the end of the value

    InfoResponse() = default;
    // Parses the record at the start of `size` bytes; bytes after it are ignored. A record
    // without children, a child longer than what remains, 1 to 5 left-over bytes, or an
    // invalid application record, id or service record make it invalid.
    InfoResponse(const std::uint8_t *data, std::size_t size);

    bool isValid() const { return klv.valid; }
};

} // namespace api::klvs
