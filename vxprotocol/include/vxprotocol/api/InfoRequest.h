#pragma once

#include "vxprotocol/api/Klv.h"
#include "vxprotocol/api/KlvText.h"
#include "vxprotocol/api/KlvUint16.h"

namespace api::klvs {

// The payload of a query (key 17): the port answers go to and, optionally, the query id that
// answers must echo. What a server reads; clients only write it.
struct InfoRequest {
    Klv klv;
    KlvUint16 responsePort; // KEY_RESPONSE_PORT
    KlvText id;             // KEY_ID, absent when the query has no id

    InfoRequest() = default;
    // Parses one record with the walk of the other records; bytes after it are ignored.
    InfoRequest(const std::uint8_t *data, std::size_t size);

    bool isValid() const { return klv.valid; }
};

} // namespace api::klvs
