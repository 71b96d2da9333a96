/*
 * Runs the "journal" subcommand with two actions on a journal folder. "verify" calls verifyJournal
 * and reports files, records, breaks and torn records, as one JSON line or as a table. It exits
 * JOURNAL_BROKEN unless the chain is intact. "export" hands the --from/--to range and the output
 * format to exportJournal, which writes straight to the output stream. A JournalException from
 * either action becomes a usage error carrying its text, and an unknown action is a usage error
 * too.
 */
#include "JournalCommand.h"

#include "JsonOutput.h"
#include "TextTable.h"
#include "TimeOption.h"

#include "vxrecords/JournalException.h"
#include "vxrecords/JournalExport.h"
#include "vxrecords/JournalRecord.h"
#include "vxrecords/JournalVerifier.h"

#include <boost/json.hpp>
#include <boost/program_options.hpp>

#include <ostream>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

// Turns problems or notes into JSON objects with file, line and what. A seq of 0 is taken as "no
// record number", and then "record" is left out.
boost::json::array jsonPlaces(const std::vector<vxrecords::JournalProblem> &places)
{
    boost::json::array array;
    for (const vxrecords::JournalProblem &place : places) {
        boost::json::object object{
            {"file", jsonText(place.file)}, {"line", place.line}, {"what", jsonText(place.what)}};
        if (place.seq != 0) {
            object["record"] = place.seq;
        }
        array.push_back(std::move(object));
    }
    return array;
}

std::string placeText(const vxrecords::JournalProblem &place)
{
    return place.file + " line " + std::to_string(place.line) +
           (place.seq != 0 ? " (record " + std::to_string(place.seq) + ")" : "") + ": " + place.what;
}

ExitCode verify(const std::string &folder, const RunContext &context)
{
    const vxrecords::JournalVerification verification = vxrecords::verifyJournal(folder);
    if (context.json) {
        // The JSON carries every problem, while the table shows only the first. The notes appear
        // as "torn_records".
        printJsonLine(context.out, {{"command", "journal verify"},
                                    {"folder", jsonText(folder)},
                                    {"files", verification.files},
                                    {"records", verification.records},
                                    {"intact", verification.intact()},
                                    {"problems", jsonPlaces(verification.problems)},
                                    {"torn_records", jsonPlaces(verification.notes)}});
    } else {
        // An empty header list gives a table of label/value rows.
        TextTable table({});
        table.addRow({"files", std::to_string(verification.files)});
        table.addRow({"records", std::to_string(verification.records)});
        table.addRow({"links", verification.intact() ? "every link holds" : "broken"});
        if (!verification.intact()) {
            // front() needs problems to be non-empty whenever intact() is false.
            table.addRow({"first break", placeText(verification.problems.front())});
            if (verification.problems.size() > 1) {
                // The number of breaks is shown only when there is more than one.
                table.addRow({"breaks", std::to_string(verification.problems.size())});
            }
        }
        // Torn records are listed whether the chain is intact or not; they never make it broken.
        for (const vxrecords::JournalProblem &note : verification.notes) {
            table.addRow({"torn record", placeText(note) + ", acknowledged at the next start"});
        }
        table.print(context.out);
    }
    return verification.intact() ? ExitCode::OK : ExitCode::JOURNAL_BROKEN;
}

} // namespace

std::string JournalCommand::summary() const
{
    return "Check the links of the panel's operator journal, or export its records.";
}

std::string JournalCommand::details() const
{
    return "DIR is the \"journal\" folder of a panel's working directory (one file a day, \"YYYY-MM-DD.log\"), "
           "or a copy of it. Every record carries the SHA-256 of the record before it.\n\n"
           "journal verify DIR follows every link, oldest file first, and exits 0 only when every link holds; "
           "otherwise it names the first broken place (file, line and record number) and exits 6. A record "
           "a crash cut short is no break once the panel's next start acknowledged it in the journal; it is "
           "listed. The oldest file's first link is taken as given, since older files go by retention.\n\n"
           "journal export DIR writes the whole records, oldest first, as CSV (the default, with a header "
           "row; a cell a spreadsheet would take for a formula is written as text) or, with --json, as a "
           "JSON array; --from and --to (a date or an RFC 3339 time, both inclusive) choose a time range. "
           "Lines that are not whole records are left out: verify names them.";
}

void JournalCommand::addOptions(po::options_description &options) const
{
    options.add_options()("from", po::value<std::string>()->value_name("TIME"),
                          "export: records from this time on (a date or an RFC 3339 time)")(
        "to", po::value<std::string>()->value_name("TIME"),
        "export: records up to this time")("csv", "export: CSV (the default)");
}

ExitCode JournalCommand::run(const po::variables_map &options, const std::vector<std::string> &operands,
                             const RunContext &context) const
{
    // minOperands and maxOperands, both 2, ensure that operands[0] and operands[1] exist.
    const std::string &action = operands[0];
    const std::string &folder = operands[1];
    try {
        if (action == "verify") {
            return verify(folder, context);
        }
        if (action == "export") {
            // Each bound is an optional time from timeOption, and either may be absent.
            const vxrecords::JournalExportRange range{timeOption(options, "from"), timeOption(options, "to")};
            // CSV is chosen unless --json is given without --csv, the same precedence as history.
            const bool csv = options.count("csv") || !context.json;
            vxrecords::exportJournal(folder, range,
                                     csv ? vxrecords::JournalExportFormat::Csv : vxrecords::JournalExportFormat::Json,
                                     context.out);
            return ExitCode::OK;
        }
    } catch (const vxrecords::JournalException &e) {
        // The library's own message is kept and only the exit status changes.
        throw CliError(ExitCode::USAGE, e.what());
    }
    // Reached only when the action is neither "verify" nor "export". The action is quoted as
    // typed.
    throw CliError(ExitCode::USAGE, "journal takes \"verify\" or \"export\", not \"" + action + "\"");
}

} // namespace vezedcli
