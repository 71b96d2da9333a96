#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace vezed::discovery {

// Calls `work(i)` for every i below `count` on at most `threads` threads, the calling one among
// them, each taking the next i as soon as it is free, and returns once all have ended. A slow
// item holds up only its own thread. `keepGoing` is asked before each item; once it says no,
// the items not begun are left. When no more threads can be had, those there are share the work.
// `work` must not throw: the threads it runs on are joined only on the way out.
template <typename Work, typename KeepGoing>
void shareWork(std::size_t count, std::size_t threads, const Work &work, const KeepGoing &keepGoing)
{
    std::atomic<std::size_t> next{0};
    const auto takeTurns = [&] {
        for (std::size_t i = next++; i < count && keepGoing(); i = next++) {
            work(i);
        }
    };
    const std::size_t wanted = std::min(std::max<std::size_t>(threads, 1), count);
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(takeTurns);
        } catch (const std::system_error &) {
            break;
        }
    }
    takeTurns();
    for (std::thread &helper : helpers) {
        helper.join();
    }
}

} // namespace vezed::discovery
