/*
 * Table-driven test of the roster's rules: each case builds a roster, makes one change that
 * returns a problem string, and expects that string to be empty exactly when the case says the
 * change is made. A refused change must leave operators() as it was. The refused cases cover a
 * first operator who is not an engineer, a duplicate, control-character or blank name, losing the
 * last engineer while others remain, and an unknown name.
 */
#include "vezed/operators/OperatorRoster.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vezed::OperatorEntry;
using vezed::OperatorRole;
using vezed::OperatorRoster;

OperatorRoster twoOperators()
{
    return OperatorRoster({{"erin", OperatorRole::Engineer, "h1"}, {"otto", OperatorRole::Operator, "h2"}});
}

// made is true when the change should succeed, that is, return an empty problem.
struct RosterCase {
    const char *name;
    std::function<OperatorRoster()> start;
    std::function<std::string(OperatorRoster &)> change;
    bool made;
};

const RosterCase CASES[] = {
    {"FirstOperatorIsAnEngineer", [] { return OperatorRoster(); },
     [](OperatorRoster &r) {
         return r.add({"otto", OperatorRole::Operator, "h"});
     },
     false},
    {"FirstEngineer", [] { return OperatorRoster(); },
     [](OperatorRoster &r) {
         return r.add({"erin", OperatorRole::Engineer, "h"});
     },
     true},
    {"NamesAreUnique", twoOperators,
     [](OperatorRoster &r) {
         return r.add({"otto", OperatorRole::Viewer, "h"});
     },
     false},
    {"NameWithControlCharacter", twoOperators,
     [](OperatorRoster &r) {
         return r.add({"ot\nto", OperatorRole::Viewer, "h"});
     },
     false},
    {"BlankName", twoOperators,
     [](OperatorRoster &r) {
         return r.add({" ", OperatorRole::Viewer, "h"});
     },
     false},
    {"LastEngineerStaysWhileOthersRemain", twoOperators, [](OperatorRoster &r) { return r.remove("erin"); }, false},
    {"LastEngineerKeepsTheRole", twoOperators,
     [](OperatorRoster &r) { return r.setRole("erin", OperatorRole::Operator); }, false},
    {"AnOperatorGoes", twoOperators, [](OperatorRoster &r) { return r.remove("otto"); }, true},
    {"ASecondEngineerLetsTheFirstGo", twoOperators,
     [](OperatorRoster &r) {
         // Its result is not checked; it only makes a second engineer so that erin may be removed.
         r.setRole("otto", OperatorRole::Engineer);
         return r.remove("erin");
     },
     true},
    {"TheOnlyOperatorMayGo",
     [] {
         return OperatorRoster({{"erin", OperatorRole::Engineer, "h"}});
     },
     [](OperatorRoster &r) { return r.remove("erin"); }, true},
    {"UnknownName", twoOperators, [](OperatorRoster &r) { return r.setPinHash("nobody", "h"); }, false},
};

class OperatorRosterRules : public ::testing::TestWithParam<RosterCase> {};

TEST_P(OperatorRosterRules, KeepSomeoneWhoCanManageTheOperators)
{
    OperatorRoster roster = GetParam().start();
    // Copied before the change so a refused change can be compared against it.
    const std::vector<OperatorEntry> before = roster.operators();
    const std::string problem = GetParam().change(roster);
    EXPECT_EQ(problem.empty(), GetParam().made) << problem;
    if (!GetParam().made) {
        EXPECT_EQ(roster.operators(), before) << "a refused change changes nothing";
    }
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Roster, OperatorRosterRules, ::testing::ValuesIn(CASES),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
