#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vezedbench {

// Every benchmark runs this many times unless --benchmark_repetitions says otherwise. The first
// repetition only warms up (caches, lazily built tables, the QML engine's compiled bindings)
// and counts for nothing; the others are the measurements.
constexpr int DEFAULT_REPETITIONS = 6;

// Console output of the measured repetitions, then one line per (candidate, baseline) pair:
// the candidate's time per iteration as a multiple of the baseline's, both from this run. Each
// measured repetition gives one ratio (candidate's k-th against baseline's k-th); the line
// shows their median, which the limit is judged on, and their spread.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string candidate;
        // Empty when the candidate's figure is itself a ratio: a benchmark that timed both
        // sides in alternating rounds (AlternatingRounds) reports their median ratio.
        std::string baseline;
        double limit; // the candidate may take at most `limit` times the baseline
    };

    explicit RatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    // Keyed by the benchmark's function name; the library's own aggregates are left out, as
    // they would count the warm-up repetition.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> measured;
        for (const Run &run : runs) {
            // A benchmark that gave up says why: its pair then shows as not measured.
            if (run.error_occurred) {
                std::printf("ERROR %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                continue;
            }
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) {
                continue;
            }
            if (run.repetitions > 1 && run.repetition_index == 0) {
                continue;
            }
            m_perIteration[run.run_name.function_name].push_back(timePerIteration(run));
            // A figure other than time (a process's peak memory) comes as a counter; a pair
            // names it as "<function>:<counter>".
            for (const auto &[name, counter] : run.counters) {
                m_perIteration[run.run_name.function_name + ":" + name].push_back(counter.value);
            }
            measured.push_back(run);
        }
        ConsoleReporter::ReportRuns(measured);
    }

    // Whether both sides of every pair ran; a smoke run must show at least that.
    bool everyPairMeasured() const
    {
        for (const Pair &pair : m_pairs) {
            if (ratios(pair).empty()) {
                return false;
            }
        }
        return true;
    }

    // Prints the ratios; returns false when a median is over its limit or a pair is missing.
    bool printRatios() const
    {
        bool ok = true;
        for (const Pair &pair : m_pairs) {
            std::vector<double> values = ratios(pair);
            const std::string name = pair.baseline.empty() ? pair.candidate : pair.candidate + " / " + pair.baseline;
            if (values.empty()) {
                std::printf("RATIO %s: not measured\n", name.c_str());
                ok = false;
                continue;
            }
            std::sort(values.begin(), values.end());
            const std::size_t middle = values.size() / 2;
            const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
            const bool within = median <= pair.limit;
            std::printf("RATIO %s = %.3f (median of %zu, spread %.3f..%.3f, limit %.2f) %s\n", name.c_str(), median,
                        values.size(), values.front(), values.back(), pair.limit, within ? "ok" : "OVER");
            ok = ok && within;
        }
        return ok;
    }

private:
    // A benchmark that runs on its own thread alone is timed by that thread's CPU time: on a
    // machine shared with other jobs, wall time also counts the moments the scheduler gave to
    // them, which fall on whichever side happened to run then. Benchmarks whose work spans
    // other threads or processes say so (UseRealTime), or time themselves (UseManualTime).
    static double timePerIteration(const Run &run)
    {
        return run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
    }

    // One ratio per measured repetition that both sides have.
    std::vector<double> ratios(const Pair &pair) const
    {
        const auto candidate = m_perIteration.find(pair.candidate);
        std::vector<double> values;
        if (candidate == m_perIteration.end()) {
            return values;
        }
        if (pair.baseline.empty()) {
            return candidate->second;
        }
        const auto baseline = m_perIteration.find(pair.baseline);
        if (baseline == m_perIteration.end()) {
            return values;
        }
        const std::size_t count = std::min(candidate->second.size(), baseline->second.size());
        for (std::size_t k = 0; k < count; ++k) {
            if (baseline->second[k] > 0) {
                values.push_back(candidate->second[k] / baseline->second[k]);
            }
        }
        return values;
    }

    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<double>> m_perIteration;
};

// How the repetitions of different benchmarks follow each other.
enum class Order {
    // All repetitions of one benchmark, then those of the next.
    ByBenchmark,
    // Repetitions of all benchmarks shuffled together, so the k-th of a candidate and the k-th
    // of its baseline run close in time: for wall-time pairs on a machine whose load from other
    // jobs changes from one second to the next. Each benchmark's first repetition is still its
    // warm-up.
    Interleaved,
};

// main() of a ratio benchmark: runs everything with a warm-up and measured repetitions, prints
// the ratios.
// `repetitions` counts the warm-up.
inline int runRatioBenchmarks(int argc, char **argv, std::vector<RatioReporter::Pair> pairs,
                              Order order = Order::ByBenchmark, int repetitionCount = DEFAULT_REPETITIONS)
{
    // The defaults go first, so the same flags on the command line win.
    static std::string repetitions = "--benchmark_repetitions=" + std::to_string(repetitionCount);
    static std::string interleaving =
        std::string("--benchmark_enable_random_interleaving=") + (order == Order::Interleaved ? "true" : "false");
    const auto arguments = std::make_unique<char *[]>(static_cast<std::size_t>(argc) + 3);
    arguments[0] = argv[0];
    arguments[1] = repetitions.data();
    arguments[2] = interleaving.data();
    std::copy(argv + 1, argv + argc, arguments.get() + 3);
    int count = argc + 2;
    benchmark::Initialize(&count, arguments.get());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.get())) {
        return 2;
    }
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool withinLimits = reporter.printRatios();
    // A smoke run (unoptimised or sanitised build) only proves the benchmark works: every
    // pair measured, whatever the figures.
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    const bool smokeRun = smoke != nullptr && std::string(smoke) == "1";
    return withinLimits || (smokeRun && reporter.everyPairMeasured()) ? 0 : 1;
}

} // namespace vezedbench
