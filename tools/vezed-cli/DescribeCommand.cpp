/*
 * Runs the describe sub-command. It checks each name operand, opens one server session from the
 * first operand, and asks for the descriptions of the named variables, or of all of them when none
 * is named. It then works out which names came back undescribed. The result goes to context.out as
 * one JSON line with typed limits and default, or as a text table. The exit status tells whether
 * any name was missing.
 */
#include "DescribeCommand.h"

#include "JsonOutput.h"
#include "ServerOptions.h"
#include "TerminalText.h"
#include "TextTable.h"
#include "VariableArguments.h"
#include "VariableDescriptions.h"

#include "vxbase/Variant.h"

#include <boost/json/array.hpp>

#include <algorithm>
#include <ostream>

namespace vezedcli {

namespace {

// Empty text when the description has no such value, so the table cell stays blank.
std::string valueText(vxbase::Type type, const vxbase::OptionalVariantValue &value)
{
    return value ? vxbase::getVariantAsString(type, *value) : std::string();
}

// The JSON counterpart of valueText: null where that gives empty text, so a script can tell an
// absent limit from a present one.
boost::json::value jsonValue(const vxbase::OptionalVariantValue &value)
{
    return value ? jsonVariant(*value) : boost::json::value(nullptr);
}

// Two characters, read then write, with a dash for each right not granted: "rw", "r-", "-w" or
// "--".
std::string access(const vxbase::VariableInfo &info)
{
    return std::string(info.isReadable() ? "r" : "-") + (info.isWritable() ? "w" : "-");
}

} // namespace

std::string DescribeCommand::summary() const
{
    return "The descriptions of variables: type, access, group, limits, default, flags.";
}

std::string DescribeCommand::details() const
{
    return "Show the descriptions of the named variables, or of every variable the server has when no name is "
           "given: type, access, group, limits, default and flags."
           "\n\n"
           "One exchange (\"describe\" or \"describe_all\"), after the salt's own when logging in. A name the "
           "server does not describe is listed as missing and the exit status is 5."
           "\n\n"
           "With --json the limits and the default come typed, as get --json gives values: integers as JSON "
           "numbers (beyond 2^53 as a string of digits), texts as strings, null where there is none.";
}

void DescribeCommand::addOptions(boost::program_options::options_description &options) const
{
    ServerOptions::add(options);
}

ExitCode DescribeCommand::run(const boost::program_options::variables_map &options,
                              const std::vector<std::string> &operands, const RunContext &context) const
{
    // operands[0] is taken as the server, so at least one operand is needed. The rest are variable
    // names, and an empty list asks for every variable.
    const std::vector<std::string> names(operands.begin() + 1, operands.end());
    for (const std::string &name : names) {
        // Names are checked before the session is opened, so no connection is made for a run this
        // check stops.
        VariableArguments::requireName(name);
    }
    ServerSession session = ServerOptions::open(options, operands[0], context);
    const std::vector<vxbase::VariableInfo> described = VariableDescriptions::ask(session, names);

    // A name counts as missing when no returned description carries exactly that name. Asking for
    // a and b when only a is described gives missing {b} and INCOMPLETE. A name given twice is
    // checked, and listed, twice.
    std::vector<std::string> missing;
    for (const std::string &name : names) {
        if (std::none_of(described.begin(), described.end(),
                         [&name](const vxbase::VariableInfo &info) { return info.getName() == name; })) {
            missing.push_back(name);
        }
    }

    if (context.json) {
        boost::json::array variables;
        for (const vxbase::VariableInfo &info : described) {
            const vxbase::Type type = info.getType();
            variables.push_back(boost::json::object{{"name", jsonText(info.getName())},
                                                    {"type", vxbase::getTypeName(type)},
                                                    {"readable", info.isReadable()},
                                                    {"writable", info.isWritable()},
                                                    {"group", jsonText(info.getGroup())},
                                                    {"min", jsonValue(info.getMinValue())},
                                                    {"max", jsonValue(info.getMaxValue())},
                                                    {"default", jsonValue(info.getDefaultValue())},
                                                    {"flags", info.getFlags()}});
        }
        boost::json::array absent;
        for (const std::string &name : missing) {
            absent.push_back(jsonText(name));
        }
        // Missing names get their own array beside the descriptions, so the JSON line carries what
        // the table shows as "(not described)" rows.
        printJsonLine(context.out, {{"command", "describe"},
                                    {"server", jsonText(session.address().text())},
                                    {"variables", std::move(variables)},
                                    {"missing", std::move(absent)}});
    } else {
        TextTable table({"NAME", "TYPE", "ACCESS", "GROUP", "MIN", "MAX", "DEFAULT", "FLAGS"});
        for (const vxbase::VariableInfo &info : described) {
            const vxbase::Type type = info.getType();
            table.addRow({info.getName(), vxbase::getTypeName(type), access(info), info.getGroup(),
                          valueText(type, info.getMinValue()), valueText(type, info.getMaxValue()),
                          valueText(type, info.getDefaultValue()), std::to_string(info.getFlags())});
        }
        for (const std::string &name : missing) {
            table.addRow({name, "(not described)"});
        }
        table.print(context.out);
    }
    // With no names given, missing stays empty, so listing every variable ends OK.
    return missing.empty() ? ExitCode::OK : ExitCode::INCOMPLETE;
}

} // namespace vezedcli
