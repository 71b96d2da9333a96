/*
 * Judges one alarm as a small state machine. observe() records whether the rule's condition is met
 * and since when, judge() turns a met or cleared condition into Active or Returned once the on or
 * off delay has passed, and operator actions acknowledge, shelve, suppress or take it out of
 * service. Every mutation goes through change(), which compares state() before and after and
 * queues a transition only when the visible state differs; takeTransitions() hands the queue over.
 */
#include "vezed/alarms/AlarmJudge.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vezed {

std::string_view alarmStateName(AlarmState state)
{
    switch (state) {
    case AlarmState::Normal:
        return "normal";
    case AlarmState::ActiveUnacknowledged:
        return "active";
    case AlarmState::ActiveAcknowledged:
        return "acknowledged";
    case AlarmState::ReturnedUnacknowledged:
        return "returned";
    case AlarmState::NoData:
        return "no data";
    case AlarmState::Shelved:
        return "shelved";
    case AlarmState::Suppressed:
        return "suppressed";
    case AlarmState::OutOfService:
        return "out of service";
    }
    // Reached only for a value outside the enumerators.
    return "normal";
}

AlarmState AlarmJudge::state() const
{
    // The overlays are checked in order: out of service over suppressed over shelved over no data,
    // so an alarm both out of service and shelved shows out of service.
    if (m_outOfService) {
        return AlarmState::OutOfService;
    }
    if (!m_enabled) {
        return AlarmState::Suppressed;
    }
    if (m_shelvedUntilMs) {
        return AlarmState::Shelved;
    }
    if (!m_good) {
        return AlarmState::NoData;
    }
    switch (m_core) {
    case Core::Normal:
        return AlarmState::Normal;
    case Core::ActiveUnacknowledged:
        return AlarmState::ActiveUnacknowledged;
    case Core::ActiveAcknowledged:
        return AlarmState::ActiveAcknowledged;
    case Core::ReturnedUnacknowledged:
        return AlarmState::ReturnedUnacknowledged;
    }
    return AlarmState::Normal;
}

bool AlarmJudge::unacknowledged() const
{
    return !m_outOfService && m_enabled && !m_shelvedUntilMs &&
           (m_core == Core::ActiveUnacknowledged || m_core == Core::ReturnedUnacknowledged);
}

// A change that moves only internal fields, such as starting a delay timer, records nothing
// because state() is the same on both sides.
template <typename Change>
void AlarmJudge::change(std::int64_t nowMs, Change &&apply)
{
    const AlarmState before = state();
    std::forward<Change>(apply)();
    const AlarmState after = state();
    if (after != before) {
        m_transitions.push_back({nowMs, before, after});
    }
}

namespace {

AlarmRule checkedRule(AlarmRule rule)
{
    // The negated comparison also catches NaN, for which every comparison is false; isfinite then
    // rules out infinity.
    if (!(rule.deadband >= 0) || !std::isfinite(rule.deadband)) {
        rule.deadband = 0;
    }
    return rule;
}

} // namespace

AlarmJudge::AlarmJudge(AlarmRule rule) : m_rule(checkedRule(rule)) {}

bool AlarmJudge::conditionMet(const AlarmInput &input) const
{
    const double limit = m_rule.limit;
    switch (m_rule.condition) {
    // Example, High with limit 100 and deadband 5: 101 meets it; while met, 96 still meets it (96
    // >= 95), and only a value below 95, such as 94, clears it.
    case AlarmCondition::High:
    case AlarmCondition::HighHigh:
        // Once met, it clears only below the limit less the deadband.
        return m_met ? input.value >= limit - m_rule.deadband : input.value > limit;
    case AlarmCondition::Low:
    case AlarmCondition::LowLow:
        return m_met ? input.value <= limit + m_rule.deadband : input.value < limit;
    case AlarmCondition::When:
        return input.conditionTrue;
    }
    return false;
}

void AlarmJudge::observe(std::int64_t nowMs, AlarmInput input)
{
    change(nowMs, [&] {
        // A number that is no number tells nothing about a limit: no data, as a stale value.
        const bool noNumber = m_rule.condition != AlarmCondition::When && std::isnan(input.value);
        // Bad input returns before judge(), so the core state is kept while No data shows.
        if (!input.good || noNumber) {
            // Nothing is known: the delays start anew once a value comes.
            m_good = false;
            m_metSinceMs.reset();
            m_clearSinceMs.reset();
            return;
        }
        m_good = true;
        const bool met = conditionMet(input);
        // A flip restarts the timer of the new side and drops the other; the two branches below
        // only refill a timer emptied by a no-data spell.
        if (met != m_met) {
            m_met = met;
            m_metSinceMs = met ? std::optional<std::int64_t>(nowMs) : std::nullopt;
            m_clearSinceMs = met ? std::nullopt : std::optional<std::int64_t>(nowMs);
        } else if (met && !m_metSinceMs) {
            m_metSinceMs = nowMs;
        } else if (!met && !m_clearSinceMs) {
            m_clearSinceMs = nowMs;
        }
        judge(nowMs);
    });
}

void AlarmJudge::tick(std::int64_t nowMs)
{
    change(nowMs, [&] {
        if (m_shelvedUntilMs && nowMs >= *m_shelvedUntilMs) {
            m_shelvedUntilMs.reset();
        }
        // While no good value is held the delays cannot complete.
        if (m_good) {
            judge(nowMs);
        }
    });
}

void AlarmJudge::judge(std::int64_t nowMs)
{
    if (!m_enabled || m_outOfService) {
        return;
    }
    const bool active = m_core == Core::ActiveUnacknowledged || m_core == Core::ActiveAcknowledged;
    // Example with onDelayMs 2000: met from 1000, a tick at 2500 does nothing, one at 3000 makes
    // it ActiveUnacknowledged and clears the returned and acknowledged times.
    if (!active && m_met && m_metSinceMs && nowMs - *m_metSinceMs >= m_rule.onDelayMs) {
        m_core = Core::ActiveUnacknowledged;
        m_activeSinceMs = nowMs;
        m_returnedAtMs.reset();
        m_acknowledgedAtMs.reset();
    } else if (active && !m_met && m_clearSinceMs && nowMs - *m_clearSinceMs >= m_rule.offDelayMs) {
        m_returnedAtMs = nowMs;
        // An acknowledged alarm that clears goes straight to Normal; an unacknowledged one waits
        // as Returned for its acknowledgement.
        m_core = m_core == Core::ActiveAcknowledged ? Core::Normal : Core::ReturnedUnacknowledged;
    }
}

bool AlarmJudge::acknowledge(std::int64_t nowMs)
{
    if (m_outOfService || !m_enabled ||
        (m_core != Core::ActiveUnacknowledged && m_core != Core::ReturnedUnacknowledged)) {
        return false;
    }
    change(nowMs, [&] {
        m_acknowledgedAtMs = nowMs;
        // Active becomes ActiveAcknowledged; Returned becomes Normal.
        m_core = m_core == Core::ActiveUnacknowledged ? Core::ActiveAcknowledged : Core::Normal;
    });
    return true;
}

bool AlarmJudge::shelve(std::int64_t nowMs, std::int64_t untilMs)
{
    // A longest shelf of zero or less refuses any shelving.
    if (m_outOfService || !m_enabled || untilMs <= nowMs || m_rule.maxShelveMs <= 0) {
        return false;
    }
    // Example: now 0, untilMs 10 h, longest shelf 8 h: shelved until 8 h.
    change(nowMs, [&] { m_shelvedUntilMs = std::min(untilMs, nowMs + m_rule.maxShelveMs); });
    return true;
}

bool AlarmJudge::unshelve(std::int64_t nowMs)
{
    if (!m_shelvedUntilMs) {
        return false;
    }
    change(nowMs, [&] { m_shelvedUntilMs.reset(); });
    return true;
}

// Leaves m_good, the enabled and out-of-service flags and the queued transitions as they are.
void AlarmJudge::reset()
{
    m_core = Core::Normal;
    m_met = false;
    m_metSinceMs.reset();
    m_clearSinceMs.reset();
    m_shelvedUntilMs.reset();
    m_activeSinceMs.reset();
    m_returnedAtMs.reset();
    m_acknowledgedAtMs.reset();
}

void AlarmJudge::setEnabled(bool enabled, std::int64_t nowMs)
{
    if (enabled == m_enabled) {
        return;
    }
    // Suppressed by design: nothing of before counts once it is enabled again.
    change(nowMs, [&] {
        m_enabled = enabled;
        reset();
    });
}

void AlarmJudge::setOutOfService(bool outOfService, std::int64_t nowMs)
{
    if (outOfService == m_outOfService) {
        return;
    }
    change(nowMs, [&] {
        m_outOfService = outOfService;
        reset();
    });
}

std::vector<AlarmTransition> AlarmJudge::takeTransitions()
{
    return std::exchange(m_transitions, {});
}

} // namespace vezed
