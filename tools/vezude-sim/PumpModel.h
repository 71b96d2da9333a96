#pragma once

#include <chrono>
#include <cstdint>

namespace vezudesim {

// A tank filled by a pump and drained through a pipe, with a two-point controller: the pump
// starts when the level falls below demand - hysteresis and stops above demand + hysteresis.
// The model advances in fixed 100 ms steps to whatever time it is asked about, so values
// move between reads without a thread of its own.
class PumpModel {
public:
    struct State {
        std::int32_t demand = 600; // wanted level, in thousandths of the range
        std::int32_t enabled = 1;
        std::int32_t hysteresis = 50;
        std::int32_t inertia = 10;    // steps for the pump output to follow the source
        std::int32_t level = 300;     // out.value
        std::int32_t levelMax = 1000; // out.max
        std::int32_t levelMin = 0;    // out.min
        std::int32_t resistance = 20; // drain per step, in thousandths of the level
        std::int32_t active = 0;      // src.active: the pump runs
        std::int32_t power = 40;      // src.power: inflow per step at full speed
    };

    static constexpr std::chrono::milliseconds STEP{100};

    explicit PumpModel(std::chrono::steady_clock::time_point start);

    // Runs the model up to `now` (at most a few minutes of steps at once).
    void advanceTo(std::chrono::steady_clock::time_point now);
    void step();

    State &state() { return m_state; }
    const State &state() const { return m_state; }

private:
    State m_state;
    std::int32_t m_flow = 0; // current inflow, following power with the inertia
    std::chrono::steady_clock::time_point m_time;
};

} // namespace vezudesim
