#pragma once

#include <chrono>

#include <signal.h>

namespace vezedcli {

// SIGINT and SIGTERM held back while it lives, so that an exchange under way is never cut
// in half; waitFor() is where they are taken. Whatever is still pending when it ends is
// delivered then.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();

    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // Sleeps for `wait` unless a stop signal comes first; true when one came (it is consumed).
    bool waitFor(std::chrono::milliseconds wait) const;

private:
    sigset_t m_signals{};
    sigset_t m_previous{};
};

} // namespace vezedcli
