// Start-up of the real program, offscreen, up to the first frame that shows the reference
// project's main page, against the same for a minimal Qt Quick window with the program's Qt
// imports: wall time, peak memory and CPU time (all threads) at that frame. Then what the
// program's switched-off QML disk cache costs: the same start with the cache forced on,
// filled by the warm-up start.
// Each start is one iteration: a fresh process, timed from just before its fork to the swap of
// that frame, reported by a hook preloaded into it (the program itself has no benchmark
// switch). The working directory is prepared once by the demo preparer; during the timed
// starts no server is reachable (closed port, discovery off), so nothing waits on a network.
#include "startup/FirstFrameRun.h"
#include "startup/ReferenceProjectDirectory.h"

#include "support/RatioReporter.h"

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

void startUntilFirstFrame(benchmark::State &state, const char *program, const std::string &objectName,
                          std::vector<std::string> environment)
{
    // The QML disk cache, where a run allows it, goes below the benchmark's own directory.
    environment.push_back("XDG_CACHE_HOME=" + g_setup.base + "/cache");
    const startupbench::ChildProcess::Spec spec{
        program, {}, g_setup.project->workingDirectory(), environment, g_setup.base + "/starts.log"};
    for (auto _ : state) {
        const startupbench::FirstFrame frame = g_setup.runner->run(spec, objectName);
        if (!frame.shown) {
            state.SkipWithError(frame.error.c_str());
            break;
        }
        state.SetIterationTime(frame.seconds);
        state.counters["peakMemoryKiB"] = static_cast<double>(frame.peakResidentKiB);
        state.counters["cpuSeconds"] = frame.cpuSeconds;
    }
}

// The program as an operator starts it (it switches the QML disk cache off itself).
void ReferenceProjectStartup(benchmark::State &state)
{
    startUntilFirstFrame(state, VEZED_PROGRAM, "demoMainPage", {});
}

// Baseline, under the same environment the program gives itself.
void MinimalWindowStartup(benchmark::State &state)
{
    startUntilFirstFrame(state, VEZED_MINIMAL_WINDOW, "minimalPage", {"QML_DISABLE_DISK_CACHE=1"});
}

// The program with the engine's disk cache forced on over its own QML_DISABLE_DISK_CACHE; the
// warm-up start fills the cache, the measured ones read it.
void ReferenceProjectStartupWithDiskCache(benchmark::State &state)
{
    startUntilFirstFrame(state, VEZED_PROGRAM, "demoMainPage", {"QML_FORCE_DISK_CACHE=1"});
}

BENCHMARK(ReferenceProjectStartup)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalWindowStartup)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceProjectStartupWithDiskCache)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    const int result = vezedbench::runRatioBenchmarks(
        argc, argv,
        {{"ReferenceProjectStartup", "MinimalWindowStartup", 1.5},
         {"ReferenceProjectStartup:peakMemoryKiB", "MinimalWindowStartup:peakMemoryKiB", 1.5},
         {"ReferenceProjectStartup:cpuSeconds", "MinimalWindowStartup:cpuSeconds", 1.5},
         {"ReferenceProjectStartup", "ReferenceProjectStartupWithDiskCache", 1.5},
         {"ReferenceProjectStartup:cpuSeconds", "ReferenceProjectStartupWithDiskCache:cpuSeconds", 1.5}});
    // A failed run keeps its directory: the logs of the starts are there.
    if (result == 0) {
        std::filesystem::remove_all(g_setup.base);
    } else {
        std::fprintf(stderr, "logs kept in %s\n", g_setup.base.c_str());
    }
    return result;
}
