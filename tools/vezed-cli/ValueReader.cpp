/*
 * Reads variable values over a ServerSession. The constructor builds the requests once: checked
 * name lists, or a single get_all when there are no names. read sends them in order on the
 * session, gathers every name=value of the get_resp answers, then arranges them by the names
 * asked.
 */
#include "ValueReader.h"

#include "CliError.h"
#include "TerminalText.h"
#include "VariableArguments.h"

#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include <exception>
#include <unordered_map>

namespace vezedcli {

namespace {

// Every name=value of the answer's "get_resp" commands, in the order answered.
void collectAnswer(const ServerSession::Commands &response, const std::string &server, ValueReader::Values &answered)
{
    try {
        for (const vxprotocol::Command &command : response) {
            vxprotocol::walkThroughExpressions(
                command.content(), vxprotocol::CMD_NAME_GET_RESP,
                [&answered](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                    answered.emplace_back(std::string(lvalue), std::string(rvalue));
                    return true;
                });
        }
    } catch (const std::exception &e) {
        // A parse failure in any command of an answer fails the whole read; the library's source
        // location is stripped from its message.
        throw CliError(ExitCode::COMMUNICATION, server + ": unusable answer: " + withoutLocation(e.what()));
    }
}

} // namespace

ValueReader::ValueReader(const std::vector<std::string> &names)
    : m_names(names), m_requests(VariableArguments::nameLists(vxprotocol::CMD_NAME_GET, names))
{
    if (m_requests.empty()) {
        // nameLists gives no requests for no names, so an empty list becomes one get_all with no
        // expressions.
        m_requests.emplace_back(std::vector<vxprotocol::Expression>{}, vxprotocol::CMD_NAME_GET_ALL);
    }
}

ValueReader::Values ValueReader::read(ServerSession &session) const
{
    Values answered;
    for (const vxprotocol::Command &request : m_requests) {
        collectAnswer(session.request(request, vxprotocol::CMD_NAME_GET_RESP), session.address().text(), answered);
    }
    // For get_all the pairs go back as received, duplicates included.
    if (m_names.empty()) {
        return answered;
    }
    // The first answer of a name counts, as in the panel.
    std::unordered_map<std::string_view, const std::string *> byName;
    byName.reserve(answered.size());
    for (const auto &[name, value] : answered) {
        // emplace keeps the first entry for a name. The keys and pointers point into answered,
        // which outlives byName.
        byName.emplace(name, &*value);
    }
    Values values;
    values.reserve(m_names.size());
    for (const std::string &name : m_names) {
        const auto found = byName.find(name);
        // A name absent from every answer gets nullopt rather than an error; a name asked twice
        // gets its value twice.
        values.emplace_back(name, found == byName.end() ? std::nullopt : std::optional<std::string>(*found->second));
    }
    return values;
}

} // namespace vezedcli
