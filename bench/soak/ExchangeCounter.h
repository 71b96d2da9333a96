#pragma once

#include <atomic>
#include <cstdint>

namespace vezed {
class Connection;
}

namespace vezedsoak {

class WriteLedger;

// Counts the worker's cycles and exchanges from what it reports, on the worker's own thread.
// Every cycle reports its "get", or the failure that ended it before: a failed "describe"
// (or the credentials exchange ahead of it). A failed "set" also goes to the ledger: it may
// have lost the answer to a write the server took.
class ExchangeCounter {
public:
    ExchangeCounter(vezed::Connection &connection, WriteLedger &ledger);

    std::uint64_t cycles() const { return m_cycles.load(); }
    std::uint64_t succeeded() const { return m_succeeded.load(); }
    std::uint64_t failed() const { return m_failed.load(); }

private:
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<std::uint64_t> m_succeeded{0};
    std::atomic<std::uint64_t> m_failed{0};
};

} // namespace vezedsoak
