#pragma once

#include <chrono>
#include <string>

namespace vezedcli {

// `time` in the local time zone as RFC 3339 with milliseconds and the zone's offset then,
// "2026-12-14T17:05:03.120+01:00" ("Z" where the offset is zero), so a line read in another
// zone, or across a change of summer time, still names one instant.
std::string localTime(std::chrono::system_clock::time_point time);

// localTime() of now, for the lines of a watch.
std::string localTimeNow();

} // namespace vezedcli
