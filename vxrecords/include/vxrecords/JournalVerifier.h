#pragma once

#include "vxrecords/JournalChain.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vxrecords {

struct JournalVerification {
    std::uint64_t files = 0;
    std::uint64_t records = 0;
    // Every broken link and bad line, first one first; empty when every link holds.
    std::vector<JournalProblem> problems;
    // Torn records of a crash that the next start acknowledged.
    std::vector<JournalProblem> notes;

    bool intact() const { return problems.empty(); }
};

// Follows every link of the journal in `folder`, oldest file first. Throws JournalException
// when the folder or a file cannot be read.
JournalVerification verifyJournal(const std::filesystem::path &folder);

} // namespace vxrecords
