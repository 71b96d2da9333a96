/*
 * Reads at most limit+1 bytes of a file named on the command line, telling "no such file" apart
 * from a file that is there but cannot be used.
 */
#include "BoundedFile.h"

#include "CliError.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace vezedcli {

std::optional<std::string> BoundedFile::read(const std::string &path, std::size_t limit)
{
    boost::system::error_code error;
    const boost::filesystem::file_status status = boost::filesystem::status(path, error);
    // Only a missing file gives none; any other status that is not a regular file, a failed stat
    // included, is a usage error.
    if (status.type() == boost::filesystem::file_not_found) {
        return std::nullopt;
    }
    if (status.type() != boost::filesystem::regular_file) {
        throw CliError(ExitCode::USAGE, "\"" + path + "\" is no file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CliError(ExitCode::USAGE, "cannot read \"" + path + "\"");
    }
    // Reading one byte past the limit lets the caller see an oversized file; gcount trims the
    // buffer to what was read, and reaching the end of the file early is no error, only bad() is.
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        throw CliError(ExitCode::USAGE, "cannot read \"" + path + "\"");
    }
    return text;
}

} // namespace vezedcli
