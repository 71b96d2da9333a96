#include "vezed/operators/PinLockout.h"

#include <algorithm>

namespace vezed {

std::int64_t PinLockout::wrong(std::int64_t nowMs)
{
    ++m_wrongInARow;
    if (m_wrongInARow < FREE_TRIES) {
        return 0;
    }
    // The fifth wrong PIN locks for the first length, each one after it for twice the last.
    const int doublings = std::min(m_wrongInARow - FREE_TRIES, 16);
    const std::int64_t length = std::min(FIRST_LOCKOUT_MS << doublings, LONGEST_LOCKOUT_MS);
    m_refusedUntilMs = nowMs + length;
    return length;
}

void PinLockout::restore(int wrongInARow, std::int64_t refusedUntilMs, std::int64_t nowMs)
{
    // Beyond FREE_TRIES + 16 a further wrong PIN locks for the longest time all the same.
    m_wrongInARow = std::clamp(wrongInARow, 0, FREE_TRIES + 16);
    m_refusedUntilMs = std::clamp<std::int64_t>(refusedUntilMs, 0, nowMs + LONGEST_LOCKOUT_MS);
}

void PinLockout::right()
{
    m_wrongInARow = 0;
    m_refusedUntilMs = 0;
}

} // namespace vezed
