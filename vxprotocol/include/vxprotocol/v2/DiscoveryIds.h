#pragma once

#include <string>

namespace vxprotocol::v2 {

// "<process id>@<host>:<port>", for example 4321@PANEL:2005: answers must echo it, so it tells
// the answers to this query from those to a query of another process or host.
std::string makeQueryId(const std::string &host, const std::string &port);

// "<prefix>.<computer name>.<process id>": an application uid unique on the network.
std::string makeApplicationId(const std::string &prefix);

} // namespace vxprotocol::v2
