#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vezed {

// What makes an alarm active: a number above (High, HighHigh) or below (Low, LowLow) its limit,
// or a condition the project computes (When).
enum class AlarmCondition { High, HighHigh, Low, LowLow, When };

struct AlarmRule {
    AlarmCondition condition = AlarmCondition::High;
    double limit = 0;
    // How far back past the limit a value must go before the condition clears, so a value
    // chattering at the limit gives one alarm.
    double deadband = 0;
    std::int64_t onDelayMs = 0;
    std::int64_t offDelayMs = 0;
    // The longest shelf: an alarm shelved for longer comes back when this runs out, so a
    // forgotten shelf never hides it for good.
    std::int64_t maxShelveMs = DEFAULT_MAX_SHELVE_MS;

    static constexpr std::int64_t DEFAULT_MAX_SHELVE_MS = 8 * 3'600'000;
};

// The states an operator sees, after ISA-18.2. Out of service, Suppressed and Shelved lie
// over the others; No data stands while the source value is not good, and then nothing is
// claimed: an active alarm neither returns nor does a normal one become active.
enum class AlarmState {
    Normal,
    ActiveUnacknowledged,
    ActiveAcknowledged,
    ReturnedUnacknowledged,
    NoData,
    Shelved,
    Suppressed,
    OutOfService,
};

std::string_view alarmStateName(AlarmState state);

// What the source gave in one observation: a good number (or the project's condition), or no
// good value at all (stale, unknown to the server, not yet received).
struct AlarmInput {
    bool good = false;
    double value = 0;
    bool conditionTrue = false;
};

struct AlarmTransition {
    std::int64_t atMs = 0;
    AlarmState from = AlarmState::Normal;
    AlarmState to = AlarmState::Normal;

    bool operator==(const AlarmTransition &) const = default;
};

// Judges one alarm. Times are the caller's clock in milliseconds; observe() and tick() are
// called with times that do not go back.
class AlarmJudge {
public:
    // A deadband that is negative or no number counts as none: it would clear an active alarm
    // while its value still stands past the limit.
    explicit AlarmJudge(AlarmRule rule);

    void observe(std::int64_t nowMs, AlarmInput input);
    // Delays and shelving run out with time alone.
    void tick(std::int64_t nowMs);

    // Each gives whether it changed anything.
    bool acknowledge(std::int64_t nowMs);
    // Until `untilMs`, at most the rule's longest shelf from now.
    bool shelve(std::int64_t nowMs, std::int64_t untilMs);
    bool unshelve(std::int64_t nowMs);
    void setEnabled(bool enabled, std::int64_t nowMs);
    void setOutOfService(bool outOfService, std::int64_t nowMs);

    AlarmState state() const;
    // Whether it should be heard and shown as new: active or returned, unacknowledged, and
    // not lying under Shelved, Suppressed or Out of service.
    bool unacknowledged() const;
    std::optional<std::int64_t> activeSinceMs() const { return m_activeSinceMs; }
    std::optional<std::int64_t> returnedAtMs() const { return m_returnedAtMs; }
    std::optional<std::int64_t> acknowledgedAtMs() const { return m_acknowledgedAtMs; }
    std::optional<std::int64_t> shelvedUntilMs() const { return m_shelvedUntilMs; }

    // The changes of state() since the last call, oldest first.
    std::vector<AlarmTransition> takeTransitions();

private:
    enum class Core { Normal, ActiveUnacknowledged, ActiveAcknowledged, ReturnedUnacknowledged };

    bool conditionMet(const AlarmInput &input) const;
    void judge(std::int64_t nowMs);
    void reset();
    template <typename Change>
    void change(std::int64_t nowMs, Change &&apply);

    const AlarmRule m_rule;
    Core m_core = Core::Normal;
    bool m_good = false;
    bool m_met = false;
    std::optional<std::int64_t> m_metSinceMs;
    std::optional<std::int64_t> m_clearSinceMs;
    bool m_enabled = true;
    bool m_outOfService = false;
    std::optional<std::int64_t> m_shelvedUntilMs;
    std::optional<std::int64_t> m_activeSinceMs;
    std::optional<std::int64_t> m_returnedAtMs;
    std::optional<std::int64_t> m_acknowledgedAtMs;
    std::vector<AlarmTransition> m_transitions;
};

} // namespace vezed
