#pragma once

#include "vxbase/Type.h"
#include "vxbase/Variant.h"

#include <boost/json/value.hpp>

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace vezedcli {

// A JSON string of untrusted text, made valid UTF-8.
boost::json::value jsonText(std::string_view text);

// Numbers as every JSON reader takes them without loss. Many readers (JavaScript, jq before
// 1.7, Go's default decoding) hold a JSON number in a double, which is exact only up to 2^53:
// an integer beyond that is written as a string of its decimal digits instead, and a double
// that is no number (NaN, Infinity, -Infinity) as that word, which no JSON number can say.
boost::json::value jsonInteger(std::int64_t value);
boost::json::value jsonInteger(std::uint64_t value);
boost::json::value jsonNumber(double value);

// A value of a variable's description (a limit, a default): integers as jsonInteger, texts
// and alerts as strings.
boost::json::value jsonVariant(const vxbase::Variant &value);

// A value as the server wrote it, for a variable of `type`: a text that is exactly a number
// of an integer type (decimal, or hex after "0x") becomes jsonInteger; anything else, text
// and alert types included, stays the string the server sent, so nothing it said is lost.
boost::json::value jsonTypedValue(vxbase::Type type, std::string_view text);

// One object on one line, as scripts read it.
void printJsonLine(std::ostream &out, const boost::json::object &object);

} // namespace vezedcli
