/*
 * Keeps the operators in a vector in the order they were added and checks each change before
 * making it: a refused change leaves the list as it was and returns the reason. Lookups are
 * linear, by exact name. The vector constructor takes its entries unchecked.
 */
#include "vezed/operators/OperatorRoster.h"

#include <algorithm>
#include <utility>

namespace vezed {

const OperatorEntry *OperatorRoster::find(std::string_view name) const
{
    const auto it = std::find_if(m_operators.begin(), m_operators.end(),
                                 [name](const OperatorEntry &entry) { return entry.name == name; });
    return it == m_operators.end() ? nullptr : &*it;
}

OperatorEntry *OperatorRoster::findEntry(std::string_view name)
{
    // Reuses the const lookup; casting const away holds because `*this` is not const here.
    return const_cast<OperatorEntry *>(std::as_const(*this).find(name));
}

int OperatorRoster::engineers() const
{
    return static_cast<int>(std::count_if(m_operators.begin(), m_operators.end(), [](const OperatorEntry &entry) {
        return entry.role == OperatorRole::Engineer;
    }));
}

std::string OperatorRoster::nameProblem(std::string_view name)
{
    const bool control =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // The 64 counts bytes, so a name of 40 two-byte UTF-8 characters (80 bytes) is refused; such
    // bytes are all 0x80 or above and never count as control characters.
    if (name.empty() || name.size() > 64 || control || name.front() == ' ' || name.back() == ' ') {
        return "An operator's name is 1 to 64 characters, without control characters or blanks at either end.";
    }
    return {};
}

std::string OperatorRoster::add(OperatorEntry entry)
{
    if (std::string problem = nameProblem(entry.name); !problem.empty()) {
        return problem;
    }
    if (find(entry.name) != nullptr) {
        return "There is an operator of that name already.";
    }
    // Only an empty roster checks the role: a first Viewer or Operator is refused.
    if (m_operators.empty() && entry.role != OperatorRole::Engineer) {
        return "The first operator is an Engineer, so that someone can manage the operators.";
    }
    m_operators.push_back(std::move(entry));
    return {};
}

std::string OperatorRoster::remove(std::string_view name)
{
    const OperatorEntry *entry = find(name);
    if (entry == nullptr) {
        return "There is no operator of that name.";
    }
    // An Engineer alone in the roster may go, leaving it empty.
    if (entry->role == OperatorRole::Engineer && engineers() == 1 && m_operators.size() > 1) {
        return "The last Engineer cannot be removed while other operators remain.";
    }
    // The index comes from the pointer's distance to the vector's start, since find() gives a
    // const pointer into it.
    m_operators.erase(m_operators.begin() + (entry - m_operators.data()));
    return {};
}

std::string OperatorRoster::setRole(std::string_view name, OperatorRole role)
{
    OperatorEntry *entry = findEntry(name);
    if (entry == nullptr) {
        return "There is no operator of that name.";
    }
    // Unlike remove(), demoting the last Engineer is refused even when nobody else remains.
    if (entry->role == OperatorRole::Engineer && role != OperatorRole::Engineer && engineers() == 1) {
        return "The last Engineer keeps the role.";
    }
    entry->role = role;
    return {};
}

std::string OperatorRoster::setPinHash(std::string_view name, std::string pinHash)
{
    OperatorEntry *entry = findEntry(name);
    if (entry == nullptr) {
        return "There is no operator of that name.";
    }
    entry->pinHash = std::move(pinHash);
    return {};
}

} // namespace vezed
