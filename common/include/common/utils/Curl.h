#pragma once

namespace common::utils {

// libcurl's global initialisation flags, under names that need no libcurl header.
using CurlFlags = long;

constexpr CurlFlags CF_CURL_GLOBAL_NOTHING = 0;
constexpr CurlFlags CF_CURL_GLOBAL_SSL = 1;
constexpr CurlFlags CF_CURL_GLOBAL_WIN32 = 2;
constexpr CurlFlags CF_CURL_GLOBAL_ALL = 3;
constexpr CurlFlags CF_CURL_GLOBAL_DEFAULT = 3;
constexpr CurlFlags CF_CURL_GLOBAL_ACK_EINTR = 4;

// Keeps libcurl globally initialised while it lives. Create one on the main thread before any
// download starts. libcurl itself is loaded, and initialised with these flags, only when the
// first download needs it: a program that downloads nothing never pays for it. That first
// download throws CurlException when the library cannot be loaded or initialised.
class Curl {
public:
    explicit Curl(CurlFlags flags);
    ~Curl();

    Curl(const Curl &) = delete;
    Curl &operator=(const Curl &) = delete;
};

} // namespace common::utils
