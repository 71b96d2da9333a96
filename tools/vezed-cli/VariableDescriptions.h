#pragma once

#include "ServerSession.h"

#include "vxbase/VariableInfo.h"

#include <string>
#include <vector>

namespace vezedcli {

// What a server says of its variables: describe and get --json ask it.
class VariableDescriptions {
public:
    // The descriptions of `names` ("describe", a long list in several requests), or of every
    // variable the server has when `names` is empty ("describe_all"), in the order of the
    // answers. Checks the names (CliError, usage) before anything is sent; throws CliError
    // as ServerSession does, and (communication) for an answer with a description that does
    // not parse: the panel takes none of such an answer either.
    static std::vector<vxbase::VariableInfo> ask(ServerSession &session, const std::vector<std::string> &names);
};

} // namespace vezedcli
