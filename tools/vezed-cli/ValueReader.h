#pragma once

#include "ServerSession.h"

#include "vxprotocol/Command.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vezedcli {

// The values of a list of names ("get"), as get and watch ask them, or of every variable the
// server has ("get_all"). A long list goes in several requests (VariableArguments::nameLists),
// one after the other on the same session.
class ValueReader {
public:
    // The value of each name, in the order asked, as the server's text with its escapes
    // removed; none for a name the answer leaves out. For "get_all", every name the server
    // answered, in the order it answered. Throws CliError as ServerSession does, and
    // (communication) for an answer that does not parse.
    using Values = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // Checks the names (CliError, usage) before anything is sent. No names: every variable.
    explicit ValueReader(const std::vector<std::string> &names);

    Values read(ServerSession &session) const;

private:
    std::vector<std::string> m_names;
    std::vector<vxprotocol::Command> m_requests;
};

} // namespace vezedcli
