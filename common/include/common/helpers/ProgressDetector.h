#pragma once

#include "common/Exceptions.h"

#include <ctime>

namespace common::helpers {

// Tells a transfer's progress callback whether to go on: a changing value counts as progress,
// an unchanged one only until it has stood still for the time-out.
template <typename T>
class ProgressDetector {
public:
    // Throws ProgressDetectorException when the monotonic clock cannot be read.
    ProgressDetector(T initialValue, long long timeoutMs)
        : m_lastChange(now()), m_timeoutMs(timeoutMs), m_lastValue(initialValue)
    {
    }

    // True for a new value (which restarts the timing) or while the old one is younger than
    // the time-out. Throws ProgressDetectorException like the constructor.
    bool isProgress(T value)
    {
        const timespec current = now();
        if (value != m_lastValue) {
            m_lastValue = value;
            m_lastChange = current;
            return true;
        }
        return toMilliseconds(current) - toMilliseconds(m_lastChange) < m_timeoutMs;
    }

private:
    static timespec now()
    {
        timespec time{};
        if (::clock_gettime(CLOCK_MONOTONIC, &time) != 0) {
            COMMON_THROW(ProgressDetectorException, "::clock_gettime failed");
        }
        return time;
    }

    static long long toMilliseconds(const timespec &time)
    {
        return static_cast<long long>(time.tv_sec) * 1000 + static_cast<long long>(time.tv_nsec) / 1000000;
    }

    timespec m_lastChange;
    long long m_timeoutMs;
    T m_lastValue;
};

} // namespace common::helpers
