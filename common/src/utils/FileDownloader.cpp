/*
 * Fetches an http or https address through libcurl and hands the body to a caller's data callback,
 * block by block. download() builds a fresh easy handle for each call, applies the limits set by
 * setLimits(), and registers `this` as the user pointer of the static trampolines in
 * FileDownloaderCallbackHandler; these forward to onData() and onProgress(), which enforce the
 * body limit and turn any exception into a refusal. Setup failures throw FileDownloadException,
 * while transfer failures throw FileTransferException carrying libcurl's reason and any HTTP
 * status. fetchSmallDocument() wraps all this, collecting the body into a string with every time
 * limit derived from one millisecond figure.
 */
#include "common/utils/FileDownloader.h"

#include "CurlError.h"
#include "CurlLibrary.h"
#include "FileDownloaderCallbackHandler.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/helpers/ProgressDetector.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>

namespace common::utils {

// The trampolines must keep libcurl's shapes, since they travel through its varargs setter.
static_assert(std::is_convertible_v<decltype(&FileDownloaderCallbackHandler::callData), curl_write_callback>);
static_assert(std::is_convertible_v<decltype(&FileDownloaderCallbackHandler::callProgress), curl_xferinfo_callback>);

namespace {

// Given back to libcurl by the write callback, this differs from the size of the block it handed
// over, which libcurl treats as a write failure that ends the transfer.
constexpr std::uint64_t REFUSED_BLOCK = std::numeric_limits<std::uint64_t>::max();

// A server that sends a byte now and then never looks stalled to the progress check; below this
// rate for as long as the time-out it is given up.
constexpr std::uint32_t SMALL_DOCUMENT_LOW_SPEED_BYTES_PER_SECOND = 64;
// A whole small-document download, connecting included, may take this many time-outs.
constexpr std::uint64_t SMALL_DOCUMENT_TOTAL_TIMEOUTS = 4;
// A floor on the total, so a zero or tiny time-out still allows one second and the total limit is
// always set for small documents.
constexpr std::uint64_t SMALL_DOCUMENT_MIN_TOTAL_MS = 1000;

// Scheme names are case-insensitive (RFC 3986, 3.1).
bool hasScheme(const std::string &url, std::string_view scheme)
{
    if (url.size() <= scheme.size() + 3) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return false;
        }
    }
    return url.compare(scheme.size(), 3, "://") == 0;
}

} // namespace

bool isFetchableUrl(const std::string &url)
{
    return hasScheme(url, "http") || hasScheme(url, "https");
}

std::string fetchSmallDocument(const std::string &url, int timeoutMs, std::uint64_t maxBytes,
                               const std::function<bool()> &keepGoing)
{
    // A negative time-out counts as zero. Seconds round up, with at least one: 1500 ms gives 2 s
    // and 0 ms gives 1 s, used both as the connect time-out and as the low-speed window.
    const int timeout = std::max(timeoutMs, 0);
    const auto seconds = static_cast<std::uint32_t>(std::max(1, (timeout + 999) / 1000));
    std::string text;
    helpers::ProgressDetector<std::int64_t> detector(0, timeout);
    FileDownloader downloader(
        url,
        [&text](const char *data, std::uint64_t size) {
            // Every block is kept whole, since onData() has already checked the body limit before
            // this runs.
            text.append(data, size);
            return size;
        },
        [&keepGoing, &detector](std::int64_t, std::int64_t now) {
            // An empty keepGoing means go on. A false result here makes callProgress return -1,
            // which aborts the transfer.
            return (!keepGoing || keepGoing()) && detector.isProgress(now);
        },
        seconds);
    FileDownloadLimits limits;
    limits.maxBodyBytes = maxBytes;
    limits.lowSpeedBytesPerSecond = SMALL_DOCUMENT_LOW_SPEED_BYTES_PER_SECOND;
    limits.lowSpeedSeconds = seconds;
    // Four time-outs, clamped to [1000, uint32 max]: 3000 ms gives 12000 ms, and 100 ms gives 400,
    // raised to 1000. The 64-bit product cannot overflow int.
    limits.maxTotalMilliseconds = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(timeout) * SMALL_DOCUMENT_TOTAL_TIMEOUTS,
                                  SMALL_DOCUMENT_MIN_TOTAL_MS, std::numeric_limits<std::uint32_t>::max()));
    downloader.setLimits(limits);
    downloader.download();
    // Any failure throws from download(), so a partial text is never returned.
    return text;
}

FileDownloader::FileDownloader(const std::string &url, FileDownloadDataCallback data,
                               FileDownloadProgressCallback progress, std::uint32_t timeout)
    : m_url(url), m_timeout(timeout), m_data(std::move(data)), m_progress(std::move(progress))
{
    // Only the address and the data callback are required; the progress callback may be empty.
    if (m_url.empty()) {
        COMMON_THROW(FileDownloadException, "url can not be empty");
    }
    if (!m_data) {
        COMMON_THROW(FileDownloadException, "data callback can not be empty");
    }
}

void FileDownloader::download()
{
    // The handle lives only for this transfer and goes on every way out, exceptions included.
    // Checked first: an address that is never fetched does not load the library either.
    if (!isFetchableUrl(m_url)) {
        COMMON_THROW(FileDownloadException, "only http and https addresses are fetched, refused: ", m_url);
    }
    const CurlLibrary &library = CurlLibrary::use();
    const std::shared_ptr<CURL> curl(library.easyInit(), library.easyCleanup);
    if (!curl) {
        // Kept as written: docs/kept-texts.md.
        COMMON_THROW(FileDownloadException, "can initialize curl context");
    }
    CURL *const handle = curl.get();
    // Any failed option throws FileDownloadException with libcurl's message, before anything is
    // transferred.
    const auto check = [](CURLcode result, const char *prefix) {
        if (result != CURLE_OK) {
            COMMON_THROW(FileDownloadException, prefix, getCurlError(result));
        }
    };
    check(library.easySetopt(handle, CURLOPT_URL, m_url.c_str()), "curl_easy_setopt(CURLOPT_URL) failed: ");
    // A status of 400 or above then fails the transfer with CURLE_HTTP_RETURNED_ERROR instead of
    // delivering the error page, and that status is read below.
    check(library.easySetopt(handle, CURLOPT_FAILONERROR, 1L), "curl_easy_setopt(CURLOPT_FAILONERROR) failed: ");
    // The scheme check above, kept by the library too, redirects included should they ever be
    // followed.
    check(library.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"),
          "curl_easy_setopt(CURLOPT_PROTOCOLS_STR) failed: ");
    check(library.easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
          "curl_easy_setopt(CURLOPT_REDIR_PROTOCOLS_STR) failed: ");
    // Zero means no limit on the whole transfer.
    if (m_limits.maxTotalMilliseconds != 0) {
        check(library.easySetopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.maxTotalMilliseconds)),
              "curl_easy_setopt(CURLOPT_TIMEOUT_MS) failed: ");
    }
    // m_timeout, in seconds, bounds only the connect phase.
    if (m_timeout != 0) {
        check(library.easySetopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeout)),
              "curl_easy_setopt(CURLOPT_CONNECTTIMEOUT) failed: ");
    }
    // Reset on each call, so a second download() on the same object counts from zero again.
    m_received = 0;
    m_tooLarge = false;
    // Refuses a declared length at once; the data callback holds to the limit when none is given.
    if (m_limits.maxBodyBytes > 0 &&
        m_limits.maxBodyBytes <= static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max())) {
        // A limit above curl_off_t's maximum would turn negative in this cast, so such a limit
        // skips this step and is held only by onData().
        check(library.easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBodyBytes)),
              "curl_easy_setopt(CURLOPT_MAXFILESIZE_LARGE) failed: ");
    }
    // Both values are needed. libcurl ends a transfer that stays below this rate for this many
    // seconds.
    if (m_limits.lowSpeedBytesPerSecond > 0 && m_limits.lowSpeedSeconds > 0) {
        check(library.easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_limits.lowSpeedBytesPerSecond)),
              "curl_easy_setopt(CURLOPT_LOW_SPEED_LIMIT) failed: ");
        check(library.easySetopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.lowSpeedSeconds)),
              "curl_easy_setopt(CURLOPT_LOW_SPEED_TIME) failed: ");
    }
    // callData casts this pointer back to FileDownloader. The transfer runs synchronously inside
    // easyPerform, so the object outlives it.
    check(library.easySetopt(handle, CURLOPT_WRITEDATA, this), "curl_easy_setopt(CURLOPT_WRITEDATA) failed: ");
    check(library.easySetopt(handle, CURLOPT_WRITEFUNCTION, &FileDownloaderCallbackHandler::callData),
          "curl_easy_setopt(CURLOPT_WRITEFUNCTION) failed: ");
    // Without a progress callback, libcurl's progress stays switched off and callProgress never
    // runs.
    if (m_progress) {
        check(library.easySetopt(handle, CURLOPT_XFERINFODATA, this),
              "curl_easy_setopt(CURLOPT_XFERINFODATA) failed: ");
        check(library.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &FileDownloaderCallbackHandler::callProgress),
              "curl_easy_setopt(CURLOPT_XFERINFOFUNCTION) failed: ");
        check(library.easySetopt(handle, CURLOPT_NOPROGRESS, 0L), "curl_easy_setopt(CURLOPT_NOPROGRESS) failed: ");
    }
    const CURLcode result = library.easyPerform(handle);
    // The flag is checked first because onData's refusal makes easyPerform report a write error,
    // not CURLE_FILESIZE_EXCEEDED. Both cases give the same reason with status 0.
    if (m_tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        const std::string reason = concatText("body goes beyond the limit of ", m_limits.maxBodyBytes, " bytes");
        throw FileTransferException(
            makeLocatedMessage(__FILE__, static_cast<unsigned>(__LINE__), __PRETTY_FUNCTION__, reason + ": " + m_url),
            reason, 0);
    }
    if (result != CURLE_OK) {
        // The HTTP status is read only for HTTP errors. It stays 0 for every other failure, and
        // when the lookup itself fails.
        long status = 0;
        if (result == CURLE_HTTP_RETURNED_ERROR &&
            library.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
            status = 0;
        }
        const std::string reason = getCurlError(result);
        throw FileTransferException(
            makeLocatedMessage(__FILE__, static_cast<unsigned>(__LINE__), __PRETTY_FUNCTION__,
                               concatText("an error occurred: (", reason, ") during processing url: ", m_url)),
            reason, status);
    }
}

std::uint64_t FileDownloader::onData(const void *data, std::size_t size, std::size_t count)
{
    // A null or empty block ends the transfer.
    if (data == nullptr || size == 0 || count == 0) {
        return REFUSED_BLOCK;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * count;
    // Subtracting instead of adding cannot overflow, since m_received never exceeds the limit.
    // With a limit of 100 and 90 received, a 20-byte block fails 20 > 10 and is refused.
    if (m_limits.maxBodyBytes > 0 && bytes > m_limits.maxBodyBytes - m_received) {
        m_tooLarge = true;
        Log(LogLevel::Warning) << "FileDownloader: body of " << m_url << " goes beyond the limit of "
                               << m_limits.maxBodyBytes << " bytes, transfer ended";
        return REFUSED_BLOCK;
    }
    // Counted before m_data runs. Its return goes straight back to libcurl, so answering less than
    // `bytes` ends the transfer.
    m_received += bytes;
    return m_data(static_cast<const char *>(data), bytes);
}

bool FileDownloader::onProgress(std::int64_t total, std::int64_t now)
{
    // Reached only when m_progress is set, because the callback is registered only then.
    return m_progress(total, now);
}

// An exception must not unwind through libcurl's C frames: it becomes a refusal instead.
std::size_t FileDownloaderCallbackHandler::callData(char *data, std::size_t size, std::size_t count,
                                                    void *user) noexcept
{
    try {
        // `user` is the FileDownloader passed as CURLOPT_WRITEDATA.
        return static_cast<std::size_t>(static_cast<FileDownloader *>(user)->onData(data, size, count));
    } catch (const std::exception &e) {
        Log(LogLevel::Warning) << "FileDownloader data callback failed: " << e.what();
    } catch (...) {
        Log(LogLevel::Warning) << "FileDownloader data callback failed";
    }
    return static_cast<std::size_t>(REFUSED_BLOCK);
}

int FileDownloaderCallbackHandler::callProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t,
                                                curl_off_t) noexcept
{
    try {
        // Upload counts are ignored. Any nonzero return makes libcurl abort the transfer.
        return static_cast<FileDownloader *>(user)->onProgress(total, now) ? 0 : -1;
    } catch (const std::exception &e) {
        Log(LogLevel::Warning) << "FileDownloader progress callback failed: " << e.what();
    } catch (...) {
        Log(LogLevel::Warning) << "FileDownloader progress callback failed";
    }
    // A progress callback that throws aborts the transfer, just as a false answer would.
    return -1;
}

} // namespace common::utils
