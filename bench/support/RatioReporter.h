#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vezedbench {

// Console output as usual, then one line per (candidate, baseline) pair giving the
// candidate's time per iteration as a multiple of the baseline's, both from this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string candidate;
        std::string baseline;
        double limit; // the candidate may take at most `limit` times the baseline
    };

    explicit RatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    // Keyed by the benchmark's function name; with repetitions the median stands for it.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_perIteration[name] = run.GetAdjustedRealTime();
                m_fromMedian.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && m_fromMedian.count(name) == 0) {
                m_perIteration[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Whether both sides of every pair ran; a smoke run must show at least that.
    bool everyPairMeasured() const
    {
        for (const Pair &pair : m_pairs) {
            const auto baseline = m_perIteration.find(pair.baseline);
            if (m_perIteration.count(pair.candidate) == 0 || baseline == m_perIteration.end() ||
                baseline->second <= 0) {
                return false;
            }
        }
        return true;
    }

    // Prints the ratios; returns false when one is over its limit or missing.
    bool printRatios() const
    {
        bool ok = true;
        for (const Pair &pair : m_pairs) {
            const auto candidate = m_perIteration.find(pair.candidate);
            const auto baseline = m_perIteration.find(pair.baseline);
            if (candidate == m_perIteration.end() || baseline == m_perIteration.end() || baseline->second <= 0) {
                std::printf("RATIO %s / %s: not measured\n", pair.candidate.c_str(), pair.baseline.c_str());
                ok = false;
                continue;
            }
            const double ratio = candidate->second / baseline->second;
            const bool within = ratio <= pair.limit;
            std::printf("RATIO %s / %s = %.3f (limit %.2f) %s\n", pair.candidate.c_str(), pair.baseline.c_str(), ratio,
                        pair.limit, within ? "ok" : "OVER");
            ok = ok && within;
        }
        return ok;
    }

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_perIteration;
    std::set<std::string> m_fromMedian;
};

// main() of a ratio benchmark: runs everything, prints the ratios.
inline int runRatioBenchmarks(int argc, char **argv, std::vector<RatioReporter::Pair> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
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
