#include "common/utils/Curl.h"

#include "CurlError.h"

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
    const char *text = curl_easy_strerror(code);
    if (text == nullptr || *text == '\0') {
        return "code: " + std::to_string(static_cast<int>(code));
    }
    return text;
}

Curl::Curl(CurlFlags flags)
{
    const CURLcode result = curl_global_init(flags);
    if (result != CURLE_OK) {
        COMMON_THROW(CurlException, "Unable to initialize curl library, returned error: ", getCurlError(result));
    }
}

Curl::~Curl()
{
    curl_global_cleanup();
}

} // namespace common::utils
