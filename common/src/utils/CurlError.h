#pragma once

#include <curl/curl.h>

#include <string>

namespace common::utils {

// libcurl's text for a result code, or "code: <n>" when it has none.
std::string getCurlError(CURLcode code);

} // namespace common::utils
