/*
 * Maps each role to its word and back; parsing takes only an exact, case-sensitive match of one of
 * the three words.
 */
#include "vezed/operators/OperatorRole.h"

namespace vezed {

std::string_view operatorRoleName(OperatorRole role)
{
    switch (role) {
    case OperatorRole::Viewer:
        return "viewer";
    case OperatorRole::Operator:
        return "operator";
    case OperatorRole::Engineer:
        return "engineer";
    }
    // A value outside the enum gives the lowest role's word.
    return "viewer";
}

std::optional<OperatorRole> parseOperatorRole(std::string_view name)
{
    for (const OperatorRole role : {OperatorRole::Viewer, OperatorRole::Operator, OperatorRole::Engineer}) {
        if (operatorRoleName(role) == name) {
            return role;
        }
    }
    return std::nullopt;
}

} // namespace vezed
