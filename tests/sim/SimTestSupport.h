#pragma once

#include "SimConfig.h"

#include <regex>
#include <string>

namespace vezedtest {

// A small server: two variables of its own, no demo variables.
inline vezudesim::SimConfig smallConfig()
{
    return vezudesim::parseSimConfig(R"({
        "demo": false,
        "variables": [
            {"name": "T1", "type": "T_INT", "min": "0", "max": "100", "default": "20", "group": "hall"},
            {"name": "RO", "type": "T_STRING", "wr": false, "default": "x;y", "group": "hall"}
        ]})");
}

// The salt of a "credentials_resp" in a response text, or "" when there is none.
inline std::string saltIn(const std::string &response)
{
    std::smatch match;
    static const std::regex salt("credentials_resp\\(salt=([0-9a-f]+);\\)");
    return std::regex_search(response, match, salt) ? match[1].str() : std::string();
}

} // namespace vezedtest
