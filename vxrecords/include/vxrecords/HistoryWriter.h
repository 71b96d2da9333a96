#pragma once

#include "vxrecords/HistoryTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vxrecords {

class SqliteDatabase;
class SqliteStatement;

// Records the changes of variables into one SQLite file a day (WAL mode). A value is recorded
// when it moved by more than its variable's deadband since the last recorded one, and every
// change of quality is. Every Good value offered counts in its minute's roll-up (min, max,
// mean, last, count), written when the minute is over. Each day file starts with the state
// every variable had at midnight, so a day reads on its own. One thread uses a writer; it
// waits on the disk, so that thread is never the GUI thread.
class HistoryWriter {
public:
    HistoryWriter(std::filesystem::path folder, HistoryLimits limits);
    ~HistoryWriter();

    HistoryWriter(const HistoryWriter &) = delete;
    HistoryWriter &operator=(const HistoryWriter &) = delete;

    // Makes the folder (owner and group only) and opens today's file. Throws HistoryException.
    void open(std::int64_t nowMs);
    // A variable's deadband (0 by default: every change is recorded).
    void setDeadband(const std::string &name, double deadband);

    // One cycle's offers in one transaction; returns the rows recorded. On a failure (a full
    // disk) nothing of the cycle stays, the writer is as it was before, and HistoryException
    // says why: the next cycle offers again.
    std::size_t record(const std::vector<HistoryOffer> &offers, std::int64_t nowMs);

    // Writes the roll-ups of the minutes still open (a stop between cycles).
    void flushMinutes();

private:
    struct Minute {
        std::int64_t minute = -1;
        double min = 0;
        double max = 0;
        double sum = 0;
        double last = 0;
        std::uint64_t count = 0;
    };
    struct Track {
        std::int64_t nameId = 0;
        bool seen = false;
        std::optional<double> value;
        HistoryQuality quality = HistoryQuality::Unknown;
        double deadband = 0;
        Minute minute;
    };

    void openDay(std::int64_t day);
    void closeDay();
    void prepare();
    std::int64_t nameId(const std::string &name, Track &track);
    void insertSample(std::int64_t nameId, std::int64_t ms, const std::optional<double> &value, HistoryQuality quality);
    void writeMinute(const Track &track);
    void carryOver(std::int64_t dayStartMs);
    void applyRetention();
    void rollBack();

    const std::filesystem::path m_folder;
    const HistoryLimits m_limits;
    std::unique_ptr<SqliteDatabase> m_database;
    std::unique_ptr<SqliteStatement> m_insertName;
    std::unique_ptr<SqliteStatement> m_insertSample;
    std::unique_ptr<SqliteStatement> m_insertMinute;
    std::unique_ptr<SqliteStatement> m_begin;
    std::unique_ptr<SqliteStatement> m_commit;
    std::unique_ptr<SqliteStatement> m_rollback;
    std::int64_t m_day = -1;
    std::unordered_map<std::string, Track> m_tracks;
    std::uint64_t m_cyclesSinceRetention = 0;
};

} // namespace vxrecords
