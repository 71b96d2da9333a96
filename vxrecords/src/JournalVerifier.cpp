/*
 * Reads every journal file in the folder, in the order listJournalFiles gives, into one shared
 * chain, then reports the record count, the problems and the notes. Entries named like journal
 * files that are not plain files are listed before the chain's own problems.
 */
#include "vxrecords/JournalVerifier.h"

#include "JournalFileReader.h"

#include "vxrecords/JournalException.h"
#include "vxrecords/JournalFiles.h"

#include <system_error>

namespace vxrecords {

JournalVerification verifyJournal(const std::filesystem::path &folder)
{
    std::error_code error;
    // With the error_code overload a failed lookup counts as no folder, so this throws
    // JournalException rather than filesystem_error.
    if (!std::filesystem::is_directory(folder, error)) {
        throw JournalException("no journal folder at " + folder.string());
    }
    JournalChain chain;
    JournalVerification verification;
    for (const std::filesystem::path &file : listJournalFiles(folder)) {
        // The same chain is passed to every file, so what it gathers runs across file boundaries.
        readJournalFile(file, chain);
        ++verification.files;
    }
    verification.records = chain.records();
    for (const std::filesystem::path &entry : listIrregularJournalEntries(folder)) {
        verification.problems.push_back(
            {entry.filename().string(), 0, 0, "named like a journal file but no plain file"});
    }
    verification.problems.insert(verification.problems.end(), chain.problems().begin(), chain.problems().end());
    verification.notes = chain.notes();
    return verification;
}

} // namespace vxrecords
