#pragma once

#include <cstdint>

namespace vezed {

// How the PIN pad answers wrong PINs: after FREE_TRIES wrong in a row it refuses for 30 s, and
// every further wrong PIN before a right one refuses again for twice as long, up to 15 min. A
// right PIN starts over. Times are the caller's clock in milliseconds, so tests need no waiting.
class PinLockout {
public:
    static constexpr int FREE_TRIES = 5;
    static constexpr std::int64_t FIRST_LOCKOUT_MS = 30'000;
    static constexpr std::int64_t LONGEST_LOCKOUT_MS = 15 * 60'000;

    // Whether a PIN may be tried now.
    bool mayTry(std::int64_t nowMs) const { return nowMs >= m_refusedUntilMs; }
    // Until when tries are refused (0 while they are not).
    std::int64_t refusedUntilMs(std::int64_t nowMs) const { return mayTry(nowMs) ? 0 : m_refusedUntilMs; }
    // A wrong PIN; returns the length of the lock-out it starts (0 for none).
    std::int64_t wrong(std::int64_t nowMs);
    void right();
    int wrongInARow() const { return m_wrongInARow; }
    // Takes back a state kept over a restart. A kept lock-out never ends later than the longest
    // one from now, so a clock set back or an edited file cannot refuse for longer.
    void restore(int wrongInARow, std::int64_t refusedUntilMs, std::int64_t nowMs);

private:
    int m_wrongInARow = 0;
    std::int64_t m_refusedUntilMs = 0;
};

} // namespace vezed
