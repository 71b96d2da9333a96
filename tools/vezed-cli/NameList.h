#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vezedcli {

// Variable names from a file or standard input, one a line: lists longer than a command line
// can carry. The source is untrusted like any input: its size, its count of names and the
// wait for it are bounded.
class NameList {
public:
    // What stands for standard input.
    static constexpr const char *STANDARD_INPUT = "-";
    static constexpr std::size_t MAX_BYTES = 16 * 1024 * 1024;
    static constexpr std::size_t MAX_NAMES = 500000;
    // A pipe that brings nothing for this long is given up.
    static constexpr std::chrono::seconds WAIT{300};

    // The names of `source` (a path, or STANDARD_INPUT), in order. A name is a line without
    // the blanks around it and without a CR before its end; empty lines and lines beginning
    // with '#' are passed over. Throws CliError (usage) for a source that cannot be read, is
    // too large, holds too many names or a name that cannot be sent (naming its line), or
    // holds none.
    static std::vector<std::string> read(const std::string &source);

    // The same for text already read; `source` names it in errors.
    static std::vector<std::string> parse(std::string_view text, const std::string &source);
};

} // namespace vezedcli
