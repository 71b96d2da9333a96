/*
 * Maps each described variable's name to its type so JSON output can render a value by its type.
 * ask fills the map from VariableDescriptions. value falls back to plain text, and typeName to
 * null, for a name the server did not describe.
 */
#include "VariableTypes.h"

#include "JsonOutput.h"
#include "VariableDescriptions.h"

namespace vezedcli {

VariableTypes VariableTypes::ask(ServerSession &session, const std::vector<std::string> &names)
{
    VariableTypes types;
    for (const vxbase::VariableInfo &info : VariableDescriptions::ask(session, names)) {
        // emplace keeps the first description given for a name.
        types.m_types.emplace(info.getName(), info.getType());
    }
    return types;
}

boost::json::value VariableTypes::value(const std::string &name, const std::string &text) const
{
    const auto type = m_types.find(name);
    return type == m_types.end() ? jsonText(text) : jsonTypedValue(type->second, text);
}

boost::json::value VariableTypes::typeName(const std::string &name) const
{
    const auto type = m_types.find(name);
    return type == m_types.end() ? boost::json::value(nullptr) : boost::json::value(vxbase::getTypeName(type->second));
}

} // namespace vezedcli
