#pragma once

#include "ServerSession.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vezedcli {

// The name=value expressions of the answer's commands named `command` ("get_resp",
// "set_resp"), the values unescaped; the first of a name counts. Throws CliError
// (communication) for text that does not parse, naming `server`.
std::map<std::string, std::string, std::less<>> answerValues(const ServerSession::Commands &response,
                                                             std::string_view command, const std::string &server);

} // namespace vezedcli
