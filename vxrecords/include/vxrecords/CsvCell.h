#pragma once

#include <string>

namespace vxrecords {

// One CSV cell (RFC 4180 quotes, doubled inner quotes) of untrusted text. A cell a spreadsheet
// would run as a formula (starting with =, +, -, @, a tab or a carriage return) gets a leading
// apostrophe, which makes it text there; a plain number keeps its sign.
std::string csvCell(const std::string &text);

} // namespace vxrecords
