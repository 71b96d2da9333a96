/*
 * Checks journal lines fed one at a time, one file at a time between beginFile and endFile. Each
 * line is parsed, and a parsed record is checked against the last good record for its previous
 * hash and its sequence number. A bad line is held pending until the next line shows whether a
 * torn-tail record acknowledges it: acknowledged lines become notes, and the others become
 * problems. Resumed records store the file and line they name, which acknowledged() matches
 * against a problem. The onRecord callback sees every parsed record before these checks.
 */
#include "vxrecords/JournalChain.h"

#include <algorithm>

namespace vxrecords {

// m_last and the record count are not reset, so the chain check runs on from the last good record
// of the file begun before.
void JournalChain::beginFile(std::string name)
{
    m_file = std::move(name);
    m_line = 0;
}

void JournalChain::addLine(std::string_view text, bool complete)
{
    // Lines count from 1, and bad and torn lines count too.
    ++m_line;
    std::variant<ParsedJournalLine, std::string> parsed =
        complete ? parseJournalLine(text) : std::variant<ParsedJournalLine, std::string>(std::string("torn record"));
    if (auto *why = std::get_if<std::string>(&parsed)) {
        // A bad line that follows another bad line settles the earlier one as a problem, since
        // only the line right after a bad one can acknowledge it.
        settlePending();
        // Seq 0 marks a line with no readable record, and the digest is taken over the raw text as
        // read.
        m_pending = BadLine{{m_file, m_line, 0, std::move(*why)}, journalSha256Hex(text), text.size()};
        if (!complete) {
            // Only a torn line leaves its digest in m_tornDigest.
            m_tornDigest = m_pending->digest;
        }
        return;
    }
    ParsedJournalLine &line = std::get<ParsedJournalLine>(parsed);
    if (m_onRecord) {
        m_onRecord(line);
    }
    const JournalRecord &record = line.record;
    // A torn-tail record acknowledges the pending line only if it names this file, that line
    // number and the same SHA-256. The line then goes to the notes instead of the problems.
    if (m_pending && record.kind == JOURNAL_KIND_TORN_TAIL && journalFieldValue(record, "file") == m_file &&
        journalFieldValue(record, "line") == std::to_string(m_pending->problem.line) &&
        journalFieldValue(record, "sha256") == m_pending->digest) {
        m_notes.push_back(m_pending->problem);
        m_pending.reset();
    }
    settlePending();
    if (m_last) {
        // A broken hash link is reported instead of a seq gap, so the seq is checked only when the
        // link holds.
        if (record.previousHash != m_last->hash) {
            m_problems.push_back({m_file, m_line, record.seq,
                                  "does not follow the record before it (a record was changed, removed, "
                                  "moved or added before it)"});
        } else if (record.seq != m_last->record.seq + 1) {
            m_problems.push_back({m_file, m_line, record.seq, "its number does not follow the record before it"});
        }
    }
    if (record.kind == JOURNAL_KIND_RESUMED) {
        std::uint64_t at = 0;
        const std::string lineText = journalFieldValue(record, "line");
        for (const char c : lineText) {
            // Any non-digit resets the number, so "12a" gives 0 and "1x2" gives 2.
            at = c >= '0' && c <= '9' ? at * 10 + static_cast<std::uint64_t>(c - '0') : 0;
        }
        // Kept as a problem with only file and line set, for acknowledged() to compare.
        m_resumedAt.push_back({journalFieldValue(record, "file"), at, 0, {}});
    }
    ++m_records;
    // Only parsed lines become m_last, so bad lines are skipped and the next good record is
    // checked against the good one before them.
    m_last = std::move(line);
}

void JournalChain::endFile()
{
    settlePending();
}

void JournalChain::settlePending()
{
    if (m_pending) {
        m_problems.push_back(std::move(m_pending->problem));
        m_pending.reset();
    }
}

// True when any resumed record named this problem's file and line.
bool JournalChain::acknowledged(const JournalProblem &problem) const
{
    return std::any_of(m_resumedAt.begin(), m_resumedAt.end(), [&problem](const JournalProblem &at) {
        return at.file == problem.file && at.line == problem.line;
    });
}

} // namespace vxrecords
