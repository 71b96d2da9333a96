// A record that reaches the file sink against the plainest way to append the same line
// to a file (open, write, close per line, as the log does so that a crash loses nothing),
// and a record below the threshold, written as production code writes every record (no
// check of the threshold before it), against a bare atomic load: a dropped record must cost
// next to nothing, whatever it would have said.
#include "common/Log.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string logPath()
{
    return "/tmp/vezed-bench-" + std::to_string(::getpid()) + ".log";
}

const std::string LINE = "2026-Dec-12 23:47:06.123456 (12345) I  connection cycle done in 1234 us, 17 variables";

void BM_BaselineAppendLine(benchmark::State &state)
{
    const std::string path = logPath();
    for (auto _ : state) {
        std::FILE *file = std::fopen(path.c_str(), "a");
        std::fputs(LINE.c_str(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
    std::remove(path.c_str());
}

void BM_LogRecordToFile(benchmark::State &state)
{
    const std::string path = logPath();
    common::Log::setThreshold(common::LogLevel::Trace);
    common::Log::setSink(common::LogSink::File, path);
    for (auto _ : state) {
        common::Log(common::LogLevel::Info) << "connection cycle done in " << 1234 << " us, " << 17 << " variables";
    }
    common::Log::setSink(common::LogSink::None);
    std::remove(path.c_str());
}

std::atomic<int> g_plainThreshold{static_cast<int>(common::LogLevel::Info)};

void BM_BaselineGuardOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const bool pass = static_cast<int>(common::LogLevel::Debug) >= g_plainThreshold.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(pass);
    }
}

void BM_DroppedRecord(benchmark::State &state)
{
    common::Log::setThreshold(common::LogLevel::Info);
    for (auto _ : state) {
        common::Log(common::LogLevel::Debug) << "connection cycle done in " << 1234 << " us, " << 17 << " variables";
    }
}

BENCHMARK(BM_BaselineAppendLine);
BENCHMARK(BM_LogRecordToFile);
BENCHMARK(BM_BaselineGuardOnly);
BENCHMARK(BM_DroppedRecord);

} // namespace

int main(int argc, char **argv)
{
    return vezedbench::runRatioBenchmarks(
        argc, argv,
        {{"BM_LogRecordToFile", "BM_BaselineAppendLine", 3.0}, {"BM_DroppedRecord", "BM_BaselineGuardOnly", 2.0}});
}
