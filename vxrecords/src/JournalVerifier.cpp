#include "vxrecords/JournalVerifier.h"

#include "JournalFileReader.h"

#include "vxrecords/JournalException.h"
#include "vxrecords/JournalFiles.h"

#include <system_error>

namespace vxrecords {

JournalVerification verifyJournal(const std::filesystem::path &folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw JournalException("no journal folder at " + folder.string());
    }
    JournalChain chain;
    JournalVerification verification;
    for (const std::filesystem::path &file : listJournalFiles(folder)) {
        readJournalFile(file, chain);
        ++verification.files;
    }
    verification.records = chain.records();
    verification.problems = chain.problems();
    verification.notes = chain.notes();
    return verification;
}

} // namespace vxrecords
