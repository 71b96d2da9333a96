#pragma once

#include "vxprotocol/v2/Frame.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vxprotocol::v2 {

// What a query asks: where to send the answer, and the id the answer must echo (empty when the
// query carries none).
struct DiscoveryQuery {
    std::uint16_t responsePort = 0;
    std::string queryId;

    bool operator==(const DiscoveryQuery &) const = default;
};

// Writes the query frame into `frame`: an InfoRequest with the response port and, unless it is
// empty, the query id. Returns whether the result checks as one valid frame.
bool buildQuery(Frame &frame, std::uint16_t responsePort, const std::string &queryId);

// Reads a received datagram as a query: one valid frame with the query start marker whose
// payload begins with an InfoRequest holding a valid response port. Empty for anything else;
// never reads outside the bytes given.
std::optional<DiscoveryQuery> readQuery(const std::uint8_t *data, std::size_t size);

} // namespace vxprotocol::v2
