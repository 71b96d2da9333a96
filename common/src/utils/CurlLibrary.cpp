#include "CurlLibrary.h"

#include "LibraryLoader.h"

#include "common/Exceptions.h"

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

void load(CurlState &s)
{
    LibraryLoader<CurlException> loader(LIBRARY_NAME, "curl");
    CurlLibrary library;
    loader.resolve("curl_global_init", library.globalInit);
    loader.resolve("curl_global_cleanup", library.globalCleanup);
    loader.resolve("curl_easy_init", library.easyInit);
    loader.resolve("curl_easy_setopt", library.easySetopt);
    loader.resolve("curl_easy_perform", library.easyPerform);
    loader.resolve("curl_easy_cleanup", library.easyCleanup);
    loader.resolve("curl_easy_strerror", library.easyStrerror);
    loader.resolve("curl_easy_getinfo", library.easyGetinfo);
    s.library = library;
    s.handle = loader.keep();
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
