#include "vxrecords/HistoryFiles.h"

#include "vxrecords/JournalFiles.h"

#include <algorithm>
#include <system_error>

namespace vxrecords {

namespace {

constexpr std::string_view SUFFIX = ".sqlite";
constexpr std::int64_t MS_PER_DAY = 86'400'000;

} // namespace

// The day names are the journal's, with the database's suffix.
std::string historyFileNameForDay(std::int64_t day)
{
    std::string name = journalFileNameForDay(day * MS_PER_DAY);
    return name.substr(0, name.size() - 4) + std::string(SUFFIX);
}

std::int64_t historyFileDay(const std::string &name)
{
    if (name.size() != 10 + SUFFIX.size() || name.compare(10, std::string::npos, SUFFIX) != 0) {
        return -1;
    }
    return journalFileDay(name.substr(0, 10) + ".log");
}

std::vector<std::filesystem::path> listHistoryFiles(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (!it->is_symlink(statusError) && it->is_regular_file(statusError) &&
            historyFileDay(it->path().filename().string()) >= 0) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace vxrecords
