#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vezed {

// The PIN pad's lock-out kept over a restart, beside the operators' document, so that ending
// the panel does not buy another five tries. JSON, for the panel's user alone (0600), saved
// atomically; it holds counts and times, nothing about a PIN.
class PinLockoutFile {
public:
    static constexpr const char *FILE_NAME = "operators-lockout.json";

    struct State {
        int wrongInARow = 0;
        // Milliseconds since 1970; 0 while tries are not refused.
        std::int64_t refusedUntilMs = 0;
    };

    // Nothing when there is no such file or it is not one this panel wrote.
    static std::optional<State> load(const QString &path);
    // Any thread. False when the file could not be written (a Warning says why).
    static bool save(const QString &path, const State &state);
};

} // namespace vezed
