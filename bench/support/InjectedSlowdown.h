#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

namespace vezedbench {

// How much artificial slowdown to add to one candidate, read from
// VEZED_BENCH_INJECT="<name>=<amount>[,<name>=<amount>...]"; 0 when not named. It exists to show
// that a pair fails on a regression of the size its limit is meant to catch, and lives only in
// the benchmarks: the program knows nothing of it. Each benchmark says what its amount means.
inline double injectedSlowdown(const std::string &name)
{
    const char *setting = std::getenv("VEZED_BENCH_INJECT");
    if (setting == nullptr) {
        return 0;
    }
    const std::string text = setting;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string item = text.substr(start, end - start);
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos && item.substr(0, equals) == name) {
            return std::strtod(item.c_str() + equals + 1, nullptr);
        }
        start = end + 1;
    }
    return 0;
}

// Busy for the given time, as more work in the side it stands in would be.
inline void spinFor(std::chrono::duration<double, std::micro> length)
{
    if (length.count() <= 0) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace vezedbench
