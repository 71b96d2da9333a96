#include "SetCommand.h"

#include "AnswerValues.h"
#include "JsonOutput.h"
#include "ServerOptions.h"
#include "TextTable.h"
#include "VariableArguments.h"

#include "vxprotocol/Protocol.h"

#include <boost/json/array.hpp>

#include <optional>

namespace vezedcli {

std::string SetCommand::summary() const
{
    return "Write values.";
}

std::string SetCommand::details() const
{
    return "Write values: each VALUE is sent as it is written, in the text form of the variable's type "
           "(e.g. 42, 0x2a, or any text)."
           "\n\n"
           "One exchange (\"set\"), after the salt's own when logging in. The server's word on each value "
           "(its \"set_resp\") is shown as it comes; as for the panel, the exit status only says that the "
           "server took the request. Values are checked before anything is sent: a NAME=VALUE without '=', "
           "a name with other characters than letters, digits, '_' and '.', or a value ending in a backslash "
           "is refused with exit status 2.";
}

void SetCommand::addOptions(boost::program_options::options_description &options) const
{
    ServerOptions::add(options);
}

ExitCode SetCommand::run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                         const RunContext &context) const
{
    std::vector<VariableArguments::Assignment> values;
    for (auto operand = operands.begin() + 1; operand != operands.end(); ++operand) {
        values.push_back(VariableArguments::parseAssignment(*operand));
    }
    const vxprotocol::Command request = VariableArguments::assignments(values);
    ServerSession session = ServerOptions::open(options, operands[0], context);
    const ServerSession::Commands response = session.request(request, vxprotocol::CMD_NAME_SET_RESP);

    const auto answers = answerValues(response, vxprotocol::CMD_NAME_SET_RESP, session.address().text());
    const auto answerFor = [&answers](const std::string &name) -> std::optional<std::string> {
        const auto found = answers.find(name);
        return found == answers.end() ? std::nullopt : std::optional<std::string>(found->second);
    };

    if (context.json) {
        boost::json::array writes;
        for (const VariableArguments::Assignment &value : values) {
            const std::optional<std::string> answer = answerFor(value.name);
            writes.push_back(boost::json::object{{"name", jsonText(value.name)},
                                                 {"value", jsonText(value.value)},
                                                 {"answer", answer ? jsonText(*answer) : boost::json::value(nullptr)}});
        }
        printJsonLine(
            context.out,
            {{"command", "set"}, {"server", jsonText(session.address().text())}, {"writes", std::move(writes)}});
    } else {
        TextTable table({"NAME", "VALUE", "ANSWER"});
        for (const VariableArguments::Assignment &value : values) {
            table.addRow({value.name, value.value, answerFor(value.name).value_or("-")});
        }
        table.print(context.out);
    }
    return ExitCode::OK;
}

} // namespace vezedcli
