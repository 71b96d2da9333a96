#pragma once

#include <string>
#include <string_view>

namespace vezedcli {

// Texts from servers and downloaded files are untrusted: they reach a terminal or a JSON
// parser only after these.

// Valid UTF-8 stays as it is, except control characters, which become "\xNN" (so an escape
// sequence in a variable's value cannot drive the terminal), and tabs, which become blanks;
// bytes that are no UTF-8 become "\xNN" too.
std::string printable(std::string_view text);

// Valid UTF-8 as it is; each byte that is no UTF-8 becomes U+FFFD, so JSON output stays valid.
std::string validUtf8(std::string_view text);

// The text of a library exception without the source location it begins with, nor the
// locations of library texts quoted after a ": " within it.
std::string withoutLocation(std::string_view text);

} // namespace vezedcli
