#pragma once

#include "common/helpers/NameTable.h"

#include <functional>
#include <iosfwd>

namespace common {

enum class LogLevel : int {
    TraceLo = 0,
    Trace = 1,
    TraceHi = 2,
    DebugLo = 3,
    Debug = 4,
    DebugHi = 5,
    Info = 6,
    Notice = 7,
    Warning = 8,
    Error = 9,
    Critical = 10,
};

enum class LogSink : int {
    None = 0,
    Console = 1,
    File = 2,
};

inline constexpr helpers::NameItem<LogLevel> LOG_LEVELS[] = {
    {LogLevel::TraceLo, "TraceLo"}, {LogLevel::Trace, "Trace"},       {LogLevel::TraceHi, "TraceHi"},
    {LogLevel::DebugLo, "DebugLo"}, {LogLevel::Debug, "Debug"},       {LogLevel::DebugHi, "DebugHi"},
    {LogLevel::Info, "Info"},       {LogLevel::Notice, "Notice"},     {LogLevel::Warning, "Warning"},
    {LogLevel::Error, "Error"},     {LogLevel::Critical, "Critical"},
};

inline constexpr helpers::NameItem<LogSink> LOG_SINKS[] = {
    {LogSink::File, "File"},
    {LogSink::None, "None"},
    {LogSink::Console, "Console"},
};

int getNumberOfLogLevels();
int getNumberOfLogSinks();

// Calls `visit` for each table row in table order until it returns false.
void enumerateLevels(const std::function<bool(LogLevel, const char *)> &visit);
void enumerateSinks(const std::function<bool(LogSink, const char *)> &visit);

// The four-character tag of a level in a log line; " U  " for values outside the table.
const char *getLogLevelTag(LogLevel level);

const char *getLogLevelName(LogLevel level); // throws OutOfRangeException for unknown values
const char *getLogSinkName(LogSink sink);    // throws OutOfRangeException for unknown values

std::ostream &operator<<(std::ostream &out, LogLevel level);
std::ostream &operator<<(std::ostream &out, LogSink sink);
std::istream &operator>>(std::istream &in, LogLevel &level);
std::istream &operator>>(std::istream &in, LogSink &sink);

} // namespace common
