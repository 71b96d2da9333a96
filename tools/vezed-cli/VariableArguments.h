#pragma once

#include "vxprotocol/Command.h"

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

    // name(a;b;) with every name checked.
    static vxprotocol::Command nameList(std::string_view command, const std::vector<std::string> &names);
    // set(a=1;b=2;).
    static vxprotocol::Command assignments(const std::vector<Assignment> &values);
};

} // namespace vezedcli
