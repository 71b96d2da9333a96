#pragma once

#include "vxrecords/JournalChain.h"
#include "vxrecords/JournalRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxrecords {

struct JournalLimits {
    // Whole day files older than this many days go; 0 keeps every day.
    int retentionDays = 365;
    // While the files together are larger, the oldest whole file goes (never today's).
    std::uint64_t maxBytes = 512ull * 1024 * 1024;
};

// What open() found where the journal ends; each is reported once, by the start that finds it.
struct JournalOpening {
    // A record cut short by a crash; the chain goes on from the last whole record.
    std::optional<JournalProblem> tornTail;
    // The first break in the newest file not reported before (a file edited by hand): the
    // chain goes on from the last whole record, and a record says where it was resumed.
    std::optional<JournalProblem> broken;
};

// Appends records to the journal in one folder, one file a day. Every record is on the disk
// (fdatasync) when append() returns, so a caller that waits for it can let the action it
// reports take effect knowing the record is kept. One thread uses a writer; it blocks on the
// disk, so that thread is never the GUI thread.
class JournalWriter {
public:
    JournalWriter(std::filesystem::path folder, JournalLimits limits);
    ~JournalWriter();

    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Makes the folder (owner and group only), finds where the chain ends, ends a torn record
    // and says so in the journal. Throws JournalException when the journal cannot be used.
    JournalOpening open(std::int64_t nowMs);

    // Writes one record and flushes it; returns its number. On a failure nothing of it stays
    // in the file where the file can be cut back, and JournalException says why.
    std::uint64_t append(std::string_view kind, std::string_view operatorName, std::vector<JournalField> fields,
                         std::int64_t nowMs);

    const std::string &lastHash() const { return m_lastHash; }
    std::uint64_t lastSeq() const { return m_lastSeq; }

private:
    void openDayFile(std::int64_t day);
    void closeFile();
    void applyRetention();
    void syncFolder();
    std::uint64_t writeRecord(JournalRecord record);

    const std::filesystem::path m_folder;
    const JournalLimits m_limits;
    int m_fd = -1;
    std::int64_t m_day = -1;
    std::string m_lastHash;
    std::uint64_t m_lastSeq = 0;
    // The journal's size as the last look at the folder found it, plus what was written since.
    std::uint64_t m_totalBytes = 0;
    bool m_onlyTodayLeft = false;
};

} // namespace vxrecords
