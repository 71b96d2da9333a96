/*
 * Builds the start of every log record: the local time in Boost's simple format, the thread id
 * padded with zeros to at least five digits in parentheses (thread 42 gives " (00042)"), then the
 * level's tag.
 */
#include "common/LogFormat.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

#include <cstdio>

namespace common {

std::string formatLogTimestamp(const boost::posix_time::ptime &localTime)
{
    return boost::posix_time::to_simple_string(localTime);
}

std::string formatLogHeader(const boost::posix_time::ptime &localTime, std::uint64_t threadId, LogLevel level)
{
    char threadText[32];
    std::snprintf(threadText, sizeof(threadText), " (%05llu)", static_cast<unsigned long long>(threadId));
    std::string header = formatLogTimestamp(localTime);
    header.append(threadText).append(getLogLevelTag(level));
    return header;
}

} // namespace common
