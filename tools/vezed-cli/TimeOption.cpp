/*
 * Turns a time option's text into milliseconds through vxrecords::parseJournalTime. An absent
 * option gives nothing, and text that does not parse gives a usage CliError naming the option and
 * quoting the text.
 */
#include "TimeOption.h"

#include "CliError.h"

#include "vxrecords/JournalRecord.h"

#include <string>

namespace vezedcli {

std::optional<std::int64_t> timeOption(const boost::program_options::variables_map &options, const char *name)
{
    // count is 0 when the option was not given on the command line.
    if (!options.count(name)) {
        return std::nullopt;
    }
    const std::string &text = options[name].as<std::string>();
    const std::optional<std::int64_t> ms = vxrecords::parseJournalTime(text);
    if (!ms) {
        throw CliError(ExitCode::USAGE, "--" + std::string(name) +
                                            " takes a date or an RFC 3339 time "
                                            "(2026-12-14, 2026-12-14T08:00:00Z, 2026-12-14T09:00+01:00), not \"" +
                                            text + "\"");
    }
    return ms;
}

} // namespace vezedcli
