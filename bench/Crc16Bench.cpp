// The frame check value is computed over every payload sent and received: the table-driven
// CRC must clearly beat the bit-by-bit reference it is verified against.
#include "vxprotocol/utils/Crc16.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> payload()
{
    std::vector<std::uint8_t> bytes(64 * 1024);
    std::mt19937 random(7);
    for (auto &byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

void BM_Crc16Bitwise(benchmark::State &state)
{
    const std::vector<std::uint8_t> bytes = payload();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vxprotocol::utils::crc16Bitwise(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Crc16Table(benchmark::State &state)
{
    const std::vector<std::uint8_t> bytes = payload();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vxprotocol::utils::crc16(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_Crc16Bitwise);
BENCHMARK(BM_Crc16Table);

} // namespace

int main(int argc, char **argv)
{
    // At least 5x faster: at most a fifth of the reference's time.
    return vezedbench::runRatioBenchmarks(argc, argv, {{"BM_Crc16Table", "BM_Crc16Bitwise", 0.2}});
}
