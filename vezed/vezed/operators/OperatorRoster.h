#pragma once

#include "vezed/operators/OperatorRole.h"

#include <string>
#include <string_view>
#include <vector>

namespace vezed {

struct OperatorEntry {
    std::string name;
    OperatorRole role = OperatorRole::Viewer;
    // hashPin()'s text; never the PIN.
    std::string pinHash;

    bool operator==(const OperatorEntry &) const = default;
};

// The panel's operators and the rules that keep someone able to administer them: names are
// unique, the first operator is an Engineer, and the last Engineer can be neither removed nor
// given a lower role. Each change gives an empty text when made, else why not (in English;
// the page shows its translation).
class OperatorRoster {
public:
    OperatorRoster() = default;
    explicit OperatorRoster(std::vector<OperatorEntry> operators) : m_operators(std::move(operators)) {}

    const std::vector<OperatorEntry> &operators() const { return m_operators; }
    const OperatorEntry *find(std::string_view name) const;
    bool empty() const { return m_operators.empty(); }

    std::string add(OperatorEntry entry);
    std::string remove(std::string_view name);
    std::string setRole(std::string_view name, OperatorRole role);
    std::string setPinHash(std::string_view name, std::string pinHash);

    // The rule an operator's name follows: 1 to 64 characters, no control characters, not
    // blank at either end. An empty text when `name` follows it.
    static std::string nameProblem(std::string_view name);

private:
    OperatorEntry *findEntry(std::string_view name);
    int engineers() const;

    std::vector<OperatorEntry> m_operators;
};

} // namespace vezed
