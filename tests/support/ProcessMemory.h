#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace vezedtest {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1 where there is none.
inline std::int64_t processMemoryBytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::stoll(line.substr(field.size() + 1)) * 1024;
        }
    }
    return -1;
}

// Starts the peak resident size (VmHWM) afresh at the present size (Linux's clear_refs), so
// the peak tells what came after; false where it cannot be reset.
inline bool resetPeakResidentSize()
{
    std::ofstream clear("/proc/self/clear_refs");
    return static_cast<bool>(clear << "5" << std::flush);
}

// How far this process's memory grows while `run` goes on: the peak resident size is reset
// before, so a body held only for a moment still counts. Where the peak cannot be reset, the
// resident size after the run is what is measured.
template <typename Run>
std::int64_t memoryGrowthDuring(Run &&run)
{
    const std::int64_t before = processMemoryBytes("VmRSS");
    const bool peakReset = resetPeakResidentSize();
    run();
    const std::int64_t after = processMemoryBytes(peakReset ? "VmHWM" : "VmRSS");
    return after - before;
}

// What a bounded amount of memory may show as in this build. AddressSanitizer keeps freed
// blocks in its quarantine and gives every block shadow memory, so a body that grew by
// reallocation, with the transfer's own buffers beside it, shows there at four to six times
// its size from run to run. A body without bound still goes far beyond that.
inline constexpr std::int64_t measuredBound(std::int64_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    return 8 * bytes;
#else
    return bytes;
#endif
}

} // namespace vezedtest
