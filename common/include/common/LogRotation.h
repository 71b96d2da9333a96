#pragma once

#include <cstdint>
#include <string>

namespace common {

// Size-based rotation of a log file: once the file holds at least `maxFileSize` bytes it
// becomes "<path>.1", the newest kept archive "<path>.2" and so on; archives beyond
// `maxArchivesCount` are deleted, and with a count of 0 the log file itself is deleted.
// Archives are the regular files beside the log whose names start with its name.
// File-system errors are swallowed: a log must never fail its writer.
void rotateLogFileIfFull(const std::string &logFilePath, std::uint64_t maxArchivesCount, std::uint64_t maxFileSize);

} // namespace common
