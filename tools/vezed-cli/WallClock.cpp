/*
 * Formats a time point as local time with milliseconds and the zone's offset. The epoch
 * milliseconds are split into whole seconds and a remainder, and localtime_r and strftime format
 * those seconds. The remainder and the offset are then appended by hand.
 */
#include "WallClock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vezedcli {

std::string localTime(std::chrono::system_clock::time_point time)
{
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Before 1970 the remainder is negative: the second starts earlier, the milliseconds stay positive.
    const long long millis = ((sinceEpoch % 1000) + 1000) % 1000;
    const std::time_t seconds = static_cast<std::time_t>((sinceEpoch - millis) / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[48];
    const std::size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff is in seconds east of UTC: 3600 gives +01:00, and -12600 gives -210 minutes,
    // printed as "-03:30".
    const long offsetMinutes = local.tm_gmtoff / 60;
    if (offsetMinutes == 0) {
        std::snprintf(text + length, sizeof(text) - length, ".%03dZ", static_cast<int>(millis));
    } else {
        std::snprintf(text + length, sizeof(text) - length, ".%03d%c%02ld:%02ld", static_cast<int>(millis),
                      offsetMinutes < 0 ? '-' : '+', std::labs(offsetMinutes) / 60, std::labs(offsetMinutes) % 60);
    }
    return text;
}

std::string localTimeNow()
{
    return localTime(std::chrono::system_clock::now());
}

} // namespace vezedcli
