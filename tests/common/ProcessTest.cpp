/*
 * Checks the process helpers against the kernel: process and thread ids against getpid and gettid,
 * and memory growth after touching a large block. It also tests the parsers for smaps_rollup and
 * statm text and the computer name against uname and a raw buffer. The parsers take text directly,
 * so their edge cases are tested without reading /proc.
 */
#include "common/helpers/Process.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vezedtest {

namespace {

using namespace common::helpers;

TEST(Process, IdsAreTheKernelsIds)
{
    EXPECT_EQ(getCurrentProcessId(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(getCurrentThreadId(), static_cast<std::uint32_t>(::gettid()));

    std::uint32_t workerId = 0;
    std::uint32_t workerKernelId = 0;
    // A second thread must report its own kernel id, different from the main thread's.
    std::thread worker([&] {
        workerId = getCurrentThreadId();
        workerKernelId = static_cast<std::uint32_t>(::gettid());
    });
    worker.join();
    EXPECT_EQ(workerId, workerKernelId);
    EXPECT_NE(workerId, getCurrentThreadId());
}

// Keeps the optimiser from dropping an allocation that is only written to.
volatile char *g_touchedMemory = nullptr;

TEST(Process, PrivateMemoryGrowsWithTouchedPages)
{
    constexpr std::size_t ALLOCATION = 64u << 20;
    const std::size_t before = getCurrentProcessVirtualMemorySize();
    EXPECT_GT(before, 0u);

    const auto block = std::make_unique<char[]>(ALLOCATION);
    // Writing every byte touches each page, so the block counts as private memory.
    std::memset(block.get(), 0x5A, ALLOCATION);
    g_touchedMemory = block.get();
    const std::size_t after = getCurrentProcessVirtualMemorySize();
    // Only three quarters of the 64 MiB, that is 48 MiB, is required, leaving room for other
    // changes in the process.
    EXPECT_GE(after, before + ALLOCATION * 3 / 4);
    g_touchedMemory = nullptr;
}

// Private_Clean 12 + Private_Dirty 100 + Swap 8 = 120 kB, or 122880 bytes; the Shared fields, Rss,
// Pss and SwapPss are ignored.
constexpr const char *SMAPS_ROLLUP_SAMPLE = "55d4c3a00000-7ffc5b7fe000 ---p 00000000 00:00 0    [rollup]\n"
                                            "Rss:                9876 kB\n"
                                            "Pss:                5432 kB\n"
                                            "Shared_Clean:       3000 kB\n"
                                            "Shared_Dirty:        100 kB\n"
                                            "Private_Clean:        12 kB\n"
                                            "Private_Dirty:       100 kB\n"
                                            "Referenced:         9000 kB\n"
                                            "Swap:                  8 kB\n"
                                            "SwapPss:             999 kB\n"
                                            "Locked:                0 kB\n";

struct SmapsCase {
    std::string description;
    std::string text;
    std::optional<std::size_t> bytes;
};

class SmapsRollupParse : public testing::TestWithParam<SmapsCase> {};

TEST_P(SmapsRollupParse, SumsPrivatePagesAndSwapInBytes)
{
    EXPECT_EQ(detail::parsePrivateBytesFromSmapsRollup(GetParam().text), GetParam().bytes);
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // Assumes from occurs in text; otherwise find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Private_Clean, Private_Dirty and Swap must each appear exactly once, in kB, with a number whose
// byte count fits; anything else gives nullopt. The too-large case is the largest 64-bit value,
// which overflows once multiplied by 1024.
INSTANTIATE_TEST_SUITE_P(
    Samples, SmapsRollupParse,
    testing::Values(
        SmapsCase{"complete", SMAPS_ROLLUP_SAMPLE, (12 + 100 + 8) * 1024},
        SmapsCase{"no trailing newline", "Private_Clean: 1 kB\nPrivate_Dirty: 2 kB\nSwap: 3 kB", 6 * 1024},
        SmapsCase{"swap missing", replaced(SMAPS_ROLLUP_SAMPLE, "Swap:                  8 kB\n", ""), std::nullopt},
        SmapsCase{"field repeated", std::string(SMAPS_ROLLUP_SAMPLE) + "Private_Dirty: 1 kB\n", std::nullopt},
        SmapsCase{"other unit", replaced(SMAPS_ROLLUP_SAMPLE, "100 kB\nRef", "100 MB\nRef"), std::nullopt},
        SmapsCase{"no number", replaced(SMAPS_ROLLUP_SAMPLE, "12 kB", "x kB"), std::nullopt},
        SmapsCase{"too large", replaced(SMAPS_ROLLUP_SAMPLE, "12 kB", "18446744073709551615 kB"), std::nullopt},
        SmapsCase{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<SmapsCase> &caseInfo) {
        std::string name = caseInfo.param.description;
        // Parameter names may not contain spaces.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(StatmParse, PrivatePagesAreResidentMinusShared)
{
    // The statm fields are size, resident and shared, counted in pages, so (300 - 100) * 4096 =
    // 819200 bytes. Shared above resident, or fewer than three fields, gives nullopt.
    const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
        {"1000 300 100 50 0 400 0\n", 200 * 4096},
        {"1000 300 300 50 0 400 0\n", 0},
        {"1000 300 301 50 0 400 0\n", std::nullopt},
        {"1000 300", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, bytes] : cases) {
        EXPECT_EQ(detail::parsePrivateBytesFromStatm(text, 4096), bytes) << text;
    }
}

TEST(ComputerName, IsTheKernelsNodeName)
{
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(getComputerName(), names.nodename);
}

TEST(ComputerName, TheLongestNameFitsAndAnUnterminatedOneIsDropped)
{
    char buffer[detail::COMPUTER_NAME_BUFFER_SIZE] = {};
    // 64 characters followed by zeros come back whole.
    std::memset(buffer, 'h', 64);
    EXPECT_EQ(detail::hostNameFromBuffer(buffer, sizeof(buffer)), std::string(64, 'h'));

    // With a 65th character, the expected result is empty rather than a longer name.
    buffer[64] = 'h';
    EXPECT_EQ(detail::hostNameFromBuffer(buffer, sizeof(buffer)), "");

    char empty[detail::COMPUTER_NAME_BUFFER_SIZE] = {};
    // A buffer of zeros yields an empty name.
    EXPECT_EQ(detail::hostNameFromBuffer(empty, sizeof(empty)), "");
}

} // namespace

} // namespace vezedtest
