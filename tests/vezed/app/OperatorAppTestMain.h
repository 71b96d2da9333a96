#pragma once

#include "WorkingDirectory.h"

#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/operators/OperatorRoster.h"
#include "vezed/operators/OperatorsFile.h"
#include "vezed/operators/PinHash.h"

#include <QTest>

#include <cstring>
#include <utility>
#include <vector>

namespace vezedtest {

// A PIN hash that costs next to nothing: the tests check who may act, not scrypt's strength.
inline constexpr vezed::PinHashCost CHEAP_PIN_COST{10, 8, 1};

struct TestOperator {
    const char *name;
    vezed::OperatorRole role;
    const char *pin;
};

// Runs a Qt Test object in the whole application, in a fresh working directory that holds these
// operators; "--without-operators" on the command line leaves them out (the same table in a
// panel without operators) and clears `withOperators`.
template <typename Test>
int execWithOperators(int argc, char **argv, const std::vector<TestOperator> &operators, bool &withOperators)
{
    std::vector<char *> arguments(argv, argv + argc);
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (std::strcmp(*it, "--without-operators") == 0) {
            withOperators = false;
            arguments.erase(it);
            break;
        }
    }
    int count = static_cast<int>(arguments.size());
    WorkingDirectory workingDirectory;
    if (!workingDirectory.isValid()) {
        return 2;
    }
    if (withOperators) {
        vezed::OperatorRoster roster;
        for (const TestOperator &entry : operators) {
            roster.add({entry.name, entry.role, vezed::hashPin(entry.pin, CHEAP_PIN_COST)});
        }
        if (!vezed::OperatorsFile::save(QStringLiteral("operators.json"), roster)) {
            return 2;
        }
    }
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(count, arguments.data());
    Test test;
    return QTest::qExec(&test, count, arguments.data());
}

} // namespace vezedtest
