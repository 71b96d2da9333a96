#include "PublisherKeyFile.h"

#include "BoundedFile.h"
#include "CliError.h"
#include "TerminalText.h"

#include <exception>
#include <optional>

namespace vezedcli {

namespace {

// Beyond what minisign's own files ever hold; the parser refuses what is longer.
constexpr std::size_t KEY_FILE_LIMIT = 4096;

std::string trimmed(const std::string &text)
{
    const char *blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

common::utils::MinisignKey parsed(const std::string &text, const std::string &what)
{
    // A key pasted from a mail or a web page often brings surrounding blanks along.
    try {
        return common::utils::parseMinisignKey(trimmed(text));
    } catch (const std::exception &e) {
        throw CliError(ExitCode::USAGE, what + " holds no minisign public key: " + withoutLocation(e.what()));
    }
}

} // namespace

common::utils::MinisignKey readPublisherKey(const std::string &argument, const std::string &what)
{
    // Key text first: a file named like the key (put in the current folder by someone else)
    // must not stand in for the key given.
    try {
        return common::utils::parseMinisignKey(trimmed(argument));
    } catch (const std::exception &) {
    }
    const std::optional<std::string> file = BoundedFile::read(argument, KEY_FILE_LIMIT);
    if (file) {
        return parsed(*file, "the file \"" + argument + "\"");
    }
    // A key's base64 line starts with "RW"; what reads as a path was meant as a file.
    const std::string text = trimmed(argument);
    const bool path = !text.empty() && (text.front() == '/' || text.front() == '.' || text.front() == '~' ||
                                        (text.size() > 4 && text.compare(text.size() - 4, 4, ".pub") == 0));
    if (path) {
        throw CliError(ExitCode::USAGE, "no file \"" + argument + "\"");
    }
    return parsed(argument, what);
}

common::utils::MinisignKey readPublisherKeyFile(const std::string &path)
{
    const std::optional<std::string> file = BoundedFile::read(path, KEY_FILE_LIMIT);
    if (!file) {
        throw CliError(ExitCode::USAGE, "no file \"" + path + "\"");
    }
    return parsed(*file, "the file \"" + path + "\"");
}

} // namespace vezedcli
