#pragma once

#include "vxrecords/JournalRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxrecords {

// The kinds of record the journal writes about itself.
inline constexpr std::string_view JOURNAL_KIND_TORN_TAIL = "journal-torn-tail";
inline constexpr std::string_view JOURNAL_KIND_RESUMED = "journal-resumed";

// A place in the journal: the file's name, the line (from 1) and the record's number where
// the line still shows one (0 where not).
struct JournalProblem {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t seq = 0;
    std::string what;

    bool operator==(const JournalProblem &) const = default;
};

// Follows the links of the journal's lines in order, file by file. The first record it sees
// is taken as the start, since older files may have gone by retention.
//
// A torn record (a crash in the middle of a write) is no break when the record after it says
// so: the writer, at its next start, ends the torn bytes with a newline and writes a
// JOURNAL_KIND_TORN_TAIL record naming their line and digest, linked to the last whole record.
class JournalChain {
public:
    // Called with each whole record as it is read (before its link is judged).
    void onRecord(std::function<void(const ParsedJournalLine &)> callback) { m_onRecord = std::move(callback); }

    void beginFile(std::string name);
    // One line without its newline; `complete` is false for bytes after the file's last newline.
    void addLine(std::string_view text, bool complete);
    void endFile();

    // Every broken link and bad line, in journal order.
    const std::vector<JournalProblem> &problems() const { return m_problems; }
    // Torn records the writer acknowledged.
    const std::vector<JournalProblem> &notes() const { return m_notes; }
    // Breaks that a JOURNAL_KIND_RESUMED record already reported (file and line).
    bool acknowledged(const JournalProblem &problem) const;

    std::uint64_t records() const { return m_records; }
    // The last whole record: where the chain goes on.
    const std::optional<ParsedJournalLine> &last() const { return m_last; }
    std::uint64_t lastSeq() const { return m_last ? m_last->record.seq : 0; }
    // The digest of the last torn record seen, as its acknowledgement must name it.
    const std::string &tornDigest() const { return m_tornDigest; }

private:
    struct BadLine {
        JournalProblem problem;
        std::string digest;
        std::uint64_t bytes = 0;
    };

    void settlePending();

    std::string m_file;
    std::uint64_t m_line = 0;
    std::optional<BadLine> m_pending;
    std::optional<ParsedJournalLine> m_last;
    std::uint64_t m_records = 0;
    std::vector<JournalProblem> m_problems;
    std::vector<JournalProblem> m_notes;
    std::vector<JournalProblem> m_resumedAt;
    std::string m_tornDigest;
    std::function<void(const ParsedJournalLine &)> m_onRecord;
};

} // namespace vxrecords
