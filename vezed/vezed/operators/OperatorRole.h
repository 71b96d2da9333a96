#pragma once

#include <optional>
#include <string_view>

namespace vezed {

// Who may do what, each role all the ones below it may: a Viewer sees values, alarms and
// trends; an Operator also writes values; an Engineer also opens the settings, changes
// profiles and settings, trusts keys, installs projects and follows a moved server.
enum class OperatorRole { Viewer = 0, Operator = 1, Engineer = 2 };

// "viewer", "operator", "engineer": the words the operators file and the journal use.
std::string_view operatorRoleName(OperatorRole role);
std::optional<OperatorRole> parseOperatorRole(std::string_view name);

} // namespace vezed
