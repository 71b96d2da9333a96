#include "common/utils/Curl.h"

#include "CurlError.h"
#include "CurlLibrary.h"

#include "common/Exceptions.h"

#include <curl/curl.h>

namespace common::utils {

static_assert(CF_CURL_GLOBAL_NOTHING == CURL_GLOBAL_NOTHING);
static_assert(CF_CURL_GLOBAL_SSL == CURL_GLOBAL_SSL);
static_assert(CF_CURL_GLOBAL_WIN32 == CURL_GLOBAL_WIN32);
static_assert(CF_CURL_GLOBAL_ALL == CURL_GLOBAL_ALL);
static_assert(CF_CURL_GLOBAL_DEFAULT == CURL_GLOBAL_DEFAULT);
static_assert(CF_CURL_GLOBAL_ACK_EINTR == CURL_GLOBAL_ACK_EINTR);

std::string getCurlError(CURLcode code)
{
    const char *text = CurlLibrary::errorText(code);
    if (text == nullptr || *text == '\0') {
        return "code: " + std::to_string(static_cast<int>(code));
    }
    return text;
}

// The library is loaded, and initialised with these flags, by the first transfer
// (CurlLibrary::use()), which also reports a failed initialisation.
Curl::Curl(CurlFlags flags)
{
    CurlLibrary::requestGlobalInit(flags);
}

Curl::~Curl()
{
    CurlLibrary::releaseGlobalInit();
}

} // namespace common::utils
