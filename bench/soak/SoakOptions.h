#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vezedsoak {

// What one soak run does; the defaults are the long run, CTest asks for a short one.
struct SoakOptions {
    std::uint64_t cycles = 100000;
    int intervalMs = 10;
    // A fault begins every this many cycles, the kinds taken in turn.
    std::uint64_t faultPeriod = 1000;
    // How long each fault lasts: longer than the write limit, so writes made as it begins
    // reach the limit while the server cannot take them.
    int faultMs = 2000;
    std::size_t variables = 200;
    double writesPerSecond = 20.0;
    // The profile's write limit; 0 keeps every write until it is sent.
    int writeLimitMs = 1000;
    int timeoutMs = 250;
    // Cycles before the start reading; unset: one round of every fault kind, at most half
    // the run.
    std::optional<std::uint64_t> warmupCycles;

    std::uint64_t warmup() const;
    // By then every write has its outcome: sent once the fault it met is over, or dropped at
    // the limit, with many cycles' time-outs to spare.
    std::chrono::milliseconds outcomeBound() const;
    // The run gives up after this long, whatever the worker does.
    int wallLimitSeconds() const;
};

// Fills the options from the command line. Returns an exit code when the program should end
// at once (help printed: 0, bad arguments: 2), nothing when it should run.
std::optional<int> parseSoakOptions(int argc, char **argv, SoakOptions &options);

} // namespace vezedsoak
