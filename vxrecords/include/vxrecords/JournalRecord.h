#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vxrecords {

struct JournalField {
    std::string name;
    std::string value;

    bool operator==(const JournalField &) const = default;
};

// One line of the journal: a compact JSON body, a tab, and the SHA-256 of the body in hex.
// The body names the hash of the record before it, so a record changed, removed, moved or
// added breaks the link that follows it.
struct JournalRecord {
    std::uint64_t seq = 0;
    std::int64_t timeMs = 0;
    std::string kind;
    std::string operatorName;
    std::vector<JournalField> fields;
    // Empty only for the first record the journal ever held.
    std::string previousHash;
};

// A line longer than this is not a record (it is read past, never held whole).
inline constexpr std::size_t JOURNAL_MAX_LINE = 64 * 1024;
// A field value longer than this is cut and marked, so one huge value cannot make a record
// too long to read back.
inline constexpr std::size_t JOURNAL_MAX_VALUE = 4096;

// Lower-case hex SHA-256.
std::string journalSha256Hex(std::string_view bytes);

// "2026-12-14T13:50:12.345Z" (UTC).
std::string formatJournalTime(std::int64_t timeMs);

// "2026-12-14" (its midnight UTC), or a time with its offset: "2026-12-14T13:50Z",
// "2026-12-14T13:50:12.345Z", "2026-12-14 14:50+01:00" (RFC 3339, seconds optional), as
// milliseconds since 1970. A time without an offset is refused rather than guessed.
std::optional<std::int64_t> parseJournalTime(std::string_view text);

// The record's body, keys in a fixed order; values over JOURNAL_MAX_VALUE are cut.
std::string journalRecordBody(const JournalRecord &record);

// The whole line, newline included; `hash` receives the hash it ends with.
std::string journalRecordLine(const JournalRecord &record, std::string &hash);

struct ParsedJournalLine {
    JournalRecord record;
    std::string hash;
};

// A line (without its newline) read back: the record when it is whole and its hash matches
// its body, otherwise why it is not.
std::variant<ParsedJournalLine, std::string> parseJournalLine(std::string_view line);

// The value of the first field called `name`, or an empty text.
std::string journalFieldValue(const JournalRecord &record, std::string_view name);

} // namespace vxrecords
