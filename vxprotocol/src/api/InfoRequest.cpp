/*
 * Reads an info-request record in which a response port child and an id child each set one bit,
 * and the walk stops once both are seen. Unknown keys are passed over, and a child that fails to
 * parse fails the request.
 */
#include "vxprotocol/api/InfoRequest.h"

#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWalk.h"

namespace api::klvs {

InfoRequest::InfoRequest(const std::uint8_t *data, std::size_t size)
{
    klv.init(data, size);
    if (!klv.valid || klv.key != KEY_INFO_REQUEST) {
        klv.valid = false;
        return;
    }
    constexpr unsigned ALL = 0x3;
    unsigned seen = 0;
    klv.valid = walkRecords(klv.value(), klv.valueSize(), [&](const Klv &child) {
        bool childValid = false;
        switch (child.key) {
        case KEY_RESPONSE_PORT:
            childValid = responsePort.parse(child.data, child.length);
            // The bit is set even when the parse fails, but a failed parse then ends the walk with
            // FAIL.
            seen |= 1;
            break;
        case KEY_ID:
            childValid = id.parse(child.data, child.length);
            seen |= 2;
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
