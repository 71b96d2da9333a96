#pragma once

#include "vxrecords/JournalChain.h"

#include <cstdint>
#include <filesystem>

namespace vxrecords {

struct JournalFileEnd {
    // Bytes in the file, and bytes after its last newline (a torn record when not 0).
    std::uint64_t size = 0;
    std::uint64_t tornBytes = 0;
    // The line the torn bytes stand on.
    std::uint64_t lines = 0;
};

// Feeds every line of one day file to `chain`. A line longer than a record can be is passed
// to it cut short (it fails as a record), so no line is ever held whole. Throws
// JournalException when the file cannot be read.
// Opens a day file with `flags` (O_CREAT makes it 0660), refusing anything but a plain file
// and never blocking in open(). Throws JournalException.
int openRegularFile(const std::filesystem::path &file, int flags);

JournalFileEnd readJournalFile(const std::filesystem::path &file, JournalChain &chain);

} // namespace vxrecords
