/*
 * Runs the "history" subcommand over a folder of recorded values. It checks that the folder exists
 * and works out a time window in milliseconds since the epoch. The names default to every name the
 * reader finds in that window. Points are streamed out as CSV rows as they are read, or collected
 * into one JSON array that is printed at the end. The reader's warnings go to standard error after
 * the output, and any warning turns the exit status into INCOMPLETE.
 */
#include "HistoryCommand.h"

#include "JsonOutput.h"
#include "TimeOption.h"

#include "vxrecords/CsvCell.h"
#include "vxrecords/HistoryReader.h"
#include "vxrecords/JournalRecord.h"

#include <boost/json.hpp>
#include <boost/program_options.hpp>

#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

// Milliseconds in a day, which is the default length of the window.
constexpr std::int64_t DAY_MS = 86'400'000;

const char *qualityName(vxrecords::HistoryQuality quality)
{
    switch (quality) {
    case vxrecords::HistoryQuality::Good:
        return "good";
    case vxrecords::HistoryQuality::Stale:
        return "stale";
    case vxrecords::HistoryQuality::Unknown:
        return "unknown";
    }
    // Reached only for a value outside the three enumerators, which is then shown as "unknown".
    return "unknown";
}

} // namespace

std::string HistoryCommand::summary() const
{
    return "Show the values a panel recorded.";
}

std::string HistoryCommand::details() const
{
    return "DIR is the \"history\" folder of a panel's working directory (one SQLite file a day, "
           "\"YYYY-MM-DD.sqlite\"), or a copy of it; it is read while the panel records. Each NAME's "
           "recorded changes are shown, every recorded name without NAME, from --from to --to (a date or an "
           "RFC 3339 time, both inclusive; the last 24 hours by default), with the value the span starts with "
           "first. A value that is stale or unknown has no number: a trend shows a gap there.\n\n"
           "The output is CSV (name, time, value, quality; the default) or, with --json, a JSON array, each "
           "time in UTC (RFC 3339, \"Z\"). In JSON a value no JSON number can hold, an infinite one, is the "
           "string \"Infinity\" or \"-Infinity\". A day file that cannot be read is left out with a warning on "
           "standard error, and the exit status is 5.";
}

void HistoryCommand::addOptions(po::options_description &options) const
{
    options.add_options()("from", po::value<std::string>()->value_name("TIME"), "the first time shown")(
        "to", po::value<std::string>()->value_name("TIME"), "the last time shown")("csv", "CSV (the default)");
}

ExitCode HistoryCommand::run(const po::variables_map &options, const std::vector<std::string> &operands,
                             const RunContext &context) const
{
    const std::filesystem::path folder = operands[0];
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined counts as no
    // folder and gives a usage error.
    if (!std::filesystem::is_directory(folder, error)) {
        throw CliError(ExitCode::USAGE, "no history folder at " + folder.string());
    }
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Both bounds default in order. --to defaults to now, and --from defaults to one day before
    // --to. So --to alone, at noon, shows from noon of the day before up to that noon.
    const std::int64_t to = timeOption(options, "to").value_or(now);
    const std::int64_t from = timeOption(options, "from").value_or(to - DAY_MS);
    // Equal bounds pass, since both ends are inclusive.
    if (from > to) {
        throw CliError(ExitCode::USAGE, "--from is after --to");
    }
    vxrecords::HistoryReader reader(folder);
    std::vector<std::string> names(operands.begin() + 1, operands.end());
    if (names.empty()) {
        names = reader.names(from, to);
    }
    // --csv wins when both --csv and --json are given.
    const bool json = context.json && !options.count("csv");
    boost::json::array rows;
    if (!json) {
        // The header and every CSV row end in "\r\n", the line end of RFC 4180.
        context.out << "name,time,value,quality\r\n";
    }
    for (const std::string &name : names) {
        for (const vxrecords::HistoryPoint &point : reader.points(name, from, to)) {
            const std::string time = vxrecords::formatJournalTime(point.ms);
            if (json) {
                boost::json::object row{
                    {"name", jsonText(name)}, {"time", time}, {"quality", qualityName(point.quality)}};
                // A point without a value is null. jsonNumber writes the infinities as "Infinity"
                // and "-Infinity" and a NaN as "NaN".
                row["value"] = point.value ? jsonNumber(*point.value) : boost::json::value(nullptr);
                rows.push_back(std::move(row));
            } else {
                context.out << vxrecords::csvCell(name) << ',' << time << ',';
                if (point.value) {
                    // The shortest text that reads back as the same number.
                    std::array<char, 32> text{};
                    const auto written = std::to_chars(text.data(), text.data() + text.size(), *point.value);
                    context.out << std::string_view(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
                }
                context.out << ',' << qualityName(point.quality) << "\r\n";
            }
        }
    }
    if (json) {
        context.out << boost::json::serialize(rows) << '\n';
    }
    // Warnings are read only after all points are out, and they go to standard error, so standard
    // output carries nothing but the data.
    for (const std::string &warning : reader.warnings()) {
        std::cerr << "vezed-cli: " << warning << '\n';
    }
    return reader.warnings().empty() ? ExitCode::OK : ExitCode::INCOMPLETE;
}

} // namespace vezedcli
