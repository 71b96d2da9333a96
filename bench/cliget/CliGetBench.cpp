// vezed-cli reading one variable, against the least program that makes the same exchange with
// the protocol library alone (minimal_get): both started as processes, both asking one
// simulator on 127.0.0.1 in this process. What the pair shows is what the tool's start and its
// own work cost beyond the exchange: before the tool stopped linking the application library,
// nearly all of a read was its start.
// The two sides run in alternating rounds of a few starts each (AlternatingRounds, wall time),
// so a burst of load from the machine's other jobs falls on both sides of a round; the ratio
// is the median over the rounds.
// VEZED_BENCH_INJECT=cli-get=US adds US microseconds of busy work to each of the tool's runs.
#include "Simulator.h"

#include "startup/ChildProcess.h"
#include "support/AlternatingRounds.h"
#include "support/InjectedSlowdown.h"
#include "support/RatioReporter.h"

#include "common/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *VARIABLE = "Tank.level";

vezudesim::SimConfig benchConfig()
{
    vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"demo": false, "variables": [
        {"name": "Tank.level", "type": "T_INT", "default": "42"}]})");
    config.port = 0;
    config.discoveryPort = 0;
    return config;
}

bool smokeRun()
{
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    return smoke != nullptr && std::string(smoke) == "1";
}

// One run of a side to its end; false when it failed or outlived a generous limit.
bool runOnce(const startupbench::ChildProcess::Spec &spec)
{
    startupbench::ChildProcess child;
    if (!child.start(spec)) {
        return false;
    }
    const startupbench::ChildProcess::Ending ending = child.wait(std::chrono::seconds(10));
    return !ending.timedOut && ending.exitCode == 0;
}

// A line "Tank.level", blanks, "42": the tool's table row and the minimal program's line alike.
bool hasValueLine(const std::string &output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = std::string(VARIABLE) + ' ';
        if (line.rfind(name, 0) == 0 && line.find_first_not_of(' ', name.size()) == line.size() - 2 &&
            line.compare(line.size() - 2, 2, "42") == 0) {
            return true;
        }
    }
    return false;
}

// A side's times mean something only when it read the value: one run with its output kept.
bool printsTheValue(startupbench::ChildProcess::Spec spec, std::string &output)
{
    char path[] = "/tmp/vezed-cli-get-bench-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0) {
        output = "no temporary file";
        return false;
    }
    ::close(file);
    spec.logFile = path;
    const bool ran = runOnce(spec);
    std::ifstream in(path);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(path);
    return ran && hasValueLine(output);
}

void BM_CliGet(benchmark::State &state)
{
    vezudesim::Simulator sim(benchConfig());
    sim.start();
    const std::string port = std::to_string(sim.port());
    const startupbench::ChildProcess::Spec cli{VEZED_CLI, {"get", "127.0.0.1:" + port, VARIABLE}, "", {}, "/dev/null"};
    const startupbench::ChildProcess::Spec minimal{
        VEZED_MINIMAL_GET, {"127.0.0.1", port, VARIABLE}, "", {}, "/dev/null"};
    for (const auto *side : {&cli, &minimal}) {
        std::string output;
        if (!printsTheValue(*side, output)) {
            sim.stop();
            state.SkipWithError((side->program + " did not print the value: " + output).c_str());
            return;
        }
    }
    const std::chrono::duration<double, std::micro> slowdown(vezedbench::injectedSlowdown("cli-get"));
    bool failed = false;
    // A start takes a few milliseconds: rounds of four starts a side.
    vezedbench::AlternatingRounds rounds(vezedbench::AlternatingRounds::Clock::Wall, 4, smokeRun() ? 3 : 100);
    const std::size_t cliSide = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            failed = !runOnce(cli) || failed;
            vezedbench::spinFor(slowdown);
        }
    });
    const std::size_t minimalSide = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            failed = !runOnce(minimal) || failed;
        }
    });
    for (auto _ : state) {
        rounds.run();
    }
    sim.stop();
    if (failed) {
        state.SkipWithError("a run failed");
        return;
    }
    state.counters["cliMs"] = rounds.secondsPerUnit(cliSide) * 1e3;
    state.counters["minimalMs"] = rounds.secondsPerUnit(minimalSide) * 1e3;
    state.counters["CliGetPerMinimalGet"] = rounds.ratio(cliSide, minimalSide);
}

BENCHMARK(BM_CliGet)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The simulator logs as the programs do by default: nothing reaches a console.
    common::Log::setThreshold(common::LogLevel::Info);
    common::Log::setSink(common::LogSink::None);
    // Both sides read without a login: a user or server taken from this environment would
    // make the tool's exchange another one.
    for (const char *variable : {"VEZED_USER", "VEZED_PASSWORD", "VEZED_SERVER"}) {
        ::unsetenv(variable);
    }
    return vezedbench::runRatioBenchmarks(argc, argv, {{"BM_CliGet:CliGetPerMinimalGet", "", 1.5}});
}
