/*
 * Reads the process's descriptor count, thread count and resident size from /proc, and can take
 * the minimum of each over repeated readings so that sockets and threads held only for a moment
 * don't look like leaks. Any figure that cannot be read is -1.
 */
#include "ProcessGauge.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vezedsoak {

namespace {

// The number after "Field:" in /proc/self/status, or -1.
std::int64_t statusField(const std::string &text, const std::string &field)
{
    // readProcess puts a newline before the text, so a field on the first line is found too, and
    // "Threads" cannot match the end of a longer name.
    const std::string key = "\n" + field + ":";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    try {
        // stoll skips the blanks after the colon and stops at " kB"; a line without a number
        // throws and gives -1.
        return std::stoll(text.substr(at + key.size(), 32));
    } catch (...) {
        return -1;
    }
}

long descriptorCount()
{
    std::error_code error;
    long count = 0;
    // An error while listing ends the loop, and the count becomes -1.
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        ++count;
    }
    // The listing's own descriptor is among the entries, at both readings alike.
    return error ? -1 : count;
}

} // namespace

ProcessReading readProcess()
{
    ProcessReading reading;
    reading.descriptors = descriptorCount();
    std::ifstream file("/proc/self/status");
    const std::string text = "\n" + std::string(std::istreambuf_iterator<char>(file), {});
    reading.threads = static_cast<long>(statusField(text, "Threads"));
    const std::int64_t residentKiB = statusField(text, "VmRSS");
    // VmRSS is in kB: 2048 becomes 2097152 bytes.
    reading.residentBytes = residentKiB < 0 ? -1 : residentKiB * 1024;
    return reading;
}

ProcessReading settledReading(int samples, int gapMs)
{
    ProcessReading least = readProcess();
    for (int i = 1; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        const ProcessReading next = readProcess();
        // A -1 from a failed reading wins the minimum, so one failure marks that field unreadable
        // in the result.
        least.descriptors = std::min(least.descriptors, next.descriptors);
        least.threads = std::min(least.threads, next.threads);
        least.residentBytes = std::min(least.residentBytes, next.residentBytes);
    }
    return least;
}

} // namespace vezedsoak
