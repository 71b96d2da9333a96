#pragma once

#include <string>

namespace clitest {

// Whether the ECMAScript regular expression `pattern` matches somewhere in `text`.
bool containsPattern(const std::string &text, const std::string &pattern);

} // namespace clitest
