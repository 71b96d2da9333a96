/*
 * Day arithmetic and the listing and trimming of day files. listDayFiles sorts the paths of one
 * folder, which puts them oldest first because the names sort by day. dayFilesToRemove then counts
 * how many to drop from the front of such a list.
 */
#include "vxrecords/DayFiles.h"

#include <algorithm>
#include <system_error>

namespace vxrecords {

std::int64_t dayOf(std::int64_t timeMs)
{
    // Rounds down rather than toward zero, so -1 ms gives (-1 - 86399999) / 86400000 = -1, the day
    // before 1970-01-01.
    return timeMs >= 0 ? timeMs / MS_PER_DAY : (timeMs - (MS_PER_DAY - 1)) / MS_PER_DAY;
}

std::vector<std::filesystem::path> listDayFiles(const std::filesystem::path &folder, DayOfName dayOfName)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A folder that cannot be listed, or an entry that fails, ends the loop without throwing; the
    // files found so far are returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::directory_entry &entry = *it;
        std::error_code statusError;
        // An entry whose status cannot be read counts as no plain file and is left out.
        if (!entry.is_symlink(statusError) && entry.is_regular_file(statusError) &&
            dayOfName(entry.path().filename().string()) >= 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::size_t dayFilesToRemove(const std::vector<DayFile> &files, std::int64_t today, DayRetention retention)
{
    std::uint64_t total = 0;
    for (const DayFile &file : files) {
        total += file.bytes;
    }
    std::size_t count = 0;
    for (const DayFile &file : files) {
        // With today 100 and days 30, day 70 is too old and day 71 is kept.
        const bool tooOld = retention.days > 0 && file.day <= today - retention.days;
        // Removal stops at the first file that is kept, so files after it are never removed, even
        // old ones.
        if (file.day >= today || (!tooOld && total <= retention.maxBytes)) {
            break;
        }
        total -= file.bytes;
        ++count;
    }
    return count;
}

} // namespace vxrecords
