#include "MinizipLibrary.h"

#include "LibraryFunction.h"

#include "common/Exceptions.h"

#include <dlfcn.h>

namespace common::utils {

namespace {

// The name Debian's libminizip1 gives the library; the development package's plain
// libminizip.so link is not on a machine that only runs the program.
constexpr const char *LIBRARY_NAME = "libminizip.so.1";

template <typename Function>
void resolve(void *handle, const char *name, Function &function)
{
    function = libraryFunction<Function>(handle, name);
    if (function == nullptr) {
        COMMON_THROW(ZipUnpackerException, "Unable to load minizip library: ", LIBRARY_NAME, " lacks ", name);
    }
}

MinizipLibrary load()
{
    void *handle = dlopen(LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *why = dlerror();
        COMMON_THROW(ZipUnpackerException, "Unable to load minizip library: ", why != nullptr ? why : LIBRARY_NAME);
    }
    MinizipLibrary library;
    try {
        resolve(handle, "unzOpen64", library.open);
        resolve(handle, "unzClose", library.close);
        resolve(handle, "unzGoToFirstFile", library.goToFirstFile);
        resolve(handle, "unzGoToNextFile", library.goToNextFile);
        resolve(handle, "unzGetCurrentFileInfo64", library.currentFileInfo);
        resolve(handle, "unzOpenCurrentFilePassword", library.openCurrentFile);
        resolve(handle, "unzReadCurrentFile", library.readCurrentFile);
        resolve(handle, "unzCloseCurrentFile", library.closeCurrentFile);
    } catch (...) {
        dlclose(handle);
        throw;
    }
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
