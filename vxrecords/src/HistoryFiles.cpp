/*
 * History file names reuse the journal's day names. The ".log" ending is swapped for ".sqlite"
 * when a name is made, and swapped back when a name is read, so journalFileDay judges the date
 * part.
 */
#include "vxrecords/HistoryFiles.h"

#include "vxrecords/DayFiles.h"
#include "vxrecords/JournalFiles.h"

namespace vxrecords {

namespace {

constexpr std::string_view SUFFIX = ".sqlite";

} // namespace

// The day names are the journal's, with the database's suffix.
std::string historyFileNameForDay(std::int64_t day)
{
    // The day's midnight in milliseconds gives that day's journal name; its last four characters,
    // ".log", are cut.
    std::string name = journalFileNameForDay(day * MS_PER_DAY);
    return name.substr(0, name.size() - 4) + std::string(SUFFIX);
}

std::int64_t historyFileDay(std::string_view name)
{
    // Only ten characters followed by exactly ".sqlite" are passed on.
    if (name.size() != 10 + SUFFIX.size() || name.compare(10, std::string::npos, SUFFIX) != 0) {
        return -1;
    }
    return journalFileDay(std::string(name.substr(0, 10)) + ".log");
}

std::vector<std::filesystem::path> listHistoryFiles(const std::filesystem::path &folder)
{
    return listDayFiles(folder, historyFileDay);
}

} // namespace vxrecords
