/*
 * Builds and delivers log records: begin() starts a stream with the time, thread and level header,
 * log() appends printf-formatted text, and write() sends the finished line to the console or
 * appends it to a file, then hands it to the callback. Sink, callback and rotation limits are
 * shared process-wide behind one mutex; while the file sink is on, records trigger a rotation
 * check at most every five seconds. The buffer functions render raw bytes as one record, hiding
 * the bytes a mask marks.
 */
#include "common/Log.h"

#include "common/LogFormat.h"
#include "common/LogRotation.h"
#include "common/helpers/Process.h"
#include "common/helpers/SecretMask.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <vector>

namespace common {

namespace {

constexpr std::chrono::seconds ROTATION_CHECK_INTERVAL{5};

// Process-wide settings of the log. Created on first use and never destroyed, so records
// written from other static objects' constructors or destructors still find it.
struct LogState {
    std::mutex accessMutex;
    LogSink sink = LogSink::Console;
    std::optional<std::string> sinkParams;
    Log::Callback callback;
    std::optional<std::uint64_t> maxLogFileSize;
    std::optional<std::uint64_t> maxLogArchivesCount;
    std::chrono::steady_clock::time_point lastCheckRotationTp{};
};

LogState &state()
{
    static LogState *const instance = new LogState;
    return *instance;
}

void writeToFile(const std::string &path, const std::string &line)
{
    // Opened for each record, so a log renamed by rotation is created afresh on the next line; a
    // file that cannot be opened loses the record without a word.
    std::ofstream file(path, std::ios::out | std::ios::app);
    if (!file.is_open()) {
        return;
    }
    file << line << '\n';
    file.flush();
}

} // namespace

void Log::begin()
{
    m_stream.emplace();
    *m_stream << formatLogHeader(boost::posix_time::microsec_clock::local_time(),
                                 static_cast<std::uint64_t>(helpers::getCurrentThreadId()), m_level);
}

void Log::write() noexcept
{
    LogState &s = state();
    Callback callback;
    std::string line;
    try {
        std::lock_guard lock(s.accessMutex);
        if (static_cast<int>(m_level) < g_threshold.load(std::memory_order_relaxed)) {
            return;
        }
        // With the sink None and no callback set nothing would read the line, so it is not even
        // taken from the stream; a callback alone still receives it.
        if (s.sink == LogSink::None && !s.callback) {
            return;
        }
        // Copied under the lock but called after it is released: a callback that logs again would
        // otherwise lock this non-recursive mutex a second time on the same thread.
        callback = s.callback;
        line = m_stream->str();
        if (s.sink == LogSink::Console) {
            std::cout << line << '\n' << std::flush;
        } else if (s.sink == LogSink::File && s.sinkParams) {
            writeToFile(*s.sinkParams, line);
            // The caller of fileSinkHousekeepingLocked must already hold accessMutex, as here.
            fileSinkHousekeepingLocked();
        }
    } catch (...) {
        // A record must never take its writer down.
    }
    if (callback) {
        try {
            callback(m_level, line);
        } catch (...) {
        }
    }
}

Log &Log::log(const char *fmt, ...)
{
    if (!m_stream) {
        return *this;
    }
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, since vsnprintf with a null buffer returns the length the text
    // would take; it consumes a va_list, hence the copy, leaving args fresh for the second pass.
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A negative length (a formatting error) or an empty text appends nothing; the buffer has one
    // byte more for the terminating zero vsnprintf writes, which is not passed on.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        m_stream->write(buffer.data(), length);
    }
    va_end(args);
    return *this;
}

void Log::setThreshold(LogLevel level)
{
    LogState &s = state();
    std::lock_guard lock(s.accessMutex);
    g_threshold.store(static_cast<int>(level), std::memory_order_relaxed);
}

void Log::setSink(LogSink sink, std::optional<std::string> parameter)
{
    LogState &s = state();
    std::lock_guard lock(s.accessMutex);
    s.sink = sink;
    s.sinkParams = std::move(parameter);
}

std::pair<LogSink, std::optional<std::string>> Log::getSink()
{
    LogState &s = state();
    std::lock_guard lock(s.accessMutex);
    return {s.sink, s.sinkParams};
}

void Log::setCallback(Callback callback)
{
    LogState &s = state();
    std::lock_guard lock(s.accessMutex);
    s.callback = std::move(callback);
}

void Log::setFileSinkRotateParams(std::uint64_t maxLogArchivesCount, std::uint64_t maxLogFileSize)
{
    LogState &s = state();
    std::lock_guard lock(s.accessMutex);
    s.maxLogArchivesCount = maxLogArchivesCount;
    s.maxLogFileSize = maxLogFileSize;
}

void Log::fileSinkHousekeeping()
{
    LogState &s = state();
    std::lock_guard lock(s.accessMutex);
    fileSinkHousekeepingLocked();
}

void Log::fileSinkHousekeepingLocked()
{
    LogState &s = state();
    if (s.sink != LogSink::File || !s.maxLogArchivesCount || !s.maxLogFileSize || !s.sinkParams ||
        s.sinkParams->empty()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The zero time point means never checked, so the first file record checks at once and later
    // ones at most once per interval: records at 0 s, 3 s and 7 s check at 0 s and 7 s only.
    if (s.lastCheckRotationTp != std::chrono::steady_clock::time_point{} &&
        now - s.lastCheckRotationTp < ROTATION_CHECK_INTERVAL) {
        return;
    }
    s.lastCheckRotationTp = now;
    rotateLogFileIfFull(*s.sinkParams, *s.maxLogArchivesCount, *s.maxLogFileSize);
}

namespace {

void logBuffer(const void *data, std::size_t size, const std::string &prefix, LogLevel level, bool asText,
               helpers::SecretMask &mask)
{
    if (level < Log::getThreshold()) {
        return;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    const auto *bytes = static_cast<const unsigned char *>(data);
    const std::vector<bool> hidden = mask.mark(bytes, size);
    std::string text;
    text.reserve(prefix.size() + size * (asText ? 1 : 3));
    text.append(prefix);
    // In hex mode each byte becomes "41 " style; in text mode printable ASCII stays as it is and
    // anything else becomes "{0a}"; bytes the mask marks show as "** " or "*" instead.
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (hidden[i]) {
            text.append(asText ? "*" : "** ");
        } else if (asText && byte >= 0x20 && byte <= 0x7E) {
            text.push_back(static_cast<char>(byte));
        } else if (asText) {
            text.append({'{', HEX[byte >> 4], HEX[byte & 0x0F], '}'});
        } else {
            text.append({HEX[byte >> 4], HEX[byte & 0x0F], ' '});
        }
    }
    Log(level) << text;
}

} // namespace

void logBinaryArray(const void *data, std::size_t size, const std::string &prefix, LogLevel level)
{
    helpers::SecretMask mask;
    logBuffer(data, size, prefix, level, false, mask);
}

void logBinaryArray(const void *data, std::size_t size, const std::string &prefix, LogLevel level,
                    helpers::SecretMask &mask)
{
    logBuffer(data, size, prefix, level, false, mask);
}

void logAsText(const void *data, std::size_t size, const std::string &prefix, LogLevel level)
{
    helpers::SecretMask mask;
    logBuffer(data, size, prefix, level, true, mask);
}

} // namespace common
