#include "DescriptorDownload.h"

#include "CliError.h"
#include "TerminalText.h"

#include "common/utils/FileDownloader.h"

#include <exception>

namespace vezedcli {

std::string DescriptorDownload::fetch(const std::string &url, int timeoutMs)
{
    if (!common::utils::isFetchableUrl(url)) {
        throw CliError(ExitCode::USAGE,
                       "cannot fetch \"" + printable(url) + "\": only http:// and https:// addresses are fetched");
    }
    try {
        // The panel's bounds for a descriptor.
        return common::utils::fetchSmallDocument(url, timeoutMs, common::utils::MEMORY_BODY_LIMIT);
    } catch (const common::utils::FileTransferException &e) {
        // The address once, and a web server's refusal by its status, as curl -f and wget say it.
        throw CliError(ExitCode::COMMUNICATION,
                       "descriptor unreachable: " + printable(url) + ": " +
                           (e.httpStatus() != 0 ? "HTTP status " + std::to_string(e.httpStatus()) : e.reason()));
    } catch (const std::exception &e) {
        throw CliError(ExitCode::COMMUNICATION,
                       "descriptor unreachable: " + printable(url) + ": " + withoutLocation(e.what()));
    }
}

} // namespace vezedcli
