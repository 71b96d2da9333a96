#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

#include <cstdint>

namespace common::utils {

// Modification times as zip entries store them: an MS-DOS date-time in local time, from the
// most significant bit year-1980 (7 bits), month, day, hours, minutes, seconds/2.

// The file's modification time, or empty for a missing file, a non-regular file, a time that
// cannot be read or one outside 1980-2107.
boost::optional<std::uint32_t> getFileDate(const boost::filesystem::path &file);

// Sets the file's modification time; false for an invalid date-time or when it cannot be set.
bool changeFileDate(const boost::filesystem::path &file, std::uint32_t dosDateTime);

} // namespace common::utils
