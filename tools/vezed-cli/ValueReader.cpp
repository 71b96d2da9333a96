#include "ValueReader.h"

#include "AnswerValues.h"
#include "VariableArguments.h"

#include "vxprotocol/Protocol.h"

namespace vezedcli {

ValueReader::ValueReader(const std::vector<std::string> &names)
    : m_names(names), m_request(VariableArguments::nameList(vxprotocol::CMD_NAME_GET, names))
{
}

ValueReader::Values ValueReader::read(ServerSession &session) const
{
    const auto answered = answerValues(session.request(m_request, vxprotocol::CMD_NAME_GET_RESP),
                                       vxprotocol::CMD_NAME_GET_RESP, session.address().text());
    Values values;
    values.reserve(m_names.size());
    for (const std::string &name : m_names) {
        const auto found = answered.find(name);
        values.emplace_back(name, found == answered.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    return values;
}

} // namespace vezedcli
