#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vxrecords {

// The quality a value had when it was received; a span that is not Good is a gap in a trend.
enum class HistoryQuality : std::uint8_t { Good = 0, Stale = 1, Unknown = 2 };

// What the recorder offers for one variable in one cycle, stamped when it was received. A
// value of a type a trend cannot draw comes without a number.
struct HistoryOffer {
    std::string name;
    std::int64_t ms = 0;
    std::optional<double> value;
    HistoryQuality quality = HistoryQuality::Good;
};

// One stored change: a value, or the start of a gap (no value, quality not Good).
struct HistoryPoint {
    std::int64_t ms = 0;
    std::optional<double> value;
    HistoryQuality quality = HistoryQuality::Good;

    bool operator==(const HistoryPoint &) const = default;
};

// The values of one variable in one minute.
struct HistoryMinute {
    std::int64_t minuteMs = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double last = 0;
    std::uint64_t count = 0;
};

struct HistoryLimits {
    // Whole day files older than this many days go; 0 keeps every day.
    int retentionDays = 30;
    // While the files together are larger, the oldest whole file goes (never today's).
    std::uint64_t maxBytes = 1ull << 30;
};

} // namespace vxrecords
