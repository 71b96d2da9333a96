#include "MinizipLibrary.h"

#include "LibraryLoader.h"

#include "common/Exceptions.h"

namespace common::utils {

namespace {

// The name Debian's libminizip1 gives the library; the development package's plain
// libminizip.so link is not on a machine that only runs the program.
constexpr const char *LIBRARY_NAME = "libminizip.so.1";

MinizipLibrary load()
{
    LibraryLoader<ZipUnpackerException> loader(LIBRARY_NAME, "minizip");
    MinizipLibrary library;
    loader.resolve("unzOpen64", library.open);
    loader.resolve("unzClose", library.close);
    loader.resolve("unzGoToFirstFile", library.goToFirstFile);
    loader.resolve("unzGoToNextFile", library.goToNextFile);
    loader.resolve("unzGetCurrentFileInfo64", library.currentFileInfo);
    loader.resolve("unzOpenCurrentFilePassword", library.openCurrentFile);
    loader.resolve("unzReadCurrentFile", library.readCurrentFile);
    loader.resolve("unzCloseCurrentFile", library.closeCurrentFile);
    // Open for the rest of the process: the functions above point into it.
    loader.keep();
    return library;
}

} // namespace

const MinizipLibrary &MinizipLibrary::use()
{
    // Initialised once, by the first thread to get here; an initialisation that throws is
    // tried again by the next call.
    static const MinizipLibrary library = load();
    return library;
}

} // namespace common::utils
