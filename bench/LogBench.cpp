// A record that reaches the file sink against the plainest way to append the same line to a
// file (open, write, close per line, as the log does so that a crash loses nothing), and a
// record below the threshold, written as production code writes every record (no check of the
// threshold before it), against the least a record statement can cost: a dropped record must
// cost next to nothing, whatever it would have said.
// Both pairs are timed in alternating rounds (AlternatingRounds), so that both sides of a round
// see the same share of the machine.
#include "common/Log.h"

#include "support/AlternatingRounds.h"
#include "support/InjectedSlowdown.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::string logPath()
{
    return "/tmp/vezed-bench-" + std::to_string(::getpid()) + ".log";
}

const std::string LINE = "2026-Dec-12 23:47:06.123456 (12345) I  connection cycle done in 1234 us, 17 variables";

void appendLines(const std::string &path, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::FILE *file = std::fopen(path.c_str(), "a");
        std::fputs(LINE.c_str(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

void writeRecords(std::size_t count, std::chrono::duration<double, std::micro> injected)
{
    for (std::size_t i = 0; i < count; ++i) {
        common::Log(common::LogLevel::Info) << "connection cycle done in " << 1234 << " us, " << 17 << " variables";
        vezedbench::spinFor(injected);
    }
}

// Both sides are mostly the kernel's file system work, which the machine's other jobs (builds
// writing to the same disk) slow down unevenly from one second to the next.
// VEZED_BENCH_INJECT=file-record=US adds US microseconds of busy work to each record.
void BM_RecordToFile(benchmark::State &state)
{
    const std::string basePath = logPath();
    const std::string recordPath = basePath + ".records";
    const std::chrono::duration<double, std::micro> injected(vezedbench::injectedSlowdown("file-record"));
    common::Log::setThreshold(common::LogLevel::Trace);
    common::Log::setSink(common::LogSink::File, recordPath);
    vezedbench::AlternatingRounds rounds(vezedbench::AlternatingRounds::Clock::ThreadCpu, 20, 300);
    const std::size_t append = rounds.addSide([&basePath](std::size_t count) { appendLines(basePath, count); });
    const std::size_t record = rounds.addSide([injected](std::size_t count) { writeRecords(count, injected); });
    for (auto _ : state) {
        rounds.run();
        // Each repetition starts with empty files, as the first did.
        std::remove(basePath.c_str());
        std::remove(recordPath.c_str());
    }
    common::Log::setSink(common::LogSink::None);
    std::remove(basePath.c_str());
    std::remove(recordPath.c_str());
    state.counters["appendLineUs"] = rounds.secondsPerUnit(append) * 1e6;
    state.counters["recordToFileUs"] = rounds.secondsPerUnit(record) * 1e6;
    state.counters["RecordToFilePerAppendLine"] = rounds.ratio(record, append);
}

std::atomic<int> g_plainThreshold{static_cast<int>(common::LogLevel::Info)};

// The least a record statement can cost: an object that compares its level with an atomic
// threshold in an inline constructor, starts its text out of line only above it, and drops
// every argument below it. Its code has a record's shape (an object on the stack, a branch per
// argument), so it keeps in step with a record when the core is shared: a bare `if` on the
// threshold took 0.4 or 0.8 ns from one process to the next while a record stayed at 0.8.
class LeastRecord {
public:
    explicit LeastRecord(common::LogLevel level)
    {
        if (static_cast<int>(level) >= g_plainThreshold.load(std::memory_order_relaxed)) {
            begin();
        }
    }
    ~LeastRecord()
    {
        if (m_text) {
            benchmark::DoNotOptimize(*m_text);
        }
    }
    LeastRecord(const LeastRecord &) = delete;
    LeastRecord &operator=(const LeastRecord &) = delete;

    template <typename T>
    LeastRecord &operator<<(const T &value)
    {
        if (m_text) {
            benchmark::DoNotOptimize(value);
        }
        return *this;
    }

private:
    [[gnu::noinline]] void begin() { m_text.emplace(); }

    std::optional<std::string> m_text;
};

// Stands for the smallest thing a dropped record could start doing again: a call the compiler
// cannot inline, as a record whose level is compared out of line would make.
[[gnu::noinline]] void injectedCall()
{
    asm volatile("");
}

void writeLeastRecords(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        LeastRecord(common::LogLevel::Debug) << "connection cycle done in " << 1234 << " us, " << 17 << " variables";
    }
}

void writeDroppedRecords(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        common::Log(common::LogLevel::Debug) << "connection cycle done in " << 1234 << " us, " << 17 << " variables";
    }
}

void writeDroppedRecordsWithCalls(std::size_t count, int calls)
{
    for (std::size_t i = 0; i < count; ++i) {
        common::Log(common::LogLevel::Debug) << "connection cycle done in " << 1234 << " us, " << 17 << " variables";
        for (int call = 0; call < calls; ++call) {
            injectedCall();
        }
    }
}

// Both sides take about a nanosecond, so a round is many records.
// VEZED_BENCH_INJECT=dropped-record=N adds N calls to injectedCall() to each record.
void BM_DroppedRecord(benchmark::State &state)
{
    common::Log::setThreshold(common::LogLevel::Info);
    const int injected = static_cast<int>(vezedbench::injectedSlowdown("dropped-record"));
    vezedbench::AlternatingRounds rounds(vezedbench::AlternatingRounds::Clock::ThreadCpu, 20000, 1000);
    const std::size_t least = rounds.addSide(writeLeastRecords);
    const std::size_t record = rounds.addSide([injected](std::size_t count) {
        if (injected == 0) {
            writeDroppedRecords(count);
        } else {
            writeDroppedRecordsWithCalls(count, injected);
        }
    });
    for (auto _ : state) {
        rounds.run();
    }
    state.counters["leastRecordNs"] = rounds.secondsPerUnit(least) * 1e9;
    state.counters["droppedRecordNs"] = rounds.secondsPerUnit(record) * 1e9;
    state.counters["DroppedRecordPerLeastRecord"] = rounds.ratio(record, least);
}

BENCHMARK(BM_RecordToFile)->Iterations(1);
BENCHMARK(BM_DroppedRecord)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return vezedbench::runRatioBenchmarks(argc, argv,
                                          {{"BM_RecordToFile:RecordToFilePerAppendLine", "", 2.2},
                                           {"BM_DroppedRecord:DroppedRecordPerLeastRecord", "", 1.5}});
}
