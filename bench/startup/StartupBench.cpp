// Start-up of the real program, offscreen, up to the first frame that shows the reference
// project's main page, against the same for a minimal Qt Quick window with the program's Qt
// imports: wall time, peak memory and CPU time (all threads) at that frame. Then what the
// program's switched-off QML disk cache costs: the same start with the cache forced on, which
// must show in the cache directory (written by the first such start, read unchanged by the
// others, never touched by a start with the cache off; the units a cached start compiled
// anyway are counted).
// Each start is a fresh process, timed from just before its fork to the swap of that frame,
// reported by a hook preloaded into it (the program itself has no benchmark switch). The
// working directory is prepared once by the demo preparer; during the timed starts no server
// is reachable (closed port, discovery off), so nothing waits on a network.
#include "startup/CacheDirectory.h"
#include "startup/CountedStart.h"
#include "startup/FirstFrameRun.h"
#include "startup/ReferenceProjectDirectory.h"

#include "support/InjectedSlowdown.h"
#include "support/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Setup {
    std::string base;
    std::unique_ptr<startupbench::ReferenceProjectDirectory> project;
    std::unique_ptr<startupbench::FirstFrameRun> runner;
};

Setup g_setup;

// The QML disk cache, where a start allows it, goes below the benchmark's own directory.
std::string cacheHome()
{
    return g_setup.base + "/cache";
}

startupbench::FirstFrame startUntilFirstFrame(const char *program, const std::string &objectName,
                                              std::vector<std::string> environment)
{
    environment.push_back("XDG_CACHE_HOME=" + cacheHome());
    const startupbench::ChildProcess::Spec spec{
        program, {}, g_setup.project->workingDirectory(), environment, g_setup.base + "/starts.log"};
    return g_setup.runner->run(spec, objectName);
}

void record(benchmark::State &state, const std::string &which, const startupbench::FirstFrame &frame)
{
    state.counters[which + "Wall"] = frame.seconds;
    state.counters[which + "Cpu"] = frame.cpuSeconds;
    state.counters[which + "PeakKiB"] = static_cast<double>(frame.peakResidentKiB);
}

// How many of `after` were written or added since `before`.
std::size_t unitsWritten(const startupbench::CacheDirectory::Files &before,
                         const startupbench::CacheDirectory::Files &after)
{
    return static_cast<std::size_t>(std::count_if(after.begin(), after.end(), [&before](const auto &unit) {
        const auto earlier = before.find(unit.first);
        return earlier == before.end() || earlier->second != unit.second;
    }));
}

// What the program's starts get on top of their own environment: the first-frame hook's
// slowdown when VEZED_BENCH_INJECT names startup-minstr (about a million instructions each) or
// startup-memory-kib (KiB touched), to show that the pairs fail on a slower start.
std::vector<std::string> injectedEnvironment()
{
    std::vector<std::string> environment;
    const auto burn = static_cast<long long>(vezedbench::injectedSlowdown("startup-minstr"));
    const auto extraKiB = static_cast<long long>(vezedbench::injectedSlowdown("startup-memory-kib"));
    if (burn > 0) {
        environment.push_back("VEZED_FIRST_FRAME_BURN_MINSTR=" + std::to_string(burn));
    }
    if (extraKiB > 0) {
        environment.push_back("VEZED_FIRST_FRAME_EXTRA_KIB=" + std::to_string(extraKiB));
    }
    return environment;
}

std::vector<std::string> withInjected(std::vector<std::string> environment)
{
    const std::vector<std::string> injected = injectedEnvironment();
    environment.insert(environment.end(), injected.begin(), injected.end());
    return environment;
}

// One iteration starts each side once, one right after the other, so that each ratio compares
// starts made under the same load from the machine's other jobs: the minimal window (under the
// environment the program gives itself), the program as an operator starts it (it switches the
// QML disk cache off itself), and the program with the engine's disk cache forced on over its
// own QML_DISABLE_DISK_CACHE (the warm-up iteration fills the cache, the measured ones read it).
// The minimal window starts first in one iteration and last in the next, so that neither side
// always starts into the file and page caches the other just left.
// A cache that was never written, or written again by every start, would make the last pair
// compare two starts without a cache; such a run fails.
void Startup(benchmark::State &state)
{
    static int iterations = 0;
    const startupbench::CacheDirectory cache(cacheHome());
    for (auto _ : state) {
        const bool minimalFirst = iterations++ % 2 == 0;
        startupbench::FirstFrame minimal;
        const auto startMinimal = [&minimal] {
            minimal = startUntilFirstFrame(VEZED_MINIMAL_WINDOW, "minimalPage", {"QML_DISABLE_DISK_CACHE=1"});
        };
        if (minimalFirst) {
            startMinimal();
        }
        const startupbench::CacheDirectory::Files beforeProgram = cache.compiledUnits();
        const startupbench::FirstFrame program = startUntilFirstFrame(VEZED_PROGRAM, "demoMainPage", withInjected({}));
        const startupbench::CacheDirectory::Files beforeCached = cache.compiledUnits();
        const startupbench::FirstFrame cachedProgram =
            startUntilFirstFrame(VEZED_PROGRAM, "demoMainPage", withInjected({"QML_FORCE_DISK_CACHE=1"}));
        const startupbench::CacheDirectory::Files afterCached = cache.compiledUnits();
        if (!minimalFirst) {
            startMinimal();
        }
        for (const startupbench::FirstFrame *frame : {&std::as_const(minimal), &program, &cachedProgram}) {
            if (!frame->shown) {
                state.SkipWithError(frame->error.c_str());
                return;
            }
        }
        if (beforeCached != beforeProgram) {
            state.SkipWithError("the program wrote to the QML disk cache although it switches the cache off");
            return;
        }
        if (afterCached.empty()) {
            state.SkipWithError(("the start with the QML disk cache forced on left no compiled unit in " + cacheHome() +
                                 ": the forced cache did not take effect")
                                    .c_str());
            return;
        }
        // The engine rejects a unit whose recorded dependencies no longer match and writes
        // it again; some pages may always be, but a start that read none ran without a cache.
        const std::size_t rewritten = unitsWritten(beforeCached, afterCached);
        if (!beforeCached.empty() && rewritten == afterCached.size()) {
            state.SkipWithError("the start with the QML disk cache forced on compiled every page again instead of "
                                "reading what the previous start wrote");
            return;
        }
        state.counters["cachedProgramUnitsCompiled"] = static_cast<double>(rewritten);
        state.counters["cachedProgramUnits"] = static_cast<double>(afterCached.size());
        state.SetIterationTime(program.seconds);
        record(state, "minimal", minimal);
        record(state, "program", program);
        record(state, "cachedProgram", cachedProgram);
    }
}

// The program's start against the minimal window's in instructions (callgrind), which neither
// the machine's load nor its CPU's state moves: the goal of 1.1 sits closer to the program's
// figure than the spread of timed starts on a shared machine reaches, so time alone cannot judge
// it. Counted once each, after the timed starts warmed the file cache.
void StartupInstructions(benchmark::State &state)
{
    if (!startupbench::CountedStart::available()) {
        state.SkipWithError("valgrind is not installed: the start-up's instructions cannot be counted");
        return;
    }
    startupbench::CountedStart counted(*g_setup.runner, g_setup.base + "/callgrind.out");
    for (auto _ : state) {
        const auto count = [&counted](const char *program, const std::string &objectName,
                                      std::vector<std::string> environment) {
            environment.push_back("XDG_CACHE_HOME=" + cacheHome());
            const startupbench::ChildProcess::Spec spec{
                program, {}, g_setup.project->workingDirectory(), environment, g_setup.base + "/counted.log"};
            return counted.run(spec, objectName);
        };
        const long long minimal = count(VEZED_MINIMAL_WINDOW, "minimalPage", {"QML_DISABLE_DISK_CACHE=1"});
        if (minimal <= 0) {
            state.SkipWithError(counted.error().c_str());
            return;
        }
        const long long program = count(VEZED_PROGRAM, "demoMainPage", withInjected({}));
        if (program <= 0) {
            state.SkipWithError(counted.error().c_str());
            return;
        }
        state.SetIterationTime(1);
        state.counters["minimalInstructions"] = static_cast<double>(minimal);
        state.counters["programInstructions"] = static_cast<double>(program);
    }
}

BENCHMARK(Startup)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupInstructions)->UseManualTime()->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    char pattern[] = "/tmp/vezed-startup-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_setup.base = pattern;
    g_setup.project = std::make_unique<startupbench::ReferenceProjectDirectory>(g_setup.base);
    g_setup.runner =
        std::make_unique<startupbench::FirstFrameRun>(VEZED_FIRST_FRAME_HOOK, g_setup.base + "/first-frame");
    if (!g_setup.project->prepare(VEZED_DEMO_PREPARER, VEZED_UPDATE_TREE)) {
        std::fprintf(stderr, "working directory not prepared: %s\n", g_setup.project->error().c_str());
        return 1;
    }
    // The goal, 1.1 times the minimal window, is judged where noise cannot reach it: in
    // instructions and in peak memory. Timed starts vary by about 15 % one from the next on a
    // shared machine, and the medians of 20 iterations of three starts (about 10 s) by up to
    // 8 % from one run to the next: their limit is the goal plus that, and catches what counts
    // no instructions (waits, the kernel's work) once it is worth some 15 % of the minimal start.
    const int result = vezedbench::runRatioBenchmarks(
        argc, argv,
        {{"StartupInstructions:programInstructions", "StartupInstructions:minimalInstructions", 1.10},
         {"Startup:programPeakKiB", "Startup:minimalPeakKiB", 1.10},
         {"Startup:programWall", "Startup:minimalWall", 1.25},
         {"Startup:programCpu", "Startup:minimalCpu", 1.25},
         {"Startup:programWall", "Startup:cachedProgramWall", 1.5},
         {"Startup:programCpu", "Startup:cachedProgramCpu", 1.5}},
        vezedbench::Order::ByBenchmark, 21);
    // A failed run keeps its directory: the logs of the starts are there.
    if (result == 0) {
        std::filesystem::remove_all(g_setup.base);
    } else {
        std::fprintf(stderr, "logs kept in %s\n", g_setup.base.c_str());
    }
    return result;
}
