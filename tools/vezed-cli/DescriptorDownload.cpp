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
    } catch (const std::exception &e) {
        throw CliError(ExitCode::COMMUNICATION,
                       "descriptor unreachable: " + printable(url) + ": " + withoutLocation(e.what()));
    }
}

} // namespace vezedcli
