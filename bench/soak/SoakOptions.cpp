/*
 * Reads the soak run's settings from the command line and works out from them the warm-up length,
 * the longest wait for a write's outcome, and a wall-clock limit for the run. parseSoakOptions
 * fills the options in place. It returns an exit code when the program should stop, after help or
 * bad input, and nothing when the run should go on.
 */
#include "SoakOptions.h"

#include "SoakFault.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <iostream>

namespace vezedsoak {

namespace po = boost::program_options;

std::uint64_t SoakOptions::warmup() const
{
    if (warmupCycles) {
        // A warm-up given on the command line is capped at the run's cycles.
        return std::min(*warmupCycles, cycles);
    }
    // Every path, faults included, has run once before the start reading: the allocator's
    // pools and Qt's caches are then as large as they need to be.
    const std::uint64_t oneRound = SOAK_FAULTS.size() * faultPeriod + faultPeriod / 2;
    // With a fault period of 100: 7 * 100 + 50 = 750 cycles, which ends halfway between faults. It
    // never takes more than half the run.
    return std::min(oneRound, cycles / 2);
}

std::chrono::milliseconds SoakOptions::outcomeBound() const
{
    // For example, faults of 2000 ms, a write limit of 5000, an interval of 100 and a time-out of
    // 1000 give 2000 + 5000 + 22000 + 2000 = 31000 ms.
    return std::chrono::milliseconds(faultMs + writeLimitMs + 20 * (intervalMs + timeoutMs) + 2000);
}

int SoakOptions::wallLimitSeconds() const
{
    // Three times the cycles' own time leaves room for a sanitizer build on a busy machine;
    // each fault adds its length and the time-outs it causes.
    const std::uint64_t faults = faultPeriod == 0 ? 0 : cycles / faultPeriod;
    const std::uint64_t ms = 3 * cycles * static_cast<std::uint64_t>(intervalMs) +
                             faults * static_cast<std::uint64_t>(faultMs + 4 * timeoutMs) +
                             static_cast<std::uint64_t>(writeLimitMs) + 120000;
    // For example, 10000 cycles at 100 ms with a fault every 100 cycles (2000 ms faults, 1000 ms
    // time-out, 5000 ms limit) gives 3000000 + 600000 + 5000 + 120000 ms, or 3725 s. The limit is
    // capped at one day, so it fits in an int.
    return static_cast<int>(std::min<std::uint64_t>(ms / 1000, 24 * 3600));
}

std::optional<int> parseSoakOptions(int argc, char **argv, SoakOptions &options)
{
    // warmup-cycles has no default. It is read into this variable so that, when it is absent,
    // warmupCycles stays empty and warmup() uses one round of the faults.
    std::uint64_t warmup = 0;
    po::options_description described(
        "vezed-soak: the client's connection worker and store against the simulator on 127.0.0.1, with "
        "faults in turn and operator writes throughout; checks descriptors, threads, memory and every write");
    described.add_options()("help,h", "this text")("cycles", po::value(&options.cycles)->default_value(options.cycles),
                                                   "connection cycles to run")(
        "interval-ms", po::value(&options.intervalMs)->default_value(options.intervalMs),
        "communication interval")("fault-period", po::value(&options.faultPeriod)->default_value(options.faultPeriod),
                                  "cycles from one fault to the next (0: no faults)")(
        "fault-ms", po::value(&options.faultMs)->default_value(options.faultMs), "how long each fault lasts")(
        "variables", po::value(&options.variables)->default_value(options.variables), "variables on the panel")(
        "write-rate", po::value(&options.writesPerSecond)->default_value(options.writesPerSecond),
        "operator writes per second")("write-limit-ms",
                                      po::value(&options.writeLimitMs)->default_value(options.writeLimitMs),
                                      "the profile's write limit (0: writes wait until sent)")(
        "timeout-ms", po::value(&options.timeoutMs)->default_value(options.timeoutMs), "time-out of one exchange")(
        "warmup-cycles", po::value(&warmup), "cycles before the start reading (default: one round of the faults)");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, described), values);
        po::notify(values);
    } catch (const po::error &e) {
        std::cerr << "vezed-soak: " << e.what() << "\n" << described << "\n";
        return 2;
    }
    if (values.count("help") != 0) {
        std::cout << described << "\n";
        return 0;
    }
    if (values.count("warmup-cycles") != 0) {
        options.warmupCycles = warmup;
    }
    // Ranges are checked only after parsing; the 9999 cap on variables comes from the names' four
    // digits.
    if (options.cycles == 0 || options.intervalMs <= 0 || options.faultMs < 0 || options.variables == 0 ||
        options.variables > 9999 || options.writesPerSecond < 0 || options.writesPerSecond > 1000 ||
        options.writeLimitMs < 0 || options.timeoutMs <= 0) {
        std::cerr << "vezed-soak: cycles, interval and time-out must be positive, variables 1 to 9999, "
                     "write rate 0 to 1000 per second, fault length and write limit not negative\n";
        return 2;
    }
    // Nothing to return: the caller goes on with the options filled in.
    return std::nullopt;
}

} // namespace vezedsoak
