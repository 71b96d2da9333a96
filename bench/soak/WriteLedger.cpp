/*
 * Keeps one slot per variable with at most one open write, and sorts each write into one category
 * when it closes. made() opens a write, taken() counts the server's takings of its value and
 * records the failed-exchange count at the last one, and expiryWarned() banks the Warnings.
 * resolved() closes a write through judge(), and closeOverdueWrites() closes stale ones directly.
 * The mutex guards the slots and totals, while the failed-set counter is atomic and is raised
 * without the lock.
 */
#include "WriteLedger.h"

namespace vezedsoak {

const char *WriteLedger::describe(Category category)
{
    switch (category) {
    case Category::SENT_ONCE:
        return "sent, taken once";
    case Category::EXPIRED_UNSENT:
        return "expired at the write limit, never taken";
    case Category::RESENT_AFTER_LOST_ANSWER:
        return "sent, taken again after a lost answer";
    case Category::EXPIRED_AFTER_LOST_ANSWER:
        return "expired at the limit, yet taken (answer lost)";
    case Category::SENT_NEVER_TAKEN:
        return "shown sent, never taken (lost)";
    case Category::TAKEN_AGAIN_UNEXPLAINED:
        return "taken twice, no lost answer to explain it";
    case Category::EXPIRED_TAKEN_UNEXPLAINED:
        return "shown expired, taken, no lost answer";
    case Category::NOT_SENT_OTHERWISE:
        return "not sent without the limit's Warning";
    case Category::TAKEN_OUTCOME_NEVER_SHOWN:
        return "taken, yet shown pending for good";
    case Category::NEVER_RESOLVED:
        return "never taken, shown pending for good";
    case Category::COUNT:
        break;
    }
    // COUNT, or any value outside the enum, gives "?".
    return "?";
}

bool WriteLedger::allowed(Category category)
{
    return category == Category::SENT_ONCE || category == Category::EXPIRED_UNSENT ||
           category == Category::RESENT_AFTER_LOST_ANSWER || category == Category::EXPIRED_AFTER_LOST_ANSWER;
}

WriteLedger::WriteLedger(std::size_t variables) : m_slots(variables) {}

bool WriteLedger::isOpen(std::size_t variable)
{
    std::lock_guard lock(m_mutex);
    return m_slots.at(variable).open.has_value();
}

std::size_t WriteLedger::openWrites()
{
    std::lock_guard lock(m_mutex);
    std::size_t open = 0;
    for (const Slot &slot : m_slots) {
        open += slot.open ? 1 : 0;
    }
    return open;
}

void WriteLedger::made(std::size_t variable, std::int64_t value)
{
    std::lock_guard lock(m_mutex);
    OpenWrite write;
    write.value = value;
    write.madeAt = std::chrono::steady_clock::now();
    write.failuresAtMade = m_failedSets.load();
    m_slots.at(variable).open = write;
    ++m_totals.made;
}

void WriteLedger::taken(std::size_t variable, std::int64_t value)
{
    std::lock_guard lock(m_mutex);
    if (variable >= m_slots.size()) {
        ++m_totals.takenUnknown;
        return;
    }
    Slot &slot = m_slots[variable];
    // The value must match the open write; a value from an earlier write of this variable goes to
    // the branches below.
    if (slot.open && slot.open->value == value) {
        ++slot.open->takings;
        slot.open->failuresAtLastTaking = m_failedSets.load();
    } else if (value > 0 && value <= slot.lastResolvedValue) {
        // Values grow with every write, so this one was made and resolved before.
        ++m_totals.takenAfterOutcome;
    } else {
        // Covers zero and negative values, and values above the last resolved one that the open
        // write does not carry.
        ++m_totals.takenUnknown;
    }
}

void WriteLedger::shown(std::size_t variable, std::int64_t value)
{
    std::lock_guard lock(m_mutex);
    const Slot &slot = m_slots.at(variable);
    if (slot.open && slot.open->value != value) {
        ++m_totals.pendingValueReplaced;
    }
}

void WriteLedger::setExchangeFailed()
{
    // Atomic, so the worker can report without the mutex.
    ++m_failedSets;
}

void WriteLedger::expiryWarned(std::size_t variable)
{
    std::lock_guard lock(m_mutex);
    if (variable < m_slots.size()) {
        ++m_slots[variable].expiryWarnings;
    }
}

void WriteLedger::resolved(std::size_t variable, bool sent)
{
    std::lock_guard lock(m_mutex);
    Slot &slot = m_slots.at(variable);
    // An outcome with no open write is counted apart and judged as nothing.
    if (!slot.open) {
        ++m_totals.strayOutcomes;
        return;
    }
    // judge may use up one of the slot's expiry Warnings.
    count(judge(*slot.open, sent, slot));
    // Kept so a later taking of this value counts as taken after its outcome.
    slot.lastResolvedValue = slot.open->value;
    slot.open.reset();
}

WriteLedger::Category WriteLedger::judge(const OpenWrite &write, bool sent, Slot &slot) const
{
    if (sent) {
        if (write.takings == 0) {
            return Category::SENT_NEVER_TAKEN;
        }
        // With more takings, each taking but the last needs a failure between the write's making
        // and its last taking: three takings with 5 failures at making and 7 at the last taking is
        // explained.
        if (write.takings == 1) {
            return Category::SENT_ONCE;
        }
        // Every taking but the last must have lost its answer, or the write would have been
        // done with; each such exchange is one the worker reported failed.
        return write.failuresAtLastTaking - write.failuresAtMade >= write.takings - 1
                   ? Category::RESENT_AFTER_LOST_ANSWER
                   : Category::TAKEN_AGAIN_UNEXPLAINED;
    }
    // The worker writes the Warning before it reports the outcome, so it is counted by now.
    if (slot.expiryWarnings == 0) {
        return Category::NOT_SENT_OTHERWISE;
    }
    // Each not-sent outcome uses up one Warning, so two drops on a variable need two Warnings.
    --slot.expiryWarnings;
    if (write.takings == 0) {
        return Category::EXPIRED_UNSENT;
    }
    // Counts failures up to now, not up to the last taking, and needs one for every taking,
    // because the write was never done with, so every taking lost its answer.
    return m_failedSets.load() - write.failuresAtMade >= write.takings ? Category::EXPIRED_AFTER_LOST_ANSWER
                                                                       : Category::EXPIRED_TAKEN_UNEXPLAINED;
}

void WriteLedger::closeOverdueWrites(std::chrono::milliseconds overdue)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    for (Slot &slot : m_slots) {
        // With zero overdue this matches every open write, since the steady clock never runs back.
        if (slot.open && now - slot.open->madeAt >= overdue) {
            count(slot.open->takings > 0 ? Category::TAKEN_OUTCOME_NEVER_SHOWN : Category::NEVER_RESOLVED);
            slot.lastResolvedValue = slot.open->value;
            slot.open.reset();
        }
    }
}

WriteLedger::Totals WriteLedger::totals()
{
    std::lock_guard lock(m_mutex);
    Totals totals = m_totals;
    // The failed-set count is read into the copy here rather than kept in m_totals.
    totals.failedSetExchanges = m_failedSets.load();
    return totals;
}

} // namespace vezedsoak
