#include "JsonOutput.h"

#include "TerminalText.h"

#include <boost/json/serialize.hpp>

#include <ostream>

namespace vezedcli {

boost::json::value jsonText(std::string_view text)
{
    return boost::json::value(validUtf8(text));
}

void printJsonLine(std::ostream &out, const boost::json::object &object)
{
    out << boost::json::serialize(object) << '\n' << std::flush;
}

} // namespace vezedcli
