#pragma once

#include "common/Exceptions.h"

#include <dlfcn.h>

namespace common::utils {

// Opens a library with dlopen at its first use and looks its functions up by name. A library
// that cannot be opened, or lacks a function, throws Exception with "Unable to load <label>
// library: " and the reason; the library is closed again unless keep() was called.
template <typename Exception>
class LibraryLoader {
public:
    LibraryLoader(const char *fileName, const char *label)
        : m_fileName(fileName), m_label(label), m_handle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle == nullptr) {
            const char *why = dlerror();
            COMMON_THROW(Exception, "Unable to load ", m_label, " library: ", why != nullptr ? why : m_fileName);
        }
    }

    ~LibraryLoader()
    {
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }

    LibraryLoader(const LibraryLoader &) = delete;
    LibraryLoader &operator=(const LibraryLoader &) = delete;

    template <typename Function>
    void resolve(const char *name, Function &function)
    {
        function = reinterpret_cast<Function>(dlsym(m_handle, name));
        if (function == nullptr) {
            COMMON_THROW(Exception, "Unable to load ", m_label, " library: ", m_fileName, " lacks ", name);
        }
    }

    // The library stays open for the rest of the process; returns its handle.
    void *keep()
    {
        void *handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    const char *m_fileName;
    const char *m_label;
    void *m_handle;
};

} // namespace common::utils
