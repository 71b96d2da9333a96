/*
 * Reads an info-response record, rejecting one with an empty value, and walks all its children
 * with no early stop. App info and id are parsed into fields, and each service record is checked
 * on its own and counted, so one bad child fails the whole answer.
 */
#include "vxprotocol/api/InfoResponse.h"

#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWalk.h"
#include "vxprotocol/api/ServiceInfo.h"

namespace api::klvs {

InfoResponse::InfoResponse(const std::uint8_t *data, std::size_t size)
{
    klv.init(data, size);
    if (!klv.valid || klv.key != KEY_INFO_RESPONSE || klv.length == Klv::HEADER_SIZE) {
        klv.valid = false;
        return;
    }
    const std::uint8_t *valueEnd = klv.value() + klv.valueSize();
    // Every child is looked at: the service records are counted, and one bad record anywhere
    // makes the whole answer untrustworthy.
    klv.valid = walkRecords(klv.value(), klv.valueSize(), [&](const Klv &child) {
        switch (child.key) {
        case KEY_APP_INFO:
            // A later app-info child replaces an earlier one.
            appInfo = AppInfo(child.data, child.length);
            return appInfo.isValid() ? WalkStep::NEXT : WalkStep::FAIL;
        case KEY_ID:
            return id.parse(child.data, child.length) ? WalkStep::NEXT : WalkStep::FAIL;
        case KEY_SERVICE_INFO:
            if (!ServiceInfo(child.data, child.length).isValid()) {
                return WalkStep::FAIL;
            }
            if (firstService == nullptr) {
                firstService = child.data;
                // servicesSize runs from the first service record to the end of the parent's
                // value, so it also spans any other records after it.
                servicesSize = static_cast<std::size_t>(valueEnd - child.data);
            }
            ++serviceCount;
            return WalkStep::NEXT;
        default:
            return WalkStep::NEXT;
        }
    });
}

} // namespace api::klvs
