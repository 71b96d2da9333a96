#pragma once

#include "vxprotocol/api/InfoResponse.h"

#include <string>
#include <vector>

namespace vxprotocol::v2 {

// One server application as its discovery answer describes it.
struct DiscoveryInfo {
    struct ServiceInfo {
        std::string tcpPort; // decimal
        std::string protocol;
        std::string protocolVersion;
        bool flag = false;

        bool operator==(const ServiceInfo &) const = default;
    };

    std::string name;
    std::string type;
    std::string version;
    std::string uid;
    std::string ip; // the address the answer came from
    std::vector<ServiceInfo> services;

    bool operator==(const DiscoveryInfo &) const = default;
};

// Copies an accepted answer out of the received bytes. Absent or invalid texts become empty;
// service records without a usable port (absent, invalid or 0) are left out.
DiscoveryInfo makeDiscoveryInfo(const api::klvs::InfoResponse &response, const std::string &ip);

} // namespace vxprotocol::v2
