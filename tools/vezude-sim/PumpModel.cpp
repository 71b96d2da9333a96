/*
 * Runs the tank model in whole 100 ms steps, each updating the two-point controller, easing the
 * inflow toward its target and draining in proportion to the level.
 */
#include "PumpModel.h"

#include <algorithm>

namespace vezudesim {

namespace {

constexpr std::int64_t MAX_STEPS_AT_ONCE = 3000; // five minutes; a longer pause just resumes

} // namespace

PumpModel::PumpModel(std::chrono::steady_clock::time_point start) : m_time(start) {}

void PumpModel::advanceTo(std::chrono::steady_clock::time_point now)
{
    // Integer division keeps the remainder: 250 ms gives 2 steps and moves m_time 200 ms, carrying
    // 50 ms; steps beyond MAX_STEPS_AT_ONCE are skipped, not replayed.
    const std::int64_t steps = (now - m_time) / STEP;
    if (steps <= 0) {
        return;
    }
    for (std::int64_t i = 0; i < std::min(steps, MAX_STEPS_AT_ONCE); ++i) {
        step();
    }
    m_time += steps * STEP;
}

void PumpModel::step()
{
    State &s = m_state;
    const std::int32_t low = std::min(s.levelMin, s.levelMax);
    const std::int32_t high = std::max(s.levelMin, s.levelMax);
    if (s.enabled == 0) {
        s.active = 0;
    } else if (s.level < s.demand - s.hysteresis) {
        s.active = 1;
    } else if (s.level > s.demand + s.hysteresis) {
        s.active = 0;
    }
    const std::int32_t target = s.active != 0 ? std::max(0, s.power) : 0;
    const std::int32_t inertia = std::max(1, s.inertia);
    const std::int32_t gap = target - m_flow;
    // Moves 1/inertia of the gap, at least one unit: target 40 from flow 0 with inertia 10 gives
    // +4, and a gap of 5 gives +1.
    std::int32_t change = gap / inertia;
    if (change == 0 && gap != 0) {
        change = gap > 0 ? 1 : -1;
    }
    m_flow += change;
    // The drain is resistance thousandths of the level above low: level 300, low 0, resistance 20
    // drains 6.
    const std::int64_t drain = static_cast<std::int64_t>(s.level - low) * std::clamp(s.resistance, 0, 1000) / 1000;
    const std::int64_t next = static_cast<std::int64_t>(s.level) + m_flow - drain;
    s.level = static_cast<std::int32_t>(std::clamp<std::int64_t>(next, low, high));
}

} // namespace vezudesim
