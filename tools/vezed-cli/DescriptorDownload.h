#pragma once

#include <string>

namespace vezedcli {

// Fetches a project descriptor into memory with the bounds the panel's discovery puts on it:
// http and https only, the body limit, the connect and low-speed limits and a bound on the
// whole transfer.
class DescriptorDownload {
public:
    // Throws CliError: usage for an address that is not http or https, communication when the
    // download fails.
    static std::string fetch(const std::string &url, int timeoutMs);
};

} // namespace vezedcli
