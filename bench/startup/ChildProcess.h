#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace startupbench {

// One program started the plain POSIX way (fork, chdir, execve) with its output in a log file,
// so what the benchmark times is the program's own start, not a framework's. Killed when it
// outlives its time limit.
class ChildProcess {
public:
    struct Spec {
        std::string program;
        std::vector<std::string> arguments;
        std::string workingDirectory;
        // NAME=VALUE entries set on top of (or instead of) this process's environment.
        std::vector<std::string> environment;
        std::string logFile;
    };

    struct Ending {
        bool timedOut = false;
        int exitCode = -1; // -1 when the program did not exit normally
        long maxResidentKiB = 0;
    };

    // CLOCK_MONOTONIC, the clock the preloaded first-frame hook reports on.
    static long long monotonicNanoseconds();

    // Starts the program; false when it could not be forked. The start time is taken right
    // before the fork.
    bool start(const Spec &spec);
    long long startedAtNanoseconds() const { return m_startedAt; }

    // Waits until the program ends or the limit passes (then kills it).
    Ending wait(std::chrono::milliseconds limit);

private:
    int m_pid = -1;
    long long m_startedAt = 0;
};

} // namespace startupbench
