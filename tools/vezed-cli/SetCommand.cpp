/*
 * Implements the set subcommand. It parses NAME=VALUE operands, sends them as one write through a
 * ServerSession, matches the server's set_resp answers to the operands by position, and prints one
 * row per operand as a table or as one JSON line. writeVerdict turns those answers into an exit
 * code. With --read-back, readBack fetches the stored values (and, for JSON, their types) before
 * printing. A failed read-back, error commands in the answer, and names missing from the read-back
 * decide the final status only after the rows are printed.
 */
#include "SetCommand.h"

#include "AnswerValues.h"
#include "JsonOutput.h"
#include "ServerOptions.h"
#include "TerminalText.h"
#include "TextTable.h"
#include "ValueReader.h"
#include "VariableArguments.h"
#include "VariableTypes.h"

#include "vxprotocol/Protocol.h"

#include <boost/json/array.hpp>

#include <algorithm>
#include <map>
#include <optional>

namespace vezedcli {

namespace {

// The long option's name, also used as its key in the variables map.
constexpr const char *READ_BACK = "read-back";

using Answers = std::vector<std::optional<std::string>>;

bool hasCommand(const ServerSession::Commands &response, std::string_view name)
{
    return std::any_of(response.begin(), response.end(),
                       [name](const vxprotocol::Command &command) { return command.name() == name; });
}

// What the answers say of the write as a whole. A server that says nothing per name (the
// protocol does not ask it to) leaves the verdict at success.
ExitCode writeVerdict(const Answers &answers, bool anyAnswer, bool errorAnswer)
{
    // Any answer present but not exactly "ok" counts as a refusal, so read_only, out_of_range and
    // bad_value all give VALUE_REFUSED.
    const auto refused = [](const std::optional<std::string> &answer) { return answer && *answer != "ok"; };
    if (errorAnswer || std::any_of(answers.begin(), answers.end(), refused)) {
        return ExitCode::VALUE_REFUSED;
    }
    const auto leftOut = [](const std::optional<std::string> &answer) { return !answer; };
    // With answers {"ok", none} the result is INCOMPLETE, while {none, none} with no set_resp
    // entries at all stays OK; a refusal such as {"read_only", none} wins over both.
    if (anyAnswer && std::any_of(answers.begin(), answers.end(), leftOut)) {
        return ExitCode::INCOMPLETE;
    }
    return ExitCode::OK;
}

// What the server holds after the write, by name, and with `typed` the types its descriptions
// give, so that JSON shows a stored value as get --json does.
struct StoredValues {
    std::map<std::string, std::optional<std::string>> values;
    VariableTypes types;

    boost::json::value json(const std::string &name) const
    {
        const std::optional<std::string> &value = values.at(name);
        // A name with no stored value becomes JSON null.
        return value ? types.value(name, *value) : boost::json::value(nullptr);
    }
    boost::json::value typeName(const std::string &name) const { return types.typeName(name); }
};

StoredValues readBack(ServerSession &session, const std::vector<std::string> &names, bool typed)
{
    // Duplicates are dropped in first-seen order, so a name written twice is read once and both of
    // its rows look up the same map entry.
    std::vector<std::string> once;
    for (const std::string &name : names) {
        if (std::find(once.begin(), once.end(), name) == once.end()) {
            once.push_back(name);
        }
    }
    StoredValues stored;
    // Types are asked for only with JSON output, so the table output skips that request.
    if (typed) {
        stored.types = VariableTypes::ask(session, once);
    }
    for (auto &[name, value] : ValueReader(once).read(session)) {
        stored.values.emplace(std::move(name), std::move(value));
    }
    return stored;
}

} // namespace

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
           "(its \"set_resp\") is shown beside it, matched by position: a name written twice has a row, and an "
           "answer, for each time. The exit status is 7 when the server refuses a value (any answer other than "
           "\"ok\", such as read_only, out_of_range or bad_value) or answers with an error, and 5 when it answers "
           "some names and leaves others out. A server that says nothing per name (the protocol does not ask it "
           "to) leaves the exit status at 0."
           "\n\n"
           "With --read-back a \"get\" of the written names follows the write, and the STORED column shows what "
           "the server holds then, which may differ from what was sent (1 for 1.5). With --json each write gains "
           "\"stored\" and \"type\", typed as get --json types a value (the descriptions are asked first). A name the "
           "server leaves out of that answer shows as missing and makes the exit status 5, unless a refused value "
           "made it 7; a read-back that fails ends with that failure's status, after the write's rows."
           "\n\n"
           "Values are checked before anything is sent: a NAME=VALUE without '=', a name with other characters "
           "than letters, digits, '_' and '.', or a value ending in a backslash is refused with exit status 2.";
}

void SetCommand::addOptions(boost::program_options::options_description &options) const
{
    ServerOptions::add(options);
    options.add_options() //
        (READ_BACK, "after the write, read the written names and show the values the server stored");
}

ExitCode SetCommand::run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                         const RunContext &context) const
{
    std::vector<VariableArguments::Assignment> values;
    std::vector<std::string> names;
    // operands[0] is the server address; every later operand is one assignment, parsed and checked
    // before any connection is opened.
    for (auto operand = operands.begin() + 1; operand != operands.end(); ++operand) {
        values.push_back(VariableArguments::parseAssignment(*operand));
        names.push_back(values.back().name);
    }
    // All assignments go into a single command, so the write is one exchange.
    const vxprotocol::Command request = VariableArguments::assignments(values);
    ServerSession session = ServerOptions::open(options, operands[0], context);
    // exchange rather than request: a missing set_resp is judged below, where server errors make
    // it a refusal instead of a communication failure.
    const ServerSession::Commands response = session.exchange(request);
    const std::string server = session.address().text();
    const std::string errors = serverErrors(response);
    if (!hasCommand(response, vxprotocol::CMD_NAME_SET_RESP)) {
        if (!errors.empty()) {
            throw CliError(ExitCode::VALUE_REFUSED, server + ": the server refused the write: " + printable(errors));
        }
        throw CliError(ExitCode::COMMUNICATION,
                       server + ": the answer has no " + std::string(vxprotocol::CMD_NAME_SET_RESP));
    }
    const AnswerList answered = answerList(response, vxprotocol::CMD_NAME_SET_RESP, server);
    const Answers answers = answersByPosition(names, answered);
    // answered.empty() marks a server that says nothing per name; error commands alone already
    // make the verdict VALUE_REFUSED.
    ExitCode code = writeVerdict(answers, !answered.empty(), !errors.empty());

    std::optional<StoredValues> stored;
    std::optional<CliError> readBackFailure;
    // The verdict is fixed before the read-back, so names missing from the read-back can only turn
    // OK into INCOMPLETE later.
    if (options.count(READ_BACK) != 0) {
        try {
            stored = readBack(session, names, context.json);
        } catch (const CliError &e) {
            // The write's rows are still worth showing; the failure ends the run after them.
            readBackFailure = e;
        }
    }
    if (context.json) {
        boost::json::array writes;
        for (std::size_t i = 0; i < values.size(); ++i) {
            boost::json::object write{{"name", jsonText(values[i].name)},
                                      {"value", jsonText(values[i].value)},
                                      {"answer", answers[i] ? jsonText(*answers[i]) : boost::json::value(nullptr)}};
            if (stored) {
                write["stored"] = stored->json(values[i].name);
                write["type"] = stored->typeName(values[i].name);
            }
            writes.push_back(std::move(write));
        }
        printJsonLine(context.out, {{"command", "set"}, {"server", jsonText(server)}, {"writes", std::move(writes)}});
    } else {
        std::vector<std::string> header{"NAME", "VALUE", "ANSWER"};
        if (stored) {
            header.emplace_back("STORED");
        }
        TextTable table(std::move(header));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // "-" marks a position the server gave no answer for.
            std::vector<std::string> row{values[i].name, values[i].value, answers[i].value_or("-")};
            if (stored) {
                // A name the read-back did not bring shows as "(missing)".
                row.push_back(stored->values.at(values[i].name).value_or("(missing)"));
            }
            table.addRow(std::move(row));
        }
        table.print(context.out);
    }

    // Thrown only after printing, so the write's rows are shown; the read-back's own status
    // replaces the write's verdict.
    if (readBackFailure) {
        throw *readBackFailure;
    }
    // Error commands already set VALUE_REFUSED in writeVerdict; throwing here also carries their
    // text.
    if (!errors.empty()) {
        throw CliError(ExitCode::VALUE_REFUSED, server + ": the server answered with an error: " + printable(errors));
    }
    // Only an OK write is lowered: if both writes answered "ok" but the read-back lacks one name,
    // the result is INCOMPLETE, while a refused or incomplete status stays as it is.
    if (stored && code == ExitCode::OK &&
        std::any_of(stored->values.begin(), stored->values.end(), [](const auto &entry) { return !entry.second; })) {
        code = ExitCode::INCOMPLETE;
    }
    return code;
}

} // namespace vezedcli
