/*
 * Rotates a log file once it reaches a size: the log becomes name.1, the archives kept move up one
 * number, and the oldest beyond the count are deleted. File-system errors are swallowed, leaving
 * the affected file where it was.
 */
#include "common/LogRotation.h"

#include <boost/filesystem.hpp>

#include <ctime>
#include <map>
#include <set>
#include <vector>

namespace common {

namespace fs = boost::filesystem;

namespace {

using ArchivesByTime = std::map<std::time_t, std::set<fs::path>>;

ArchivesByTime collectArchives(const fs::path &logFile)
{
    ArchivesByTime archives;
    boost::system::error_code ec;
    const fs::path parent = logFile.parent_path();
    const fs::path directory = parent.empty() ? fs::path(".") : parent;
    if (!fs::is_directory(directory, ec)) {
        return archives;
    }
    const std::string logName = logFile.filename().string();
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == logName || name.compare(0, logName.size(), logName) != 0) {
            continue;
        }
        boost::system::error_code statusEc;
        if (!fs::is_regular_file(it->status(statusEc)) || statusEc) {
            continue;
        }
        const fs::path archive = parent / name;
        const std::time_t written = fs::last_write_time(archive, statusEc);
        if (!statusEc) {
            archives[written].insert(archive);
        }
    }
    return archives;
}

bool isSameFile(const fs::path &a, const fs::path &b)
{
    boost::system::error_code ec;
    return fs::exists(b, ec) && fs::equivalent(a, b, ec) && !ec;
}

} // namespace

void rotateLogFileIfFull(const std::string &logFilePath, std::uint64_t maxArchivesCount, std::uint64_t maxFileSize)
{
    const fs::path logFile(logFilePath);
    boost::system::error_code ec;
    const std::uintmax_t size = fs::file_size(logFile, ec);
    if (ec || size < maxFileSize) {
        return;
    }

    std::vector<fs::path> kept{logFile};
    // The log itself counts toward maxArchivesCount, so one fewer archive survives; walking the
    // map backwards keeps the newest.
    std::uint64_t keep = maxArchivesCount > 0 ? maxArchivesCount - 1 : 0;
    const ArchivesByTime archives = collectArchives(logFile);
    for (auto byTime = archives.rbegin(); byTime != archives.rend(); ++byTime) {
        for (auto archive = byTime->second.rbegin(); archive != byTime->second.rend(); ++archive) {
            if (keep > 0) {
                kept.push_back(*archive);
                --keep;
            } else {
                fs::remove(*archive, ec);
            }
        }
    }

    // A count of zero keeps nothing, the log included.
    if (kept.size() == 1 && maxArchivesCount == 0) {
        fs::remove(logFile, ec);
        return;
    }

    // Renamed from the highest number down so each target is vacated first: with count 3 and
    // app.log.1 and app.log.2 kept, .2 goes to .3, .1 to .2, then app.log to .1.
    for (std::size_t i = kept.size(); i >= 1; --i) {
        const fs::path &source = kept[i - 1];
        const fs::path target(logFilePath + "." + std::to_string(i));
        // An archive already carrying its future name must stay: deleting the "target"
        // first would delete the archive itself.
        if (isSameFile(source, target)) {
            continue;
        }
        fs::remove(target, ec);
        fs::rename(source, target, ec);
    }
}

} // namespace common
