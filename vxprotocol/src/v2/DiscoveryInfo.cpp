/*
 * Turns a checked info response and the sender's IP into a DiscoveryInfo, copying the application
 * fields and one entry per usable service record.
 */
#include "vxprotocol/v2/DiscoveryInfo.h"

#include "vxprotocol/api/Keys.h"
#include "vxprotocol/api/KlvWalk.h"
#include "vxprotocol/api/ServiceInfo.h"

namespace vxprotocol::v2 {

DiscoveryInfo makeDiscoveryInfo(const api::klvs::InfoResponse &response, const std::string &ip)
{
    DiscoveryInfo info;
    const api::klvs::AppInfo &app = response.appInfo;
    info.name = app.name.view();
    info.type = app.type.view();
    info.version = app.version.view();
    info.uid = app.uid.view();
    info.ip = ip;
    // serviceCount counts records, not usable services, so this only reserves; skipped records
    // leave the vector shorter.
    info.services.reserve(response.serviceCount);
    // The answer was checked whole; the walk only picks the service records out again.
    api::walkRecords(response.firstService, response.servicesSize, [&info](const api::Klv &child) {
        if (child.key != api::KEY_SERVICE_INFO) {
            return api::WalkStep::NEXT;
        }
        const api::klvs::ServiceInfo service(child.data, child.length);
        // A record with no port or port 0 is left out. The port is kept as decimal text, and the
        // flag becomes true only when present and non-zero.
        if (service.port.valid && service.port.number != 0) {
            info.services.push_back({std::to_string(service.port.number), std::string(service.protocol.view()),
                                     std::string(service.protocolVersion.view()),
                                     service.flag.valid && service.flag.number != 0});
        }
        return api::WalkStep::NEXT;
    });
    return info;
}

} // namespace vxprotocol::v2
