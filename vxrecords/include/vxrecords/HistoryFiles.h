#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vxrecords {

// The history keeps one SQLite file a day (UTC), "YYYY-MM-DD.sqlite", so the names sort by day.
std::string historyFileNameForDay(std::int64_t day);

// The day a history file name stands for (days since 1970-01-01), or -1 for another name.
std::int64_t historyFileDay(const std::string &name);

// The history's day files, oldest first; other names, links and folders are passed over.
std::vector<std::filesystem::path> listHistoryFiles(const std::filesystem::path &folder);

} // namespace vxrecords
