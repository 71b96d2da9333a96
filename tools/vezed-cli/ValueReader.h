#pragma once

#include "ServerSession.h"

#include "vxprotocol/Command.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vezedcli {

// One "get" of a list of names, as get and watch ask it.
class ValueReader {
public:
    // The value of each name, in the order asked, as the server's text with its escapes
    // removed; none for a name the answer leaves out. Throws CliError as ServerSession does,
    // and (communication) for an answer that does not parse.
    using Values = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // Checks the names (CliError, usage) before anything is sent.
    explicit ValueReader(const std::vector<std::string> &names);

    Values read(ServerSession &session) const;

private:
    std::vector<std::string> m_names;
    vxprotocol::Command m_request;
};

} // namespace vezedcli
