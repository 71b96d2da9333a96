#pragma once

#include "ServerSession.h"

#include "vxbase/Type.h"

#include <boost/json/value.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace vezedcli {

// The types a server's descriptions give its variables, so that JSON carries each value typed
// (get, set --read-back and watch alike).
class VariableTypes {
public:
    // Asks the descriptions of `names` (every variable when empty); throws as
    // VariableDescriptions::ask.
    static VariableTypes ask(ServerSession &session, const std::vector<std::string> &names);

    // The value as jsonTypedValue gives it for the variable's type; a variable the server did
    // not describe keeps the text it sent.
    boost::json::value value(const std::string &name, const std::string &text) const;
    // The type's name, or null for a variable the server did not describe.
    boost::json::value typeName(const std::string &name) const;

private:
    std::unordered_map<std::string, vxbase::Type> m_types;
};

} // namespace vezedcli
