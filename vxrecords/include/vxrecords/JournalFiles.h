#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vxrecords {

// The journal keeps one file a day (UTC), named "YYYY-MM-DD.log", so the names sort by day.
std::string journalFileNameForDay(std::int64_t timeMs);

bool isJournalFileName(std::string_view name);

// The day a journal file name stands for, as days since 1970-01-01; -1 for another name.
std::int64_t journalFileDay(std::string_view name);

// The journal's day files, oldest first (see listDayFiles).
std::vector<std::filesystem::path> listJournalFiles(const std::filesystem::path &folder);

// Entries named like a day file that are no plain file (a link, a folder, a FIFO): not part of
// the journal, but where one of its files may have stood.
std::vector<std::filesystem::path> listIrregularJournalEntries(const std::filesystem::path &folder);

} // namespace vxrecords
