#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace vezedsoak {

// Accounts for every operator write of a soak: what the panel showed as its outcome, how
// often the server took it, and how many "set" exchanges the client saw fail meanwhile.
// Writes are paced: a variable gets its next write only once the panel showed the outcome of
// the last, so no write is ever superseded by a newer one and each outcome belongs to exactly
// one write. Values are distinct over the whole run, so the server's tap tells which write it
// took. The server's threads, the worker and the GUI thread all report here; each member
// function takes the lock itself.
class WriteLedger {
public:
    // Every write ends in exactly one.
    enum class Category : std::size_t {
        SENT_ONCE,      // shown sent, taken by the server once
        EXPIRED_UNSENT, // shown not sent after the write limit's Warning, never taken
        // Allowed, and shown apart: the server took the write, its answer was lost (the set
        // exchange failed on the client's side), and the client sent it again...
        RESENT_AFTER_LOST_ANSWER,  // ...and it was taken again before the panel showed it sent
        EXPIRED_AFTER_LOST_ANSWER, // ...or it reached the write limit: shown not sent, yet taken
        // Failures.
        SENT_NEVER_TAKEN,          // shown sent, the server never took it: lost
        TAKEN_AGAIN_UNEXPLAINED,   // taken more often than failed set exchanges can explain
        EXPIRED_TAKEN_UNEXPLAINED, // shown expired though taken, with no failed exchange to explain it
        NOT_SENT_OTHERWISE,        // shown not sent without the write limit's Warning (refused, ...)
        // Still shown pending long after it must have been sent or dropped (or at the end):
        TAKEN_OUTCOME_NEVER_SHOWN, // the server took it, the element never learnt so
        NEVER_RESOLVED,            // the server never took it either
        COUNT
    };
    static constexpr std::size_t CATEGORIES = static_cast<std::size_t>(Category::COUNT);

    struct Totals {
        std::uint64_t made = 0;
        std::array<std::uint64_t, CATEGORIES> byCategory{};
        // Takings of a write whose outcome the panel already showed: an old value reaching the
        // plant after a newer one was confirmed. A failure.
        std::uint64_t takenAfterOutcome = 0;
        // Takings of a value no write carried. A failure.
        std::uint64_t takenUnknown = 0;
        // Outcomes shown for a variable with no write open. A failure.
        std::uint64_t strayOutcomes = 0;
        // Times an element showed another value while the operator's write was pending: a
        // server value read before the write, applied after it.
        std::uint64_t pendingValueReplaced = 0;
        std::uint64_t failedSetExchanges = 0;
    };

    static const char *describe(Category category);
    // Whether a run with writes of this category may pass.
    static bool allowed(Category category);

    explicit WriteLedger(std::size_t variables);

    bool isOpen(std::size_t variable);
    std::size_t openWrites();

    // From the GUI thread, just before the element is given the value.
    void made(std::size_t variable, std::int64_t value);
    // From the panel's element on the GUI thread: sent, or not sent.
    void resolved(std::size_t variable, bool sent);
    // From the panel's element on the GUI thread: it shows `value` now.
    void shown(std::size_t variable, std::int64_t value);
    // From the server's tap: the server took the value.
    void taken(std::size_t variable, std::int64_t value);
    // From the worker: a "set" exchange failed.
    void setExchangeFailed();
    // From the log: the client dropped a write at the limit, or the server refused one.
    void expiryWarned(std::size_t variable);
    // Writes open longer than `overdue` will not be resolved any more: they are judged so,
    // and their variables may be written again. With `overdue` zero: every open write.
    void closeOverdueWrites(std::chrono::milliseconds overdue);

    Totals totals();

private:
    struct OpenWrite {
        std::int64_t value = 0;
        std::chrono::steady_clock::time_point madeAt;
        std::uint64_t failuresAtMade = 0;
        std::uint32_t takings = 0;
        std::uint64_t failuresAtLastTaking = 0;
    };
    struct Slot {
        std::optional<OpenWrite> open;
        std::int64_t lastResolvedValue = 0;
        std::uint32_t expiryWarnings = 0;
    };

    Category judge(const OpenWrite &write, bool sent, Slot &slot) const;
    void count(Category category) { ++m_totals.byCategory[static_cast<std::size_t>(category)]; }

    std::mutex m_mutex;
    std::vector<Slot> m_slots;
    Totals m_totals;
    std::atomic<std::uint64_t> m_failedSets{0};
};

} // namespace vezedsoak
