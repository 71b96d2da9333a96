#pragma once

#include <curl/curl.h>

namespace common::utils {

// libcurl, loaded when the first transfer needs it rather than with the program: the library
// and the TLS, directory and authentication libraries it brings cost a program that shows its
// first page without downloading anything about as much start-up time as the rest of the
// program together. Only the functions the downloader calls are looked up.
//
// The global initialisation a Curl guard asks for is done at that first use too, once, under a
// lock, so downloads starting on several threads at once still find it done exactly once.
class CurlLibrary {
public:
    // The loaded, globally initialised library. Throws CurlException when it cannot be loaded,
    // lacks a function, or its global initialisation fails.
    static const CurlLibrary &use();

    // A Curl guard's flags, and its end: the last guard to go releases the global
    // initialisation, when the library was ever used.
    static void requestGlobalInit(long flags);
    static void releaseGlobalInit();

    // The library's text for a code; null while the library is not loaded.
    static const char *errorText(CURLcode code);

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
};

} // namespace common::utils
