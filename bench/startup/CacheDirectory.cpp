/*
 * Maps each .qmlc or .jsc file below the root to its last write time, walking the tree
 * recursively.
 */
#include "startup/CacheDirectory.h"

#include <system_error>

namespace startupbench {

CacheDirectory::Files CacheDirectory::compiledUnits() const
{
    Files files;
    std::error_code error;
    // A failing open or step of the iterator, an absent root among them, ends the walk with what
    // was gathered so far.
    for (auto entry = std::filesystem::recursive_directory_iterator(m_root, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::filesystem::path &path = entry->path();
        if (entry->is_regular_file(error) && (path.extension() == ".qmlc" || path.extension() == ".jsc")) {
            files[path.string()] = entry->last_write_time(error);
        }
    }
    return files;
}

} // namespace startupbench
