#pragma once

#include "vxrecords/HistoryTypes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vxrecords {

// Reads what a HistoryWriter recorded, from any thread or process, while it records. A day
// file that cannot be read (damaged, locked for too long) is a gap: the rest is read and a
// warning names the file.
class HistoryReader {
public:
    explicit HistoryReader(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // The points of `name` stamped from `fromMs` to `toMs` (both inclusive) in the order they
    // were recorded, led by the last point recorded before them and stamped before `fromMs` in
    // the first day read, when there is one, so a line can start at the left edge. At most `limit` points (0: no
    // limit).
    std::vector<HistoryPoint> points(const std::string &name, std::int64_t fromMs, std::int64_t toMs,
                                     std::size_t limit = 0);

    // The roll-ups of `name`'s minutes from `fromMs` to `toMs`, oldest first.
    std::vector<HistoryMinute> minutes(const std::string &name, std::int64_t fromMs, std::int64_t toMs);

    // The names recorded on the days from `fromMs` to `toMs`, sorted.
    std::vector<std::string> names(std::int64_t fromMs, std::int64_t toMs);

    // What could not be read since the reader was made, one line a file.
    const std::vector<std::string> &warnings() const { return m_warnings; }

private:
    std::vector<std::filesystem::path> daysBetween(std::int64_t fromMs, std::int64_t toMs) const;

    std::filesystem::path m_folder;
    std::vector<std::string> m_warnings;
};

} // namespace vxrecords
