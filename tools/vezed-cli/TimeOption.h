#pragma once

#include <boost/program_options/variables_map.hpp>

#include <cstdint>
#include <optional>

namespace vezedcli {

// The time an option such as --from gives (a date or an RFC 3339 time with its offset), in
// milliseconds since 1970; nothing when the option is not given. Throws CliError (usage) for
// any other text.
std::optional<std::int64_t> timeOption(const boost::program_options::variables_map &options, const char *name);

} // namespace vezedcli
