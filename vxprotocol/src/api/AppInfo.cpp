/*
 * Checks that a record carries the app-info key, then reads its id, type, version and name
 * children into text fields, each marking one bit of seen. The walk stops as soon as all four bits
 * are set, so children after that are not looked at. Unknown keys are skipped, and a child that
 * fails to parse fails the whole record.
 */
#include "vxprotocol/api/AppInfo.h"

#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWalk.h"

namespace api::klvs {

AppInfo::AppInfo(const std::uint8_t *data, std::size_t size)
{
    klv.init(data, size);
    if (!klv.valid || klv.key != KEY_APP_INFO) {
        klv.valid = false;
        return;
    }
    constexpr unsigned ALL = 0xF;
    unsigned seen = 0;
    klv.valid = walkRecords(klv.value(), klv.valueSize(), [&](const Klv &child) {
        KlvText *slot = nullptr;
        unsigned bit = 0;
        switch (child.key) {
        case KEY_ID:
            slot = &uid;
            bit = 1;
            break;
        case KEY_TYPE:
            slot = &type;
            bit = 2;
            break;
        case KEY_VERSION:
            slot = &version;
            bit = 4;
            break;
        case KEY_NAME:
            slot = &name;
            bit = 8;
            break;
        default:
            return WalkStep::NEXT;
        }
        if (!slot->parse(child.data, child.length)) {
            return WalkStep::FAIL;
        }
        seen |= bit;
        return seen == ALL ? WalkStep::STOP : WalkStep::NEXT;
    });
}

} // namespace api::klvs
