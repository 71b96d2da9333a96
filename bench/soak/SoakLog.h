#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vezedsoak {

class WriteLedger;

// Takes the log for the length of a run: Warnings and worse are counted rather than printed
// (a fault brings one per failed cycle), a write dropped at the limit is reported to the
// ledger, and the first line of each kind is kept with how often its kind came. Removes its
// callback when it goes.
class SoakLog {
public:
    static constexpr std::size_t KEPT_KINDS = 12;

    explicit SoakLog(WriteLedger &ledger);
    ~SoakLog();

    SoakLog(const SoakLog &) = delete;
    SoakLog &operator=(const SoakLog &) = delete;

    struct Summary {
        std::uint64_t warnings = 0;
        std::uint64_t errors = 0; // Error and Critical
        std::uint64_t expiries = 0;
        std::uint64_t refusals = 0;
        // The first line of each kind (its text's start with the numbers left out), and how
        // many lines of that kind came; kinds beyond KEPT_KINDS are only counted.
        std::vector<std::pair<std::string, std::uint64_t>> kinds;
    };
    Summary summary();

private:
    void take(bool error, const std::string &line);

    WriteLedger &m_ledger;
    std::mutex m_mutex;
    Summary m_summary;
    std::vector<std::string> m_kindKeys;
};

} // namespace vezedsoak
