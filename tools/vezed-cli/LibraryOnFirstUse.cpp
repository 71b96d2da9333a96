/*
 * Loads a shared library with dlopen on the first function lookup, keeps the handle, and resolves
 * names with dlsym, raising runtime_error on either failure.
 */
#include "LibraryOnFirstUse.h"

#include <dlfcn.h>

#include <stdexcept>

namespace vezedcli {

LibraryOnFirstUse::LibraryOnFirstUse(const char *fileName) : m_fileName(fileName) {}

void *LibraryOnFirstUse::function(const char *name)
{
    // The lock covers both the open and the lookup, so two first calls cannot both dlopen.
    const std::lock_guard lock(m_mutex);
    if (m_handle == nullptr) {
        // Kept to the program's end: its functions are called from anywhere, at any time.
        m_handle = ::dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            const char *reason = ::dlerror();
            throw std::runtime_error(std::string("cannot load ") + m_fileName + ": " +
                                     (reason != nullptr ? reason : "unknown reason"));
        }
    }
    void *found = ::dlsym(m_handle, name);
    if (found == nullptr) {
        throw std::runtime_error(std::string(m_fileName) + " lacks " + name);
    }
    return found;
}

} // namespace vezedcli
