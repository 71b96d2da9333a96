#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vezedcli {

// Reads small files named on the command line: keys and signatures.
class BoundedFile {
public:
    // The first `limit` + 1 bytes at most (one more than allowed, so a caller's own size check
    // sees a file that is too long); none when there is no such file. Throws CliError (usage)
    // for a file that exists but cannot be read.
    static std::optional<std::string> read(const std::string &path, std::size_t limit);
};

} // namespace vezedcli
