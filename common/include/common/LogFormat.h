#pragma once

#include "common/LogLevel.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <string>

namespace common {

// "2026-Dec-12 23:47:06.123456"; the fraction is left out when the microseconds are zero.
std::string formatLogTimestamp(const boost::posix_time::ptime &localTime);

// Time stamp, " (", thread id right-aligned in five zero-padded digits, ")", level tag.
std::string formatLogHeader(const boost::posix_time::ptime &localTime, std::uint64_t threadId, LogLevel level);

} // namespace common
