#include "DescriptorDownload.h"

#include "CliError.h"
#include "TerminalText.h"

#include "common/helpers/ProgressDetector.h"
#include "common/utils/FileDownloader.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace vezedcli {

namespace {

// Those of the panel's descriptor downloads: below this rate for a time-out the server is
// given up, and the whole transfer may take four time-outs (a second at least).
constexpr std::uint32_t LOW_SPEED_BYTES_PER_SECOND = 64;
constexpr std::uint64_t TOTAL_TIMEOUTS = 4;
constexpr std::uint64_t MIN_TOTAL_MS = 1000;

} // namespace

std::string DescriptorDownload::fetch(const std::string &url, int timeoutMs)
{
    if (!common::utils::isFetchableUrl(url)) {
        throw CliError(ExitCode::USAGE,
                       "cannot fetch \"" + printable(url) + "\": only http:// and https:// addresses are fetched");
    }
    // libcurl counts whole seconds.
    const auto seconds = static_cast<std::uint32_t>(std::max(1, (timeoutMs + 999) / 1000));
    std::string text;
    try {
        common::helpers::ProgressDetector<std::int64_t> detector(0, timeoutMs);
        common::utils::FileDownloader downloader(
            url,
            [&text](const char *data, std::uint64_t size) {
                text.append(data, size);
                return size;
            },
            [&detector](std::int64_t, std::int64_t now) { return detector.isProgress(now); }, seconds);
        common::utils::FileDownloadLimits limits;
        limits.maxBodyBytes = common::utils::MEMORY_BODY_LIMIT;
        limits.lowSpeedBytesPerSecond = LOW_SPEED_BYTES_PER_SECOND;
        limits.lowSpeedSeconds = seconds;
        limits.maxTotalMilliseconds = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
            static_cast<std::uint64_t>(timeoutMs) * TOTAL_TIMEOUTS, MIN_TOTAL_MS, UINT32_MAX));
        downloader.setLimits(limits);
        downloader.download();
    } catch (const std::exception &e) {
        throw CliError(ExitCode::COMMUNICATION,
                       "descriptor unreachable: " + printable(url) + ": " + withoutLocation(e.what()));
    }
    return text;
}

} // namespace vezedcli
