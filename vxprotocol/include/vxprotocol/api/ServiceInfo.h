#pragma once

#include "vxprotocol/api/Klv.h"
#include "vxprotocol/api/KlvText.h"
#include "vxprotocol/api/KlvUint16.h"

namespace api::klvs {

// One service record of an answer (key 19). klv.valid is the validity of the whole record; an
// absent child stays invalid.
struct ServiceInfo {
    Klv klv;
    KlvUint16 port;          // KEY_TCP_PORT
    KlvText protocol;        // KEY_TYPE
    KlvText protocolVersion; // KEY_VERSION
    KlvUint16 flag;          // KEY_SERVICE_FLAG

    ServiceInfo() = default;
    // Parses one record, with the same walk as AppInfo.
    ServiceInfo(const std::uint8_t *data, std::size_t size);

    bool isValid() const { return klv.valid; }
};

} // namespace api::klvs
