/*
 * Reads a service-info record in which port, protocol type, protocol version and service flag
 * children each set one bit, and the walk stops once all four are set. Unknown keys are skipped,
 * and a child that fails to parse makes the record invalid.
 */
#include "vxprotocol/api/ServiceInfo.h"

#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWalk.h"

namespace api::klvs {

ServiceInfo::ServiceInfo(const std::uint8_t *data, std::size_t size)
{
    klv.init(data, size);
    if (!klv.valid || klv.key != KEY_SERVICE_INFO) {
        klv.valid = false;
        return;
    }
    // One bit per wanted child, so 0xF means all four have been seen.
    constexpr unsigned ALL = 0xF;
    unsigned seen = 0;
    klv.valid = walkRecords(klv.value(), klv.valueSize(), [&](const Klv &child) {
        bool childValid = false;
        switch (child.key) {
        case KEY_TCP_PORT:
            childValid = port.parse(child.data, child.length);
            seen |= 1;
            break;
        case KEY_TYPE:
            childValid = protocol.parse(child.data, child.length);
            seen |= 2;
            break;
        case KEY_VERSION:
            childValid = protocolVersion.parse(child.data, child.length);
            seen |= 4;
            break;
        case KEY_SERVICE_FLAG:
            childValid = flag.parse(child.data, child.length);
            seen |= 8;
            break;
        default:
            return WalkStep::NEXT;
        }
        if (!childValid) {
            return WalkStep::FAIL;
        }
        return seen == ALL ? WalkStep::STOP : WalkStep::NEXT;
    });
}

} // namespace api::klvs
