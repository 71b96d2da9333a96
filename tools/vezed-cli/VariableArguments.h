#pragma once

#include "vxprotocol/Command.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vezedcli {

// The variable names and values of a command line, checked before anything is sent: what the
// wire cannot carry is the operator's to correct, not the server's to refuse.
class VariableArguments {
public:
    struct Assignment {
        std::string name;
        std::string value;
    };

    // Throws CliError (usage) for a name that is empty or holds characters other than letters,
    // digits, '_' and '.'.
    static void requireName(const std::string &name);

    // "NAME=VALUE": the name up to the first '=', the value after it (any bytes). Throws
    // CliError (usage) without '=', for a bad name, and for a value ending in a backslash
    // (it would escape the delimiter after it).
    static Assignment parseAssignment(const std::string &text);

    // The most text one request's command carries. The panel sends all its names in one
    // request, a few thousand at most; a list from a file may hold hundreds of thousands, and
    // a server (the simulator among them) bounds what it takes in one frame: a long list goes
    // in several requests, each far below any such bound, as are their answers.
    static constexpr std::size_t MAX_REQUEST_TEXT = 256 * 1024;

    // name(a;b;) with every name checked.
    static vxprotocol::Command nameList(std::string_view command, const std::vector<std::string> &names);
    // The names in order, as few name(...) commands as keep each within MAX_REQUEST_TEXT (a
    // name longer than that goes alone); every name checked first. None for no names.
    static std::vector<vxprotocol::Command> nameLists(std::string_view command, const std::vector<std::string> &names);
    // set(a=1;b=2;).
    static vxprotocol::Command assignments(const std::vector<Assignment> &values);
};

} // namespace vezedcli
