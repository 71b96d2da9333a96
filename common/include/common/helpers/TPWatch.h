#pragma once

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/LogLevel.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace common::helpers {

// One named instant of a TPWatch: the caller's id and a steady-clock stamp in nanoseconds.
struct TPWatchPoint {
    int id;
    long long nanoseconds;
};

// The id of the point the watch adds when it goes out of scope.
inline constexpr int TPWATCH_LAST_ID = -1;

// Microseconds from the first to the last point; 0 when there is nothing to measure.
inline long long tpWatchTotalMicroseconds(std::span<const TPWatchPoint> points)
{
    if (points.size() < 2) {
        return 0;
    }
    return (points.back().nanoseconds - points.front().nanoseconds) / 1000;
}

// "[TPWATCH: name][TOTAL: us]", followed - only when there were intermediate points - by the
// step to each point after the first: "[..id: us]", or "[LAST: us]" for the closing point.
inline std::string formatTPWatchReport(std::string_view name, std::span<const TPWatchPoint> points)
{
    std::string text;
    text.append("[TPWATCH: ").append(name).append("][TOTAL: ");
    text.append(std::to_string(tpWatchTotalMicroseconds(points))).append("]");
    if (points.size() > 2) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            text.append("[");
            if (points[i].id == TPWATCH_LAST_ID) {
                text.append("LAST");
            } else {
                text.append("..").append(std::to_string(points[i].id));
            }
            text.append(": ").append(std::to_string((points[i].nanoseconds - points[i - 1].nanoseconds) / 1000));
            text.append("]");
        }
    }
    return text;
}

// Stopwatch for a scope: the constructor takes the first point, the caller may add up to
// POINTS - 1 more, and the destructor takes the last one and logs the timing when the total
// reaches the minimum and the level passes the log threshold.
template <std::size_t POINTS>
class TPWatch {
    static_assert(POINTS >= 1, "a TPWatch needs room for its closing point");

public:
    TPWatch(std::string name, LogLevel level, long long minimumTotalUs)
        : m_name(std::move(name)), m_level(level), m_minimumTotalUs(minimumTotalUs)
    {
        addTP(0);
    }

    ~TPWatch()
    {
        // Runs during stack unwinding too, so nothing may leave it; a watch filled to the brim
        // simply stays silent.
        try {
            addTP(TPWATCH_LAST_ID);
            const std::span<const TPWatchPoint> points = recorded();
            if (tpWatchTotalMicroseconds(points) >= m_minimumTotalUs && m_level >= Log::getThreshold()) {
                Log(m_level) << formatTPWatchReport(m_name, points);
            }
        } catch (...) {
        }
    }

    TPWatch(const TPWatch &) = delete;
    TPWatch &operator=(const TPWatch &) = delete;
    TPWatch(TPWatch &&) = delete;
    TPWatch &operator=(TPWatch &&) = delete;

    // Records a point and returns its stamp; throws OutOfRangeException "Too many time points"
    // when the watch is full.
    long long addTP(int id)
    {
        if (m_used >= m_points.size()) {
            COMMON_THROW(OutOfRangeException, "Too many time points");
        }
        const long long stamp =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        m_points[m_used++] = TPWatchPoint{id, stamp};
        return stamp;
    }

    // The points so far, first one included.
    std::span<const TPWatchPoint> recorded() const { return {m_points.data(), m_used}; }

private:
    std::array<TPWatchPoint, POINTS + 1> m_points{};
    std::size_t m_used = 0;
    std::string m_name;
    LogLevel m_level;
    long long m_minimumTotalUs;
};

} // namespace common::helpers
