#include "CurlLibrary.h"

#include "LibraryFunction.h"

#include "common/Exceptions.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace common::utils {

namespace {

// libcurl's binary interface has kept this name since 7.16 (2006); the development package's
// plain libcurl.so link is not on a machine that only runs the program.
constexpr const char *LIBRARY_NAME = "libcurl.so.4";

// libcurl's own global state, mirrored: whether it is loaded and initialised, and by which
// guards' flags. Never destroyed, so a transfer still running on a detached thread while the
// process exits finds it in place.
struct CurlState {
    std::mutex mutex;
    CurlLibrary library;
    void *handle = nullptr;
    bool initialised = false;
    long flags = CURL_GLOBAL_DEFAULT;
    int guards = 0;
};

CurlState &state()
{
    static CurlState *const theState = new CurlState;
    return *theState;
}

template <typename Function>
void resolve(void *handle, const char *name, Function &function)
{
    function = libraryFunction<Function>(handle, name);
    if (function == nullptr) {
        COMMON_THROW(CurlException, "Unable to load curl library: ", LIBRARY_NAME, " lacks ", name);
    }
}

void load(CurlState &s)
{
    void *handle = dlopen(LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *why = dlerror();
        COMMON_THROW(CurlException, "Unable to load curl library: ", why != nullptr ? why : LIBRARY_NAME);
    }
    CurlLibrary library;
    try {
        resolve(handle, "curl_global_init", library.globalInit);
        resolve(handle, "curl_global_cleanup", library.globalCleanup);
        resolve(handle, "curl_easy_init", library.easyInit);
        resolve(handle, "curl_easy_setopt", library.easySetopt);
        resolve(handle, "curl_easy_perform", library.easyPerform);
        resolve(handle, "curl_easy_cleanup", library.easyCleanup);
        resolve(handle, "curl_easy_strerror", library.easyStrerror);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    s.library = library;
    s.handle = handle;
}

} // namespace

const CurlLibrary &CurlLibrary::use()
{
    CurlState &s = state();
    const std::lock_guard lock(s.mutex);
    if (s.handle == nullptr) {
        load(s);
    }
    if (!s.initialised) {
        const CURLcode result = s.library.globalInit(s.flags);
        if (result != CURLE_OK) {
            const char *text = s.library.easyStrerror(result);
            COMMON_THROW(CurlException, "Unable to initialize curl library, returned error: ",
                         text != nullptr && *text != '\0' ? std::string(text)
                                                          : "code: " + std::to_string(static_cast<int>(result)));
        }
        s.initialised = true;
    }
    return s.library;
}

void CurlLibrary::requestGlobalInit(long flags)
{
    CurlState &s = state();
    const std::lock_guard lock(s.mutex);
    s.flags = flags;
    ++s.guards;
}

void CurlLibrary::releaseGlobalInit()
{
    CurlState &s = state();
    const std::lock_guard lock(s.mutex);
    if (s.guards > 0 && --s.guards == 0 && s.initialised) {
        s.library.globalCleanup();
        s.initialised = false;
    }
}

const char *CurlLibrary::errorText(CURLcode code)
{
    CurlState &s = state();
    const std::lock_guard lock(s.mutex);
    return s.handle != nullptr ? s.library.easyStrerror(code) : nullptr;
}

} // namespace common::utils
