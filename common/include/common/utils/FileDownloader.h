#pragma once

#include "common/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace common::utils {

// Consumes one received block; must return the count it accepted, anything else aborts.
using FileDownloadDataCallback = std::function<std::uint64_t(const char *data, std::uint64_t size)>;
// Sees the expected total (0 while unknown) and the bytes received so far; false aborts.
using FileDownloadProgressCallback = std::function<bool(std::int64_t total, std::int64_t now)>;

class FileDownloaderCallbackHandler;

// A transfer that started and failed. Its text is the one a log shows (the address included);
// a caller that names the address itself takes the reason alone, and the HTTP status when the
// server answered with an error.
class FileTransferException : public FileDownloadException {
public:
    FileTransferException(const std::string &text, std::string reason, long httpStatus)
        : FileDownloadException(text), m_reason(std::move(reason)), m_httpStatus(httpStatus)
    {
    }

    // What went wrong, without the address: libcurl's text, or the body limit.
    const std::string &reason() const { return m_reason; }
    // The status of an answer of 400 or more; 0 when the failure was no such answer.
    long httpStatus() const { return m_httpStatus; }

private:
    std::string m_reason;
    long m_httpStatus;
};

// A body kept in memory is a project descriptor or a language list, a few KiB in practice;
// far more is a broken or hostile server.
inline constexpr std::uint64_t MEMORY_BODY_LIMIT = 4 * 1024 * 1024;

// Bounds of one transfer; a zero leaves that bound out.
struct FileDownloadLimits {
    // The most the body may bring; a caller that keeps the body in memory must set one.
    std::uint64_t maxBodyBytes = 0;
    // Fewer bytes per second than this, on average over lowSpeedSeconds, end the transfer:
    // a trickle never looks stalled to a progress callback.
    std::uint32_t lowSpeedBytesPerSecond = 0;
    std::uint32_t lowSpeedSeconds = 0;
    // The whole transfer, connecting included, in milliseconds.
    std::uint32_t maxTotalMilliseconds = 0;
};

// Whether an address may be fetched at all: http and https only, whatever else the transfer
// library was built with (a file:// or gopher:// address would read local files or talk to
// arbitrary services on behalf of whoever wrote the address).
bool isFetchableUrl(const std::string &url);

// Fetches one URL with libcurl, blocking, and hands every block of the body to the data
// callback. An HTTP status of 400 or more is a failure and delivers nothing of the error page.
// Only http and https are spoken (FileDownloadException for any other scheme, before anything is
// sent); redirects are not followed. The progress callback, the low-speed limit and the
// overall limit end a transfer that has stalled or barely moves. Callbacks run on the calling thread,
// inside libcurl, and report failure only through their results; one that throws anyway aborts the transfer.
class FileDownloader {
public:
    // timeout: seconds allowed for connecting, 0 for libcurl's default. The progress callback
    // may be empty. Throws FileDownloadException for an empty URL or data callback.
    FileDownloader(const std::string &url, FileDownloadDataCallback data, FileDownloadProgressCallback progress,
                   std::uint32_t timeout);

    // Taken by every later download().
    void setLimits(const FileDownloadLimits &limits) { m_limits = limits; }

    // Returns once the whole body has been delivered; throws FileDownloadException otherwise
    // (FileTransferException once the transfer started).
    // Blocks delivered before a failure stay delivered; a body beyond the limit is cut before
    // the block that would cross it, and one declared beyond it delivers nothing.
    void download();

    const std::string &getUrl() const { return m_url; }

    // Hands size * count bytes to the data callback and returns its answer; a null or empty
    // block is refused with a count libcurl can never have asked for.
    std::uint64_t onData(const void *data, std::size_t size, std::size_t count);

private:
    friend class FileDownloaderCallbackHandler;

    bool onProgress(std::int64_t total, std::int64_t now);

    std::string m_url;
    std::uint32_t m_timeout;
    FileDownloadDataCallback m_data;
    FileDownloadProgressCallback m_progress;
    FileDownloadLimits m_limits;
    std::uint64_t m_received = 0;
    bool m_tooLarge = false;
};

// Fetches a small document (a project descriptor) into memory within a server's time-out, with
// the bounds the panel holds such a server to: connecting may take the time-out (rounded up to
// whole seconds, which is what libcurl counts), the transfer may stand still for it, a server
// that trickles below 64 bytes per second for that long is given up, and the whole transfer may
// take four time-outs, a second at least. `keepGoing`, when given, is asked at every progress
// report and ends the transfer when false. Throws FileDownloadException.
std::string fetchSmallDocument(const std::string &url, int timeoutMs, std::uint64_t maxBytes,
                               const std::function<bool()> &keepGoing = {});

} // namespace common::utils
