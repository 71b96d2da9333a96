#include "vezed/discovery/OrphanedRuns.h"

#include "vezed/discovery/ScanRun.h"

#include "common/Log.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace vezed::discovery {

namespace {

struct Kept {
    std::shared_ptr<ScanRun> run;
    std::chrono::milliseconds longestWait;
};

struct Orphans {
    std::mutex mutex;
    std::vector<Kept> kept;
};

Orphans &orphans()
{
    static Orphans instance;
    return instance;
}

} // namespace

void OrphanedRuns::adopt(std::shared_ptr<ScanRun> run, std::chrono::milliseconds longestWait)
{
    Orphans &all = orphans();
    std::lock_guard lock(all.mutex);
    // Those that ended since need no waiting: a program that opens and leaves the page all day
    // keeps a short list.
    std::erase_if(all.kept, [](const Kept &kept) { return kept.run->finished(); });
    all.kept.push_back({std::move(run), longestWait});
}

void OrphanedRuns::waitForAll()
{
    std::vector<Kept> kept;
    {
        Orphans &all = orphans();
        std::lock_guard lock(all.mutex);
        kept.swap(all.kept);
    }
    if (kept.empty()) {
        return;
    }
    // They all wait at once, so the longest bound is the bound of the whole.
    using Clock = std::chrono::steady_clock;
    const auto longest = std::max_element(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
                             return a.longestWait < b.longestWait;
                         })->longestWait;
    const Clock::time_point end = Clock::now() + longest;
    for (const Kept &orphan : kept) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (!orphan.run->waitFinished(std::max(left, std::chrono::milliseconds(0)))) {
            common::Log(common::LogLevel::Warning)
                << "AppManager: a discovery worker did not end in time and is left behind";
        }
    }
}

void OrphanedRuns::waitAtTheEnd()
{
    static std::once_flag added;
    std::call_once(added, [] { qAddPostRoutine(&OrphanedRuns::waitForAll); });
}

} // namespace vezed::discovery
