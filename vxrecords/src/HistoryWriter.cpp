#include "vxrecords/HistoryWriter.h"

#include "HistorySchema.h"
#include "SqliteDatabase.h"

#include "vxrecords/DayFiles.h"
#include "vxrecords/HistoryException.h"
#include "vxrecords/HistoryFiles.h"
#include "vxrecords/JournalFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace vxrecords {

namespace {

constexpr std::int64_t MS_PER_MINUTE = 60'000;
// The size bound is looked at about once a minute at one cycle a second: listing the folder
// every cycle would cost more than the records.
constexpr std::uint64_t CYCLES_BETWEEN_SIZE_CHECKS = 64;

std::int64_t minuteOf(std::int64_t ms)
{
    return ms >= 0 ? ms / MS_PER_MINUTE : (ms - (MS_PER_MINUTE - 1)) / MS_PER_MINUTE;
}

bool moved(const std::optional<double> &last, const std::optional<double> &now, double deadband)
{
    if (last.has_value() != now.has_value()) {
        return true;
    }
    if (!now) {
        return false;
    }
    if (std::isnan(*last) || std::isnan(*now)) {
        return std::isnan(*last) != std::isnan(*now);
    }
    return deadband > 0 ? std::fabs(*now - *last) > deadband : *now != *last;
}

std::uintmax_t sizeWithJournal(const std::filesystem::path &file)
{
    std::uintmax_t total = 0;
    for (const char *suffix : {"", "-wal", "-shm"}) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file.string() + suffix, error);
        total += error ? 0 : size;
    }
    return total;
}

} // namespace

HistoryWriter::HistoryWriter(std::filesystem::path folder, HistoryLimits limits)
    : m_folder(std::move(folder)), m_limits(limits)
{
}

HistoryWriter::~HistoryWriter()
{
    try {
        flushMinutes();
    } catch (const HistoryException &) {
        // The roll-ups of the last minute are lost; the samples are kept.
    }
}

void HistoryWriter::open(std::int64_t nowMs)
{
    if (::mkdir(m_folder.c_str(), 0770) != 0 && errno != EEXIST) {
        throw HistoryException("cannot make the history folder " + m_folder.string() + ": " + std::strerror(errno));
    }
    openDay(dayOf(nowMs));
    applyRetention();
}

void HistoryWriter::setDeadband(const std::string &name, double deadband)
{
    m_tracks[name].deadband = std::isfinite(deadband) && deadband > 0 ? deadband : 0;
}

void HistoryWriter::openDay(std::int64_t day)
{
    closeDay();
    const std::filesystem::path file = m_folder / historyFileNameForDay(day);
    m_database = std::make_unique<SqliteDatabase>(file, false);
    ::chmod(file.c_str(), 0660);
    try {
        // WAL: a reader (the trend, vezed-cli) never waits for the recorder, nor the recorder
        // for it; NORMAL sync keeps the file whole after a crash and may lose the last cycles
        // of a power cut, which history can spare.
        m_database->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        m_database->execute(HISTORY_SCHEMA);
    } catch (const HistoryException &) {
        closeDay();
        throw;
    }
    try {
        prepare();
    } catch (const HistoryException &) {
        // A writer is either open on a whole day file or not open at all.
        closeDay();
        throw;
    }
    m_day = day;
    for (auto &entry : m_tracks) {
        entry.second.nameId = 0;
    }
}

void HistoryWriter::closeDay()
{
    m_insertName.reset();
    m_insertSample.reset();
    m_insertMinute.reset();
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    m_database.reset();
}

void HistoryWriter::prepare()
{
    sqlite3 *db = m_database->get();
    m_insertName = std::make_unique<SqliteStatement>(
        db, "INSERT INTO names(name) VALUES(?1) ON CONFLICT(name) DO UPDATE SET name=excluded.name RETURNING id");
    m_insertSample =
        std::make_unique<SqliteStatement>(db, "INSERT INTO samples(name_id, ms, value, quality) VALUES(?1,?2,?3,?4)");
    m_insertMinute = std::make_unique<SqliteStatement>(
        db, "INSERT OR REPLACE INTO minutes(name_id, minute, min, max, sum, last, count) VALUES(?1,?2,?3,?4,?5,?6,?7)");
    m_begin = std::make_unique<SqliteStatement>(db, "BEGIN");
    m_commit = std::make_unique<SqliteStatement>(db, "COMMIT");
    m_rollback = std::make_unique<SqliteStatement>(db, "ROLLBACK");
}

std::int64_t HistoryWriter::nameId(const std::string &name, Track &track)
{
    if (track.nameId == 0) {
        sqlite3_bind_text(m_insertName->get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        m_insertName->step();
        const std::int64_t id = sqlite3_column_int64(m_insertName->get(), 0);
        m_insertName->step();
        m_insertName->reset();
        // Only once the cycle is committed does the id belong to the track: see record().
        return id;
    }
    return track.nameId;
}

void HistoryWriter::insertSample(std::int64_t id, std::int64_t ms, const std::optional<double> &value,
                                 HistoryQuality quality)
{
    sqlite3_stmt *statement = m_insertSample->get();
    sqlite3_bind_int64(statement, 1, id);
    sqlite3_bind_int64(statement, 2, ms);
    if (value && !std::isnan(*value)) {
        sqlite3_bind_double(statement, 3, *value);
    } else {
        sqlite3_bind_null(statement, 3);
    }
    sqlite3_bind_int(statement, 4, static_cast<int>(quality));
    m_insertSample->run();
}

void HistoryWriter::writeMinute(const Track &track)
{
    sqlite3_stmt *statement = m_insertMinute->get();
    sqlite3_bind_int64(statement, 1, track.nameId);
    sqlite3_bind_int64(statement, 2, track.minute.minute * MS_PER_MINUTE);
    sqlite3_bind_double(statement, 3, track.minute.min);
    sqlite3_bind_double(statement, 4, track.minute.max);
    sqlite3_bind_double(statement, 5, track.minute.sum);
    sqlite3_bind_double(statement, 6, track.minute.last);
    sqlite3_bind_int64(statement, 7, static_cast<std::int64_t>(track.minute.count));
    m_insertMinute->run();
}

std::size_t HistoryWriter::record(const std::vector<HistoryOffer> &offers, std::int64_t nowMs)
{
    if (m_day < 0) {
        throw HistoryException("the history at " + m_folder.string() + " is not open");
    }
    // A clock set back keeps writing today's file: the files stay in the order they were written.
    const std::int64_t day = std::max(dayOf(nowMs), m_day);
    if (!m_database || day > m_day) {
        // A day file that could not be opened (a damaged one, a full disk) is tried again each
        // cycle: recording pauses, and goes on once it can.
        if (m_database) {
            flushMinutes();
        }
        const bool newDay = day > m_day;
        openDay(day);
        if (newDay) {
            carryOver(day * MS_PER_DAY);
        }
        applyRetention();
    }
    // The tracks change as the cycle goes; what they were comes back if it is not committed.
    // (A copy per offer in a list costs far less than keeping the changes apart in a map.)
    std::vector<std::pair<Track *, Track>> before;
    before.reserve(offers.size());
    std::size_t rows = 0;
    m_begin->run();
    try {
        for (const HistoryOffer &offer : offers) {
            Track &track = m_tracks[offer.name];
            before.emplace_back(&track, track);
            const std::optional<double> value =
                offer.quality == HistoryQuality::Good ? offer.value : std::optional<double>();
            if (!track.seen || track.quality != offer.quality || moved(track.value, value, track.deadband)) {
                track.nameId = nameId(offer.name, track);
                insertSample(track.nameId, offer.ms, value, offer.quality);
                track.seen = true;
                track.quality = offer.quality;
                track.value = value;
                ++rows;
            }
            if (value && !std::isnan(*value)) {
                const std::int64_t minute = minuteOf(offer.ms);
                if (track.minute.count > 0 && minute != track.minute.minute) {
                    track.nameId = nameId(offer.name, track);
                    writeMinute(track);
                    track.minute = {};
                }
                Minute &m = track.minute;
                if (m.count == 0) {
                    m.minute = minute;
                    m.min = m.max = *value;
                }
                m.min = std::min(m.min, *value);
                m.max = std::max(m.max, *value);
                m.sum += *value;
                m.last = *value;
                ++m.count;
            }
        }
        m_commit->run();
    } catch (const HistoryException &) {
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            *it->first = std::move(it->second);
        }
        rollBack();
        throw;
    }
    if (++m_cyclesSinceRetention >= CYCLES_BETWEEN_SIZE_CHECKS) {
        applyRetention();
    }
    return rows;
}

void HistoryWriter::flushMinutes()
{
    if (!m_database) {
        return;
    }
    m_begin->run();
    try {
        for (auto &[name, track] : m_tracks) {
            if (track.minute.count > 0) {
                track.nameId = nameId(name, track);
                writeMinute(track);
            }
        }
        m_commit->run();
    } catch (const HistoryException &) {
        rollBack();
        throw;
    }
    for (auto &entry : m_tracks) {
        entry.second.minute = {};
    }
}

void HistoryWriter::carryOver(std::int64_t dayStartMs)
{
    m_begin->run();
    try {
        for (auto &[name, track] : m_tracks) {
            if (track.seen) {
                track.nameId = nameId(name, track);
                insertSample(track.nameId, dayStartMs, track.value, track.quality);
            }
        }
        m_commit->run();
    } catch (const HistoryException &) {
        rollBack();
        throw;
    }
}

void HistoryWriter::rollBack()
{
    // SQLite ends some failed transactions itself (a full disk among them).
    if (sqlite3_get_autocommit(m_database->get()) == 0) {
        try {
            m_rollback->run();
        } catch (const HistoryException &) {
            // The failure being reported is the first one.
        }
    }
    // A name added in the rolled back transaction has no row: every id is looked up again.
    for (auto &entry : m_tracks) {
        entry.second.nameId = 0;
    }
}

void HistoryWriter::applyRetention()
{
    m_cyclesSinceRetention = 0;
    const std::vector<std::filesystem::path> files = listHistoryFiles(m_folder);
    std::vector<DayFile> days;
    for (const std::filesystem::path &file : files) {
        days.push_back({historyFileDay(file.filename().string()), sizeWithJournal(file)});
    }
    const std::size_t count = dayFilesToRemove(days, m_day, {m_limits.retentionDays, m_limits.maxBytes});
    for (std::size_t i = 0; i < count; ++i) {
        std::error_code error;
        std::filesystem::remove(files[i].string() + "-wal", error);
        std::filesystem::remove(files[i].string() + "-shm", error);
        std::filesystem::remove(files[i], error);
    }
}

} // namespace vxrecords
