/*
 * Takes the process's log through a callback for a soak run. Each Warning-or-worse line is
 * counted, a write dropped at the write limit is traced to its variable and reported to the
 * ledger, and lines are grouped by a prefix that ignores digits. The first line of up to
 * KEPT_KINDS groups is kept. Counts change only under the mutex, and summary() copies them under
 * it.
 */
#include "SoakLog.h"

#include "SoakNames.h"
#include "WriteLedger.h"

#include "common/Log.h"

#include <algorithm>

namespace vezedsoak {

namespace {

// As the connection writes them.
constexpr std::string_view EXPIRY_HEAD = "write to ";
constexpr std::string_view EXPIRY_TAIL = " dropped: not sent within the write limit";
constexpr std::string_view REFUSAL = "the server refused the write to ";
constexpr std::size_t KIND_LENGTH = 48;

// The start of the record's text, after the time, the thread and the level, with every digit
// made '#': lines of one kind that differ in names' numbers, ports or sizes share it.
std::string kindOf(const std::string &line)
{
    const std::size_t header = line.find(") ");
    // A line without ") " is used whole; std::min keeps substr inside the line when the header
    // sits at its very end.
    std::string kind = header == std::string::npos ? line : line.substr(std::min(line.size(), header + 5));
    kind.resize(std::min(kind.size(), KIND_LENGTH));
    for (char &c : kind) {
        // "port 40123 closed" and "port 40877 closed" both become "port ##### closed", so they
        // count as one kind.
        c = (c >= '0' && c <= '9') ? '#' : c;
    }
    return kind;
}

} // namespace

SoakLog::SoakLog(WriteLedger &ledger) : m_ledger(ledger)
{
    // Error and Critical come through as level > Warning and count as errors, Warning as a
    // warning; no sink prints anything.
    common::Log::setThreshold(common::LogLevel::Warning);
    common::Log::setSink(common::LogSink::None);
    common::Log::setCallback(
        [this](common::LogLevel level, const std::string &line) { take(level > common::LogLevel::Warning, line); });
}

SoakLog::~SoakLog()
{
    common::Log::setCallback({});
}

void SoakLog::take(bool error, const std::string &line)
{
    const std::size_t tail = line.find(EXPIRY_TAIL);
    if (tail != std::string::npos) {
        // The name lies between the last "write to " before the tail and the tail itself; a name
        // that is not a soak variable is ignored.
        const std::size_t head = line.rfind(EXPIRY_HEAD, tail);
        if (head != std::string::npos) {
            const std::size_t from = head + EXPIRY_HEAD.size();
            if (const auto index = soakVariableIndex(std::string_view(line).substr(from, tail - from))) {
                m_ledger.expiryWarned(*index);
            }
        }
    }
    std::lock_guard lock(m_mutex);
    ++(error ? m_summary.errors : m_summary.warnings);
    m_summary.expiries += tail != std::string::npos ? 1 : 0;
    m_summary.refusals += line.find(REFUSAL) != std::string::npos ? 1 : 0;
    const std::string kind = kindOf(line);
    for (std::size_t i = 0; i < m_kindKeys.size(); ++i) {
        if (m_kindKeys[i] == kind) {
            ++m_summary.kinds[i].second;
            return;
        }
    }
    // Once KEPT_KINDS kinds are listed, a new kind adds only to the warning or error count.
    if (m_kindKeys.size() < KEPT_KINDS) {
        m_kindKeys.push_back(kind);
        m_summary.kinds.emplace_back(line, 1);
    }
}

SoakLog::Summary SoakLog::summary()
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can read it while more lines arrive.
    return m_summary;
}

} // namespace vezedsoak
