#pragma once

#include "vxprotocol/api/InfoResponse.h"
#include "vxprotocol/v2/Frame.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxprotocol::v2 {

// What a server application tells about itself in its answers.
struct DiscoveryAnswer {
    struct Service {
        std::uint16_t tcpPort = 0;
        std::string protocol;
        std::string protocolVersion;
        std::uint16_t flag = 0;
    };

    std::string uid;
    std::string name;
    std::string type;
    std::string version;
    std::vector<Service> services;
};

// Writes the answer frame into `frame`: an InfoResponse holding the application record, the
// echoed query id and one service record per service. Returns whether it checks as valid.
bool buildAnswer(Frame &frame, const DiscoveryAnswer &answer, const std::string &queryId);

// The client's check of a received datagram: one valid answer frame (longer than an empty one,
// not a query) whose payload begins with a valid InfoResponse with a valid application record
// and a valid echoed id equal to `queryId`. The result points into `data`; empty when the
// datagram is to be dropped. Never reads outside the bytes given.
std::optional<api::klvs::InfoResponse> checkAnswer(const std::uint8_t *data, std::size_t size,
                                                   std::string_view queryId);

} // namespace vxprotocol::v2
