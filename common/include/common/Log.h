#pragma once

#include "common/LogLevel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace common {

// One log record: created with a level, collects text, and writes one line when destroyed.
// A record below the threshold when it is made collects nothing: no header, no stream, so the
// many Trace and Debug records of a cycle cost a comparison each when they are not wanted.
// Producers still compare the level with getThreshold() before computing costly arguments.
class Log {
public:
    using Callback = std::function<void(LogLevel, const std::string &)>;

    // Inline, so a record below the threshold costs the caller a comparison and nothing more.
    explicit Log(LogLevel level) : m_level(level)
    {
        if (static_cast<int>(level) >= g_threshold.load(std::memory_order_relaxed)) {
            begin();
        }
    }
    ~Log()
    {
        if (m_stream) {
            write();
        }
    }

    Log(const Log &) = delete;
    Log &operator=(const Log &) = delete;
    Log(Log &&) = delete;
    Log &operator=(Log &&) = delete;

    // Appends printf-style text to the record.
    Log &log(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

    template <typename T>
    Log &operator<<(const T &value)
    {
        if (m_stream) {
            *m_stream << value;
        }
        return *this;
    }

    LogLevel getLevel() const { return m_level; }

    // Lock-free: producers call it before every costly record; the destructor compares
    // again under the lock, so a stale value only decides whether text gets formatted.
    static LogLevel getThreshold() { return static_cast<LogLevel>(g_threshold.load(std::memory_order_relaxed)); }
    static void setThreshold(LogLevel level);
    static void setSink(LogSink sink, std::optional<std::string> parameter = std::nullopt);
    static std::pair<LogSink, std::optional<std::string>> getSink();
    static void setCallback(Callback callback); // an empty function removes the callback
    static void setFileSinkRotateParams(std::uint64_t maxLogArchivesCount, std::uint64_t maxLogFileSize);
    static void fileSinkHousekeeping();

private:
    void begin();
    void write() noexcept;
    static void fileSinkHousekeepingLocked();

    // Constant-initialised, so records written during static initialisation see it set.
    static inline constinit std::atomic<int> g_threshold{static_cast<int>(LogLevel::Trace)};

    LogLevel m_level;
    // Empty for a record below the threshold.
    std::optional<std::ostringstream> m_stream;
};

namespace helpers {
class SecretMask;
}

// One record of `prefix` followed by each byte as two lower-case hex digits and a space; login
// proofs show as "**" per byte (see helpers::SecretMask). The form with a mask continues the
// mask's stream, for data that arrives in pieces.
void logBinaryArray(const void *data, std::size_t size, const std::string &prefix, LogLevel level);
void logBinaryArray(const void *data, std::size_t size, const std::string &prefix, LogLevel level,
                    helpers::SecretMask &mask);

// One record of `prefix` followed by printable bytes as they are and others as "{hh}"; login
// proofs show as '*' per byte.
void logAsText(const void *data, std::size_t size, const std::string &prefix, LogLevel level);

} // namespace common
