/*
 * Checks AlarmJudge against a table of scenarios. Each scenario builds a judge from a rule and
 * plays timed steps: a value, no data, a condition, a tick, an acknowledgement, or a shelve,
 * enable or service call. After each step the state is checked. The same walk builds the expected
 * transition list, adding an entry each time the expected state differs from the one before, and
 * compares it with takeTransitions. A separate test checks the times the judge keeps for an
 * operator and two refused calls.
 */
#include "vezed/alarms/AlarmJudge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vezed::AlarmCondition;
using vezed::AlarmInput;
using vezed::AlarmJudge;
using vezed::AlarmRule;
using vezed::AlarmState;

using S = AlarmState;

// One step of a scenario: at a time, something happens, then the state is as written.
struct Step {
    // Milliseconds passed to the judge as its current time; each scenario lists its steps in
    // increasing order.
    std::int64_t atMs;
    std::function<void(AlarmJudge &, std::int64_t)> act;
    AlarmState expected;
};

// A present sample of v with the third field false; that third field is what when() sets for When
// rules.
std::function<void(AlarmJudge &, std::int64_t)> value(double v)
{
    return [v](AlarmJudge &judge, std::int64_t now) { judge.observe(now, AlarmInput{true, v, false}); };
}

std::function<void(AlarmJudge &, std::int64_t)> noData()
{
    // A default-constructed input stands for no data; the stale scenario shows that it moves the
    // judge to NoData.
    return [](AlarmJudge &judge, std::int64_t now) { judge.observe(now, AlarmInput{}); };
}

std::function<void(AlarmJudge &, std::int64_t)> when(bool condition)
{
    return [condition](AlarmJudge &judge, std::int64_t now) { judge.observe(now, AlarmInput{true, 0, condition}); };
}

// Time passes with no new sample; on and off delays and shelves expire on a tick.
const auto tick = [](AlarmJudge &judge, std::int64_t now) { judge.tick(now); };
const auto acknowledge = [](AlarmJudge &judge, std::int64_t now) { judge.acknowledge(now); };

struct Scenario {
    const char *name;
    AlarmRule rule;
    std::vector<Step> steps;
};

// Lets gtest print a scenario by its name in failure output.
std::ostream &operator<<(std::ostream &out, const Scenario &scenario)
{
    return out << scenario.name;
}

// High at limit 90. The fields after the limit are the deadband and the on and off delays in ms,
// as the scenarios below use them. All are zero here, so each sample counts at once.
const AlarmRule HIGH_90{AlarmCondition::High, 90, 0, 0, 0};

// Worked numbers: with a 5000 ms on delay, the dip at 3000 restarts the wait from the rise at
// 4000, so the alarm comes at 4000 + 5000 = 9000 and not at 8999. With a 2000 ms off delay, the
// last dip at 1100 returns at 3100. With deadband 2, a High 90 alarm stays active until the value
// drops below 88, so 88.5 holds it and 87.9 ends it. Because that alarm was acknowledged, it goes
// straight to Normal.
const Scenario SCENARIOS[] = {
    {"NoDataUntilAValueCame", HIGH_90, {{0, tick, S::NoData}, {10, value(50), S::Normal}}},
    {"ActiveAcknowledgedReturned",
     HIGH_90,
     {{0, value(50), S::Normal},
      {10, value(95), S::ActiveUnacknowledged},
      {20, acknowledge, S::ActiveAcknowledged},
      {30, value(80), S::Normal}}},
    {"ReturnedBeforeAcknowledge",
     HIGH_90,
     {{0, value(95), S::ActiveUnacknowledged},
      {10, value(80), S::ReturnedUnacknowledged},
      {20, value(96), S::ActiveUnacknowledged},
      {30, value(80), S::ReturnedUnacknowledged},
      {40, acknowledge, S::Normal}}},
    {"OnDelayNeedsTheConditionThroughout",
     {AlarmCondition::High, 90, 0, 5000, 0},
     {{0, value(95), S::Normal},
      {3000, value(80), S::Normal},
      {4000, value(95), S::Normal},
      {8999, tick, S::Normal},
      {9000, tick, S::ActiveUnacknowledged}}},
    {"OffDelayHoldsAShortDip",
     {AlarmCondition::High, 90, 0, 0, 2000},
     {{0, value(95), S::ActiveUnacknowledged},
      {100, value(80), S::ActiveUnacknowledged},
      {1000, value(95), S::ActiveUnacknowledged},
      {1100, value(80), S::ActiveUnacknowledged},
      {3100, tick, S::ReturnedUnacknowledged}}},
    {"ChatteringInsideTheDeadbandIsOneAlarm",
     {AlarmCondition::High, 90, 2, 0, 0},
     {{0, value(91), S::ActiveUnacknowledged},
      {10, acknowledge, S::ActiveAcknowledged},
      {20, value(89), S::ActiveAcknowledged},
      {30, value(90.5), S::ActiveAcknowledged},
      {40, value(88.5), S::ActiveAcknowledged},
      {50, value(87.9), S::Normal}}},
    {"LowLimitMirrors",
     {AlarmCondition::LowLow, 10, 1, 0, 0},
     {{0, value(9), S::ActiveUnacknowledged},
      {10, value(10.5), S::ActiveUnacknowledged},
      {20, value(11.5), S::ReturnedUnacknowledged}}},
    {"WhenFollowsTheProjectsCondition",
     {AlarmCondition::When, 0, 0, 0, 0},
     {{0, when(false), S::Normal},
      {10, when(true), S::ActiveUnacknowledged},
      {20, when(false), S::ReturnedUnacknowledged}}},
    {"StaleIsNoDataAndNoReturnIsClaimed",
     HIGH_90,
     {{0, value(95), S::ActiveUnacknowledged},
      {10, noData(), S::NoData},
      {20, tick, S::NoData},
      {30, value(95), S::ActiveUnacknowledged},
      {40, noData(), S::NoData},
      {50, value(80), S::ReturnedUnacknowledged}}},
    {"NotANumberIsNoDataNotAReturn",
     HIGH_90,
     {{0, value(95), S::ActiveUnacknowledged},
      {10, value(std::nan("")), S::NoData},
      {20, value(95), S::ActiveUnacknowledged}}},
    {"ShelvedUntilItRunsOut",
     HIGH_90,
     {{0, value(95), S::ActiveUnacknowledged},
      {10, [](AlarmJudge &j, std::int64_t now) { j.shelve(now, now + 60'000); }, S::Shelved},
      {20, value(80), S::Shelved},
      {30, value(97), S::Shelved},
      {60'009, tick, S::Shelved},
      {60'010, tick, S::ActiveUnacknowledged}}},
    {"AShelfEndsAtTheLongestAllowed",
     AlarmRule{AlarmCondition::High, 90, 0, 0, 0, 60'000},
     {{0, value(95), S::ActiveUnacknowledged},
      {10, [](AlarmJudge &j, std::int64_t now) { j.shelve(now, now + 10 * 3'600'000); }, S::Shelved},
      {60'009, tick, S::Shelved},
      {60'010, tick, S::ActiveUnacknowledged}}},
    {"ANegativeDeadbandIsNoneNotAnEarlyReturn",
     AlarmRule{AlarmCondition::High, 90, -50, 0, 0},
     {{0, value(95), S::ActiveUnacknowledged}, {10, value(95), S::ActiveUnacknowledged}}},
    {"ADeadbandThatIsNoNumberIsNone",
     AlarmRule{AlarmCondition::Low, 10, std::nan(""), 0, 0},
     {{0, value(5), S::ActiveUnacknowledged},
      {10, value(5), S::ActiveUnacknowledged},
      {20, value(11), S::ReturnedUnacknowledged}}},
    {"UnshelveShowsTheStateNow",
     HIGH_90,
     {{0, value(50), S::Normal},
      {10, [](AlarmJudge &j, std::int64_t now) { j.shelve(now, now + 60'000); }, S::Shelved},
      {20, value(95), S::Shelved},
      {30, [](AlarmJudge &j, std::int64_t now) { j.unshelve(now); }, S::ActiveUnacknowledged}}},
    {"SuppressedForgetsWhatWasBefore",
     HIGH_90,
     {{0, value(95), S::ActiveUnacknowledged},
      {10, [](AlarmJudge &j, std::int64_t now) { j.setEnabled(false, now); }, S::Suppressed},
      {20, value(96), S::Suppressed},
      {30, acknowledge, S::Suppressed},
      {40, [](AlarmJudge &j, std::int64_t now) { j.setEnabled(true, now); }, S::Normal},
      {50, value(96), S::ActiveUnacknowledged}}},
    {"OutOfServiceLiesOverEverything",
     HIGH_90,
     {{0, value(95), S::ActiveUnacknowledged},
      {10, [](AlarmJudge &j, std::int64_t now) { j.setOutOfService(true, now); }, S::OutOfService},
      {20, [](AlarmJudge &j, std::int64_t now) { j.shelve(now, now + 1000); }, S::OutOfService},
      {30, noData(), S::OutOfService},
      {40, [](AlarmJudge &j, std::int64_t now) { j.setOutOfService(false, now); }, S::NoData}}},
};

class AlarmJudgeTransitions : public ::testing::TestWithParam<Scenario> {};

TEST_P(AlarmJudgeTransitions, FollowTheStates)
{
    AlarmJudge judge(GetParam().rule);
    // Starts from the judge's initial state and tracks the last expected state, so a transition is
    // expected only when a step changes it.
    AlarmState shown = judge.state();
    std::vector<vezed::AlarmTransition> expected;
    for (const Step &step : GetParam().steps) {
        step.act(judge, step.atMs);
        EXPECT_EQ(judge.state(), step.expected)
            << "at " << step.atMs << " ms: " << vezed::alarmStateName(judge.state());
        // A step that leaves the state as it was adds nothing; in OffDelayHoldsAShortDip the steps
        // at 100, 1000 and 1100 stay ActiveUnacknowledged and add no entries.
        if (step.expected != shown) {
            expected.push_back({step.atMs, shown, step.expected});
            shown = step.expected;
        }
    }
    // The second call must come back empty, so handing the transitions over also clears them in
    // the judge.
    EXPECT_EQ(judge.takeTransitions(), expected) << "each change of state once, at its time";
    EXPECT_TRUE(judge.takeTransitions().empty());
}

// The generator names each instance after its scenario, so the names in the table must be valid
// gtest test names.
INSTANTIATE_TEST_SUITE_P(Alarm, AlarmJudgeTransitions, ::testing::ValuesIn(SCENARIOS),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(AlarmJudge, KeepsTheTimesAnOperatorIsShown)
{
    AlarmJudge judge(HIGH_90);
    // Active at 1000, acknowledged at 2000 and back under 90 at 3000. The judge ends in Normal,
    // yet all three times stay readable.
    judge.observe(1000, {true, 95, false});
    judge.acknowledge(2000);
    judge.observe(3000, {true, 50, false});
    EXPECT_EQ(judge.activeSinceMs(), 1000);
    EXPECT_EQ(judge.acknowledgedAtMs(), 2000);
    EXPECT_EQ(judge.returnedAtMs(), 3000);
    EXPECT_FALSE(judge.acknowledge(4000)) << "nothing left to acknowledge";
    EXPECT_FALSE(judge.shelve(4000, 4000)) << "a shelf must end after now";
}

} // namespace
