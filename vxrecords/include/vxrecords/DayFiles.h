#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vxrecords {

// The journal and the history each keep one file a day (UTC), named by its day so the names
// sort by day; what they share about such files is here.
inline constexpr std::int64_t MS_PER_DAY = 86'400'000;

// The day `timeMs` falls on, as days since 1970-01-01 (UTC).
std::int64_t dayOf(std::int64_t timeMs);

// Gives the day a file name stands for, or -1 for a name that is no day file.
using DayOfName = std::int64_t (*)(std::string_view name);

// The plain files of `folder` whose names stand for a day, oldest first. Links, folders and
// other names are not part of the records and are passed over.
std::vector<std::filesystem::path> listDayFiles(const std::filesystem::path &folder, DayOfName dayOfName);

struct DayFile {
    std::int64_t day = 0;
    // With whatever belongs to it (a database's write-ahead log).
    std::uintmax_t bytes = 0;
};

struct DayRetention {
    // Days kept before today; 0 keeps every day.
    int days = 0;
    std::uint64_t maxBytes = 0;
};

// How many of `files` (oldest first) retention removes: whole oldest days, while they are
// older than the kept days or the whole is larger than allowed. Never today's file nor one of
// a later day (a clock that was ahead), so a wrong clock cannot empty the folder.
std::size_t dayFilesToRemove(const std::vector<DayFile> &files, std::int64_t today, DayRetention retention);

} // namespace vxrecords
