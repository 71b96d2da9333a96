/*
 * Answers queries over a span of time by reading each day file the span covers, oldest first.
 * daysBetween picks the listed history files whose day lies from the day of the start to the day
 * of the end. Each query opens those files one at a time and runs one statement per file. When a
 * file throws HistoryException, a warning is added and the next file is read, so the result holds
 * what the readable files give. Warnings pile up over every call made on the reader.
 */
#include "vxrecords/HistoryReader.h"

#include "SqliteDatabase.h"

#include "vxrecords/DayFiles.h"
#include "vxrecords/HistoryException.h"
#include "vxrecords/HistoryFiles.h"
#include "vxrecords/JournalFiles.h"

#include <algorithm>
#include <set>

namespace vxrecords {

namespace {

std::optional<double> columnValue(sqlite3_stmt *statement, int column)
{
    // A stored NULL becomes a point with no value, which the writer stores for a value that is
    // missing or NaN.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_double(statement, column);
}

HistoryQuality columnQuality(sqlite3_stmt *statement, int column)
{
    const int quality = sqlite3_column_int(statement, column);
    // Any stored number other than 0 or 1 reads as Unknown.
    return quality == 0 ? HistoryQuality::Good : quality == 1 ? HistoryQuality::Stale : HistoryQuality::Unknown;
}

} // namespace

std::vector<std::filesystem::path> HistoryReader::daysBetween(std::int64_t fromMs, std::int64_t toMs) const
{
    // A start later than the end leaves no day in range, so every query returns nothing.
    const std::int64_t first = dayOf(fromMs);
    const std::int64_t last = dayOf(toMs);
    std::vector<std::filesystem::path> days;
    for (const std::filesystem::path &file : listHistoryFiles(m_folder)) {
        const std::int64_t day = historyFileDay(file.filename().string());
        if (day >= first && day <= last) {
            days.push_back(file);
        }
    }
    return days;
}

std::vector<HistoryPoint> HistoryReader::points(const std::string &name, std::int64_t fromMs, std::int64_t toMs,
                                                std::size_t limit)
{
    std::vector<HistoryPoint> points;
    bool first = true;
    for (const std::filesystem::path &file : daysBetween(fromMs, toMs)) {
        try {
            SqliteDatabase database(file, true);
            SqliteStatement select(database.get(),
                                   "SELECT s.ms, s.value, s.quality FROM samples s JOIN names n ON n.id = s.name_id "
                                   "WHERE n.name = ?1 ORDER BY s.seq");
            // SQLITE_STATIC needs the text to outlive the statement; `name` does, since `select`
            // ends within this scope.
            sqlite3_bind_text(select.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            std::optional<HistoryPoint> before;
            std::vector<HistoryPoint> day;
            while (select.step() == SQLITE_ROW) {
                const HistoryPoint point{sqlite3_column_int64(select.get(), 0), columnValue(select.get(), 1),
                                         columnQuality(select.get(), 2)};
                // The lead-in is what came before the first point of the span, in record order
                // (a clock set back can stamp a later record earlier).
                if (point.ms < fromMs) {
                    // Once a point of the span is kept, later points stamped before fromMs are
                    // dropped, not taken as a lead-in. Points after toMs are skipped, but the scan
                    // goes on, since later records may carry earlier stamps.
                    if (day.empty()) {
                        before = point;
                    }
                } else if (point.ms <= toMs) {
                    day.push_back(point);
                }
            }
            // `first` turns false only after a file was read whole, so when the first file fails,
            // the next readable one supplies the lead-in.
            if (first && before) {
                points.push_back(*before);
            }
            first = false;
            points.insert(points.end(), day.begin(), day.end());
        } catch (const HistoryException &e) {
            m_warnings.push_back("history of " + file.filename().string() + " left out: " + e.what());
        }
        // The limit is checked only after a whole file, the lead-in included. Reaching it stops
        // all further files from being opened.
        if (limit > 0 && points.size() >= limit) {
            points.resize(limit);
            break;
        }
    }
    return points;
}

std::vector<HistoryMinute> HistoryReader::minutes(const std::string &name, std::int64_t fromMs, std::int64_t toMs)
{
    std::vector<HistoryMinute> minutes;
    for (const std::filesystem::path &file : daysBetween(fromMs, toMs)) {
        try {
            SqliteDatabase database(file, true);
            // Minutes are chosen by their start, so a minute that begins before fromMs is left out
            // even though part of it lies in the span.
            SqliteStatement select(database.get(),
                                   "SELECT m.minute, m.min, m.max, m.sum, m.last, m.count FROM minutes m "
                                   "JOIN names n ON n.id = m.name_id WHERE n.name = ?1 AND m.minute BETWEEN ?2 AND ?3 "
                                   "ORDER BY m.minute");
            sqlite3_bind_text(select.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(select.get(), 2, fromMs);
            sqlite3_bind_int64(select.get(), 3, toMs);
            while (select.step() == SQLITE_ROW) {
                HistoryMinute minute;
                minute.minuteMs = sqlite3_column_int64(select.get(), 0);
                minute.min = sqlite3_column_double(select.get(), 1);
                minute.max = sqlite3_column_double(select.get(), 2);
                minute.count = static_cast<std::uint64_t>(sqlite3_column_int64(select.get(), 5));
                // The mean is derived from the stored sum: a sum of 30 over a count of 4 gives
                // 7.5. A count of 0 gives a mean of 0 rather than a division by zero.
                minute.mean =
                    minute.count > 0 ? sqlite3_column_double(select.get(), 3) / static_cast<double>(minute.count) : 0;
                minute.last = sqlite3_column_double(select.get(), 4);
                minutes.push_back(minute);
            }
        } catch (const HistoryException &e) {
            m_warnings.push_back("history of " + file.filename().string() + " left out: " + e.what());
        }
    }
    return minutes;
}

std::vector<std::string> HistoryReader::names(std::int64_t fromMs, std::int64_t toMs)
{
    // The set drops names that repeat across days and sorts them by byte order.
    std::set<std::string> names;
    for (const std::filesystem::path &file : daysBetween(fromMs, toMs)) {
        try {
            SqliteDatabase database(file, true);
            SqliteStatement select(database.get(), "SELECT name FROM names");
            while (select.step() == SQLITE_ROW) {
                // A file not written by the recorder may hold a name that is no text.
                if (const unsigned char *name = sqlite3_column_text(select.get(), 0)) {
                    // The text is taken up to its first NUL byte.
                    names.insert(reinterpret_cast<const char *>(name));
                }
            }
        } catch (const HistoryException &e) {
            m_warnings.push_back("history of " + file.filename().string() + " left out: " + e.what());
        }
    }
    return {names.begin(), names.end()};
}

} // namespace vxrecords
