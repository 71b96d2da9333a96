#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

namespace vxrecords {

enum class JournalExportFormat { Csv, Json };

struct JournalExportRange {
    std::optional<std::int64_t> fromMs; // inclusive
    std::optional<std::int64_t> toMs;   // inclusive
};

// Writes the journal's whole records in the range, oldest first, and returns how many. A line
// that is not a whole record is left out (verifyJournal says where it is). CSV has one row a
// record, its fields as "name=value" joined by "; "; a cell a spreadsheet would take for a
// formula is written as text. JSON is an array with one record object a line. Throws
// JournalException when the journal cannot be read.
std::uint64_t exportJournal(const std::filesystem::path &folder, const JournalExportRange &range,
                            JournalExportFormat format, std::ostream &out);

} // namespace vxrecords
