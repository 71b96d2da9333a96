#include "GetCommand.h"

#include "JsonOutput.h"
#include "ServerOptions.h"
#include "TextTable.h"
#include "ValueReader.h"

#include <boost/json/array.hpp>

namespace vezedcli {

std::string GetCommand::summary() const
{
    return "The values of variables now.";
}

std::string GetCommand::details() const
{
    return "Show the values of the named variables now, as the server sends them."
           "\n\n"
           "One exchange (\"get\"), after the salt's own when logging in. A name the server leaves out of its "
           "answer (unknown or not readable) shows as missing and the exit status is 5.";
}

void GetCommand::addOptions(boost::program_options::options_description &options) const
{
    ServerOptions::add(options);
}

ExitCode GetCommand::run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                         const RunContext &context) const
{
    const ValueReader reader(std::vector<std::string>(operands.begin() + 1, operands.end()));
    ServerSession session = ServerOptions::open(options, operands[0], context);
    const ValueReader::Values values = reader.read(session);

    bool complete = true;
    if (context.json) {
        boost::json::array answered;
        boost::json::array missing;
        for (const auto &[name, value] : values) {
            if (value) {
                answered.push_back(boost::json::object{{"name", jsonText(name)}, {"value", jsonText(*value)}});
            } else {
                missing.push_back(jsonText(name));
                complete = false;
            }
        }
        printJsonLine(context.out, {{"command", "get"},
                                    {"server", jsonText(session.address().text())},
                                    {"values", std::move(answered)},
                                    {"missing", std::move(missing)}});
    } else {
        TextTable table({"NAME", "VALUE"});
        for (const auto &[name, value] : values) {
            table.addRow({name, value ? *value : "(missing)"});
            complete = complete && value.has_value();
        }
        table.print(context.out);
    }
    return complete ? ExitCode::OK : ExitCode::INCOMPLETE;
}

} // namespace vezedcli
