#pragma once

#include "ProcessGauge.h"
#include "SoakFault.h"
#include "SoakLog.h"
#include "WriteLedger.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vezedsoak {

// What a run measured, for the report to judge.
struct SoakFigures {
    std::uint64_t cycles = 0;
    std::uint64_t exchangesSucceeded = 0;
    std::uint64_t exchangesFailed = 0;
    std::uint64_t serverRequests = 0;
    std::array<std::uint64_t, SOAK_FAULTS.size()> faultsByKind{};

    // Taken once the warm-up was over, between faults, and after the last cycle asked for.
    std::optional<ProcessReading> start;
    std::uint64_t startCycle = 0;
    std::optional<ProcessReading> end;
    std::uint64_t endCycle = 0;

    WriteLedger::Totals writes;
    // Write ticks that found every variable still waiting for its last outcome.
    std::uint64_t writeTicksSkipped = 0;
    bool writesDrained = false;

    SoakLog::Summary log;

    bool timedOut = false;
    double seconds = 0;

    std::uint64_t faults() const
    {
        std::uint64_t sum = 0;
        for (const std::uint64_t n : faultsByKind) {
            sum += n;
        }
        return sum;
    }
};

} // namespace vezedsoak
