// Start-up of the real program, offscreen, up to the first frame that shows the reference
// project's main page, against the same for a minimal Qt Quick window with the program's Qt
// imports: wall time, peak memory and CPU time (all threads) at that frame. Then what the
// program's switched-off QML disk cache costs: the same start with the cache forced on.
// Each start is a fresh process, timed from just before its fork to the swap of that frame,
// reported by a hook preloaded into it (the program itself has no benchmark switch). The
// working directory is prepared once by the demo preparer; during the timed starts no server
// is reachable (closed port, discovery off), so nothing waits on a network.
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

startupbench::FirstFrame startUntilFirstFrame(const char *program, const std::string &objectName,
                                              std::vector<std::string> environment)
{
    // The QML disk cache, where a start allows it, goes below the benchmark's own directory.
    environment.push_back("XDG_CACHE_HOME=" + g_setup.base + "/cache");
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

// One iteration starts each side once, one right after the other, so that each ratio compares
// starts made under the same load from the machine's other jobs: the minimal window (under the
// environment the program gives itself), the program as an operator starts it (it switches the
// QML disk cache off itself), and the program with the engine's disk cache forced on over its
// own QML_DISABLE_DISK_CACHE (the warm-up iteration fills the cache, the measured ones read it).
void Startup(benchmark::State &state)
{
    for (auto _ : state) {
        const startupbench::FirstFrame minimal =
            startUntilFirstFrame(VEZED_MINIMAL_WINDOW, "minimalPage", {"QML_DISABLE_DISK_CACHE=1"});
        const startupbench::FirstFrame program = startUntilFirstFrame(VEZED_PROGRAM, "demoMainPage", {});
        const startupbench::FirstFrame cachedProgram =
            startUntilFirstFrame(VEZED_PROGRAM, "demoMainPage", {"QML_FORCE_DISK_CACHE=1"});
        for (const startupbench::FirstFrame *frame : {&minimal, &program, &cachedProgram}) {
            if (!frame->shown) {
                state.SkipWithError(frame->error.c_str());
                return;
            }
        }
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
