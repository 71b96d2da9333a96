#pragma once

#include <curl/curl.h>

#include <cstddef>

namespace common::utils {

// libcurl's callbacks, in the shapes it calls; `user` is the FileDownloader.
class FileDownloaderCallbackHandler {
public:
    static std::size_t callData(char *data, std::size_t size, std::size_t count, void *user) noexcept;
    static int callProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t uploadTotal,
                            curl_off_t uploadNow) noexcept;
};

} // namespace common::utils
