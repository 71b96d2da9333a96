#pragma once

#include "CliError.h"

#include "common/StoppedException.h"

#include <array>
#include <chrono>
#include <string>

#include <signal.h>

namespace vezedcli {

// While it lives, SIGINT and SIGTERM raise a stop flag instead of ending the program at once:
// an exchange handed the flag gives up within one of its slices (50 ms), and the program ends
// through its usual path, with what it printed written out and the status a script can read.
// The first signal puts the usual disposition back, so a second one ends the program at once
// should anything not look at the flag. One at a time in a process.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();

    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // For common::network::TcpClient and vxprotocol::exchange.
    const common::StopFlag &flag() const;

    // The signal that raised the flag; 0 while none came.
    int received() const;
    // "SIGINT" or "SIGTERM".
    std::string receivedName() const;
    // What a shell reports for a program the received signal ended: 130 or 143.
    ExitCode exitCode() const;

    // Sleeps for `wait` unless a stop signal comes first; true when one came, now or before.
    bool waitFor(std::chrono::milliseconds wait) const;

private:
    std::array<struct sigaction, 2> m_previous{};
};

} // namespace vezedcli
