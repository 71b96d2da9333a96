// Walking a get_resp answer of 10,000 values, split into name, l-value and unescaped
// r-value, against the least any walk over the same text must do: find every ';' in it with
// memchr. The answer with escaped r-values has its own baseline over that text: it is longer
// and holds twice the ';', which a walk over it must look at too. The walk must not allocate
// per expression: escape-free r-values are views into the text, escaped ones share one
// scratch string. Global operator new is replaced here to count allocations.
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

std::atomic<bool> g_countAllocations{false};
std::atomic<std::size_t> g_allocations{0};
std::atomic<bool> g_allocationLimitBroken{false};

void *countedAllocate(std::size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void *memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size)
{
    return countedAllocate(size);
}

void *operator new[](std::size_t size)
{
    return countedAllocate(size);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr int EXPRESSIONS = 10000;

// get_resp(Simulation.Pump.out.value10000=0.45;...), or with r-values whose escapes make
// them too long for a string's inline buffer, so that the scratch string must allocate.
std::string buildGetResp(bool escaped)
{
    std::string text(vxprotocol::CMD_NAME_GET_RESP);
    text.push_back('(');
    for (int i = 0; i < EXPRESSIONS; ++i) {
        text.append("Simulation.Pump.out.value").append(std::to_string(10000 + i)).push_back('=');
        text.append(std::to_string(i % 1000)).append(escaped ? "\\;4\\=5 \\(unit\\=degC\\)" : ".45").push_back(';');
    }
    text.push_back(')');
    return text;
}

const std::string PLAIN_TEXT = buildGetResp(false);
const std::string ESCAPED_TEXT = buildGetResp(true);

void measureMemchrScan(benchmark::State &state, const std::string &text)
{
    const char *const end = text.data() + text.size();
    for (auto _ : state) {
        std::size_t count = 0;
        const char *at = text.data();
        while ((at = static_cast<const char *>(std::memchr(at, ';', static_cast<std::size_t>(end - at)))) != nullptr) {
            ++count;
            ++at;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_BaselineMemchrScan(benchmark::State &state)
{
    measureMemchrScan(state, PLAIN_TEXT);
}

void BM_BaselineMemchrScanEscaped(benchmark::State &state)
{
    measureMemchrScan(state, ESCAPED_TEXT);
}

// maxPerWalk: allocations allowed per walk whatever its length - the scratch string for
// escaped r-values, grown once or twice at most.
void measureWalk(benchmark::State &state, const std::string &text, std::size_t maxPerWalk)
{
    std::size_t walks = 0;
    std::size_t expressions = 0;
    g_allocations = 0;
    for (auto _ : state) {
        std::size_t total = 0;
        g_countAllocations = true;
        vxprotocol::walkThroughExpressions(
            text, vxprotocol::CMD_NAME_GET_RESP,
            [&total](std::string_view name, std::string_view lvalue, std::string_view rvalue) {
                total += name.size() + lvalue.size() + rvalue.size();
                return true;
            });
        g_countAllocations = false;
        benchmark::DoNotOptimize(total);
        ++walks;
        expressions += EXPRESSIONS;
    }
    const std::size_t allocations = g_allocations;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["allocs_per_expr"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(expressions));
    state.counters["allocs_per_walk"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(walks));
    if (allocations > maxPerWalk * walks) {
        g_allocationLimitBroken = true;
        state.SkipWithError("the walk allocates per expression");
    }
}

void BM_WalkExpressionParts(benchmark::State &state)
{
    measureWalk(state, PLAIN_TEXT, 0);
}

void BM_WalkExpressionPartsEscaped(benchmark::State &state)
{
    measureWalk(state, ESCAPED_TEXT, 2);
}

void BM_WalkExpressionTexts(benchmark::State &state)
{
    for (auto _ : state) {
        std::size_t total = 0;
        vxprotocol::walkThroughExpressions(PLAIN_TEXT, vxprotocol::CMD_NAME_GET_RESP,
                                           [&total](std::string_view name, std::string_view expression) {
                                               total += name.size() + expression.size();
                                               return true;
                                           });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PLAIN_TEXT.size()));
}

BENCHMARK(BM_BaselineMemchrScan);
BENCHMARK(BM_BaselineMemchrScanEscaped);
BENCHMARK(BM_WalkExpressionParts);
BENCHMARK(BM_WalkExpressionPartsEscaped);
BENCHMARK(BM_WalkExpressionTexts);

} // namespace

int main(int argc, char **argv)
{
    // Escaped r-values take a copy each, and every expression holds five times the special
    // characters of a plain one, so their walk may cost more per ';' than the plain one.
    const int result =
        vezedbench::runRatioBenchmarks(argc, argv,
                                       {{"BM_WalkExpressionParts", "BM_BaselineMemchrScan", 1.5},
                                        {"BM_WalkExpressionTexts", "BM_BaselineMemchrScan", 1.5},
                                        {"BM_WalkExpressionPartsEscaped", "BM_BaselineMemchrScanEscaped", 4.0}});
    if (g_allocationLimitBroken) {
        std::printf("ALLOCATIONS: a walk allocated more than allowed\n");
        return 1;
    }
    return result;
}
