#pragma once

#include <minizip/unzip.h>

namespace common::utils {

// minizip, loaded when the first archive is opened rather than with the program: only a
// project's installation unpacks anything, yet linked in, every start would load and bind it.
// Only the functions the unpacker calls are looked up.
class MinizipLibrary {
public:
    // The loaded library, the same for the rest of the process. Throws ZipUnpackerException when
    // it cannot be loaded or lacks a function; the next call tries again.
    static const MinizipLibrary &use();

    decltype(&unzOpen64) open = nullptr;
    decltype(&unzClose) close = nullptr;
    decltype(&unzGoToFirstFile) goToFirstFile = nullptr;
    decltype(&unzGoToNextFile) goToNextFile = nullptr;
    decltype(&unzGetCurrentFileInfo64) currentFileInfo = nullptr;
    decltype(&unzOpenCurrentFilePassword) openCurrentFile = nullptr;
    decltype(&unzReadCurrentFile) readCurrentFile = nullptr;
    decltype(&unzCloseCurrentFile) closeCurrentFile = nullptr;
};

} // namespace common::utils
