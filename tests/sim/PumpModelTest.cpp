/*
 * Tests for the simulator's pump model, driven by its public state. Each case builds a model at a
 * fixed time point and moves it either with step() or with advanceTo(). The cases cover the level
 * control around the demand, draining with the pump disabled, and step counting from elapsed time.
 */
#include "PumpModel.h"

#include <gtest/gtest.h>

namespace vezedtest {

using vezudesim::PumpModel;

TEST(PumpModel, ControllerKeepsTheLevelAroundTheDemand)
{
    PumpModel model(std::chrono::steady_clock::time_point{});
    PumpModel::State &s = model.state();
    // Starting from an empty tank makes the controller switch the pump on, and each of the 3000
    // settling steps must keep the level within its limits.
    s.level = 0;
    bool pumped = false;
    for (int i = 0; i < 3000; ++i) {
        model.step();
        pumped = pumped || s.active == 1;
        ASSERT_GE(s.level, s.levelMin);
        ASSERT_LE(s.level, s.levelMax);
    }
    EXPECT_TRUE(pumped);
    // After settling, the level swings within a band around the demand.
    int low = s.levelMax;
    int high = s.levelMin;
    for (int i = 0; i < 600; ++i) {
        model.step();
        low = std::min(low, s.level);
        high = std::max(high, s.level);
    }
    EXPECT_LT(low, s.demand);
    EXPECT_GT(high, s.demand - 2 * s.hysteresis);
    EXPECT_LT(high, s.demand + 4 * s.hysteresis);
}

TEST(PumpModel, DisabledPumpLetsTheTankDrain)
{
    PumpModel model(std::chrono::steady_clock::time_point{});
    PumpModel::State &s = model.state();
    // With the pump disabled it must never run, and the level must fall from 800 to below 100
    // within 1000 steps.
    s.enabled = 0;
    s.level = 800;
    for (int i = 0; i < 1000; ++i) {
        model.step();
    }
    EXPECT_EQ(s.active, 0);
    EXPECT_LT(s.level, 100);
}

TEST(PumpModel, AdvancesByElapsedTimeInFixedSteps)
{
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    PumpModel timed(start);
    PumpModel stepped(start);
    timed.state().level = stepped.state().level = 0;
    timed.advanceTo(start + std::chrono::milliseconds(1050)); // ten whole steps
    for (int i = 0; i < 10; ++i) {
        stepped.step();
    }
    EXPECT_EQ(timed.state().level, stepped.state().level);
    // The extra 49 ms adds no eleventh step, so a partial step is held back rather than rounded
    // up.
    timed.advanceTo(start + std::chrono::milliseconds(1099)); // still inside the tenth step
    EXPECT_EQ(timed.state().level, stepped.state().level);
    timed.advanceTo(start); // time never runs backwards for the model
    EXPECT_EQ(timed.state().level, stepped.state().level);
}

} // namespace vezedtest
