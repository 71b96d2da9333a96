#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vxrecords {

// The history keeps one SQLite file a day (UTC), "YYYY-MM-DD.sqlite", so the names sort by day.
std::string historyFileNameForDay(std::int64_t day);

// The day a history file name stands for (days since 1970-01-01), or -1 for another name.
std::int64_t historyFileDay(std::string_view name);

// The history's day files, oldest first (see listDayFiles).
std::vector<std::filesystem::path> listHistoryFiles(const std::filesystem::path &folder);

} // namespace vxrecords
