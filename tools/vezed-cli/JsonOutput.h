#pragma once

#include <boost/json/value.hpp>

#include <iosfwd>
#include <string_view>

namespace vezedcli {

// A JSON string of untrusted text, made valid UTF-8.
boost::json::value jsonText(std::string_view text);

// One object on one line, as scripts read it.
void printJsonLine(std::ostream &out, const boost::json::object &object);

} // namespace vezedcli
