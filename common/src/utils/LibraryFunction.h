#pragma once

#include <dlfcn.h>

namespace common::utils {

// A function of a library opened with dlopen, by name; null when the library lacks it.
template <typename Function>
Function libraryFunction(void *library, const char *name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

} // namespace common::utils
