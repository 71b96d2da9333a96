/*
 * Builds the text ids used to pair discovery queries with answers and to name an application
 * instance.
 */
#include "vxprotocol/v2/DiscoveryIds.h"

#include "common/helpers/Process.h"

namespace vxprotocol::v2 {

// Example: process 1234, host "pc" and port "5000" give "1234@pc:5000".
std::string makeQueryId(const std::string &host, const std::string &port)
{
    return std::to_string(common::helpers::getCurrentProcessId()) + "@" + host + ":" + port;
}

std::string makeApplicationId(const std::string &prefix)
{
    return prefix + "." + common::helpers::getComputerName() + "." +
           std::to_string(common::helpers::getCurrentProcessId());
}

} // namespace vxprotocol::v2
