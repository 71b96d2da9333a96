#pragma once

#include <string>

namespace vezed {

// The text of the exception being handled, for a log record; Boost's own account (with the
// throw site) where it is one of Boost's. Call only inside a catch block.
std::string describeCurrentException();

} // namespace vezed
