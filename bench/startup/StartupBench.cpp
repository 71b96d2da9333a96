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
#include "startup/FirstFrameRun.h"
#include "startup/ReferenceProjectDirectory.h"

#include "support/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

// One iteration starts each side once, one right after the other, so that each ratio compares
// starts made under the same load from the machine's other jobs: the minimal window (under the
// environment the program gives itself), the program as an operator starts it (it switches the
// QML disk cache off itself), and the program with the engine's disk cache forced on over its
// own QML_DISABLE_DISK_CACHE (the warm-up iteration fills the cache, the measured ones read it).
// A cache that was never written, or written again by every start, would make the last pair
// compare two starts without a cache; such a run fails.
void Startup(benchmark::State &state)
{
    const startupbench::CacheDirectory cache(cacheHome());
    for (auto _ : state) {
        const startupbench::FirstFrame minimal =
            startUntilFirstFrame(VEZED_MINIMAL_WINDOW, "minimalPage", {"QML_DISABLE_DISK_CACHE=1"});
        const startupbench::CacheDirectory::Files beforeProgram = cache.compiledUnits();
        const startupbench::FirstFrame program = startUntilFirstFrame(VEZED_PROGRAM, "demoMainPage", {});
        const startupbench::CacheDirectory::Files beforeCached = cache.compiledUnits();
        const startupbench::FirstFrame cachedProgram =
            startUntilFirstFrame(VEZED_PROGRAM, "demoMainPage", {"QML_FORCE_DISK_CACHE=1"});
        const startupbench::CacheDirectory::Files afterCached = cache.compiledUnits();
        for (const startupbench::FirstFrame *frame : {&minimal, &program, &cachedProgram}) {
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

BENCHMARK(Startup)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    const int result = vezedbench::runRatioBenchmarks(argc, argv,
                                                      {{"Startup:programWall", "Startup:minimalWall", 1.5},
                                                       {"Startup:programPeakKiB", "Startup:minimalPeakKiB", 1.5},
                                                       {"Startup:programCpu", "Startup:minimalCpu", 1.5},
                                                       {"Startup:programWall", "Startup:cachedProgramWall", 1.5},
                                                       {"Startup:programCpu", "Startup:cachedProgramCpu", 1.5}});
    // A failed run keeps its directory: the logs of the starts are there.
    if (result == 0) {
        std::filesystem::remove_all(g_setup.base);
    } else {
        std::fprintf(stderr, "logs kept in %s\n", g_setup.base.c_str());
    }
    return result;
}
