#pragma once

#include "ServerSession.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vezedcli {

using AnswerList = std::vector<std::pair<std::string, std::string>>;

// The name=value expressions of the answer's commands named `command` ("get_resp",
// "set_resp"), in the answer's order, repeated names included, the values unescaped. Throws
// CliError (communication) for text that does not parse, naming `server`.
AnswerList answerList(const ServerSession::Commands &response, std::string_view command, const std::string &server);

// The answer to each of the `asked` names, matched by position: the answers come in the order
// asked, a server may leave a name out, and a name asked twice is answered twice. Each answer
// goes to the first name of its own that is still unanswered after the one answered before it
// (or, from a server that answers in another order, to the first one unanswered anywhere);
// an answer for a name never asked goes nowhere. None for a name left without an answer.
std::vector<std::optional<std::string>> answersByPosition(const std::vector<std::string> &asked,
                                                          const AnswerList &answers);

// What the answer's "error" and "errors" commands say, for a failure text; empty when none.
std::string serverErrors(const ServerSession::Commands &response);

} // namespace vezedcli
