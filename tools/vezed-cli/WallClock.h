#pragma once

#include <string>

namespace vezedcli {

// The local time now as "YYYY-MM-DD HH:MM:SS.mmm", for the lines of a watch.
std::string localTimeNow();

} // namespace vezedcli
