/*
 * Runs the "get" subcommand. It takes the names from the operands after the address and, with
 * --names-from, from a file or standard input. It then opens a server session, asks for the
 * variables' types only under --json, and reads the values. The result prints in one of three
 * forms: bare values one a line, a single JSON object line, or a NAME/VALUE table. Any name left
 * without a value, in any of the three forms, turns the exit status into INCOMPLETE.
 */
#include "GetCommand.h"

#include "JsonOutput.h"
#include "NameList.h"
#include "ServerOptions.h"
#include "TerminalText.h"
#include "TextTable.h"
#include "ValueReader.h"
#include "VariableArguments.h"
#include "VariableTypes.h"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <ostream>

namespace po = boost::program_options;

namespace vezedcli {

std::string GetCommand::summary() const
{
    return "The values of variables now, or of every variable.";
}

std::string GetCommand::details() const
{
    // The limits in the help come from the NameList and VariableArguments constants by integer
    // division, so they round down: a MAX_BYTES of 4194304 shows as "4 MiB", and one of 5000000 as
    // "4 MiB" too.
    return "Show the values of the named variables now, as the server sends them, or of every variable the "
           "server has when no name is given (\"get_all\"). Names may also come from a file, one a line "
           "(--names-from FILE; '-' is standard input), for lists too long for a command line: up to " +
           std::to_string(NameList::MAX_NAMES) + " names in " + std::to_string(NameList::MAX_BYTES / (1024 * 1024)) +
           " MiB; empty lines and lines beginning with '#' are passed over."
           "\n\n"
           "One exchange (\"get\"), after the salt's own when logging in; a long list is asked in parts of at "
           "most " +
           std::to_string(VariableArguments::MAX_REQUEST_TEXT / 1024) +
           " KiB each. With --json the descriptions are asked first (\"describe\"), so that each value comes "
           "typed: the integer types as JSON numbers (beyond 2^53 as a string of digits, which every reader "
           "takes without loss), texts as strings, and \"type\" beside it; a value that is no number of its "
           "type stays the server's text. A name the server leaves out of its answer (unknown or not "
           "readable) shows as missing and the exit status is 5."
           "\n\n"
           "--value-only prints the bare values, one a line, in the order asked (an empty line, or null with "
           "--json, for a missing one), control characters escaped as \\xNN.";
}

void GetCommand::addOptions(po::options_description &options) const
{
    ServerOptions::add(options);
    options.add_options() //
        ("names-from,f", po::value<std::string>()->value_name("FILE"),
         "also read the names from FILE, one a line ('-': standard input)") //
        ("value-only", "print only the values, one a line, in the order asked");
}

ExitCode GetCommand::run(const po::variables_map &options, const std::vector<std::string> &operands,
                         const RunContext &context) const
{
    // operands[0] is HOST[:PORT], always present since minOperands is 1; every further operand is
    // a name. With no names and no list, the empty vector is handed on as it is.
    std::vector<std::string> names(operands.begin() + 1, operands.end());
    // Records whether the name list came from standard input ('-') and passes that to
    // ServerOptions::open. Standard input has then already been read up by NameList::read.
    const bool namesFromInput =
        options.count("names-from") != 0 && options["names-from"].as<std::string>() == NameList::STANDARD_INPUT;
    if (options.count("names-from") != 0) {
        // Names from the file go after the command-line names, so the output keeps the order the
        // names were given in.
        const std::vector<std::string> listed = NameList::read(options["names-from"].as<std::string>());
        names.insert(names.end(), listed.begin(), listed.end());
    }
    const ValueReader reader(names);
    ServerSession session = ServerOptions::open(options, operands[0], context, namesFromInput);
    // Types are asked only for --json, as an extra exchange before the values. Without --json an
    // empty VariableTypes is built, and the text paths never consult it.
    const VariableTypes types = context.json ? VariableTypes::ask(session, names) : VariableTypes();
    const ValueReader::Values values = reader.read(session);

    bool complete = true;
    // A single value without has_value makes the whole run incomplete. For example, three names
    // with one missing give INCOMPLETE even though two values print.
    for (const auto &[name, value] : values) {
        complete = complete && value.has_value();
    }
    // --value-only builds all the lines into one string and writes it with a single flush. A
    // missing value still takes its line, empty in text and null in JSON, so line N always answers
    // the N-th name.
    if (options.count("value-only") != 0) {
        std::string lines;
        for (const auto &[name, value] : values) {
            if (context.json) {
                // Each value is serialized on its own, which gives one bare JSON value per line
                // rather than an object.
                lines += boost::json::serialize(value ? types.value(name, *value) : boost::json::value(nullptr));
            } else if (value) {
                // Text values go through printable, and a missing one leaves the line empty.
                lines += printable(*value);
            }
            lines += '\n';
        }
        context.out << lines << std::flush;
    } else if (context.json) {
        boost::json::array answered;
        boost::json::array missing;
        for (const auto &[name, value] : values) {
            if (value) {
                answered.push_back(boost::json::object{
                    {"name", jsonText(name)}, {"value", types.value(name, *value)}, {"type", types.typeName(name)}});
            } else {
                missing.push_back(jsonText(name));
            }
        }
        // Answered and missing names go into separate arrays, and the server is named by the
        // address the session actually used.
        printJsonLine(context.out, {{"command", "get"},
                                    {"server", jsonText(session.address().text())},
                                    {"values", std::move(answered)},
                                    {"missing", std::move(missing)}});
    } else {
        TextTable table({"NAME", "VALUE"});
        for (const auto &[name, value] : values) {
            // In the table a missing value shows as the word "(missing)".
            table.addRow({name, value ? *value : "(missing)"});
        }
        table.print(context.out);
    }
    return complete ? ExitCode::OK : ExitCode::INCOMPLETE;
}

} // namespace vezedcli
