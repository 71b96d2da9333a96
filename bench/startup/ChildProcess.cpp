/*
 * Starts a program with fork and execve under this process's environment merged with the spec's
 * entries, then reaps it within a time limit. start builds every array before forking so the child
 * only makes system calls; wait polls a pidfd for the child's end, kills it past the limit, then
 * collects its exit status and peak resident size with wait4.
 */
#include "startup/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <map>

extern char **environ;

namespace startupbench {

namespace {

// Later entries replace earlier ones with the same name, so overrides win over environ, and
// entries without '=' are dropped; e.g. PATH from environ and a PATH from overrides leave only the
// override. The map orders the result by name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &overrides)
{
    std::map<std::string, std::string> entries;
    auto add = [&entries](const std::string &entry) {
        const auto equals = entry.find('=');
        if (equals != std::string::npos) {
            entries[entry.substr(0, equals)] = entry;
        }
    };
    for (char **entry = environ; *entry != nullptr; ++entry) {
        add(*entry);
    }
    for (const std::string &entry : overrides) {
        add(entry);
    }
    std::vector<std::string> merged;
    merged.reserve(entries.size());
    for (const auto &[name, entry] : entries) {
        merged.push_back(entry);
    }
    return merged;
}

std::vector<char *> pointersTo(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string &text : texts) {
        // The pointers stay valid only while texts lives unchanged, and the trailing null is the
        // terminator execve needs.
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

long long ChildProcess::monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool ChildProcess::start(const Spec &spec)
{
    // Everything the child needs is built before the fork: after it, only system calls.
    std::vector<std::string> argumentTexts{spec.program};
    argumentTexts.insert(argumentTexts.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> environmentTexts = mergedEnvironment(spec.environment);
    const std::vector<char *> arguments = pointersTo(argumentTexts);
    const std::vector<char *> environment = pointersTo(environmentTexts);

    m_startedAt = monotonicNanoseconds();
    m_pid = fork();
    if (m_pid < 0) {
        return false;
    }
    if (m_pid == 0) {
        // In the child, output and errors are appended to the log; if it cannot be opened, the
        // child keeps the parent's streams.
        const int log = open(spec.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            close(log);
        }
        if (!spec.workingDirectory.empty() && chdir(spec.workingDirectory.c_str()) != 0) {
            // 126 and 127 tell a failed chdir from a failed execve in the exit code the parent
            // reads.
            _exit(126);
        }
        execve(spec.program.c_str(), arguments.data(), environment.data());
        _exit(127);
    }
    return true;
}

ChildProcess::Ending ChildProcess::wait(std::chrono::milliseconds limit)
{
    Ending ending;
    if (m_pid <= 0) {
        return ending;
    }
    // Without a pidfd there is no limit: wait4 below blocks until the child ends.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (pidFd >= 0) {
        pollfd ended{pidFd, POLLIN, 0};
        if (poll(&ended, 1, static_cast<int>(limit.count())) == 0) {
            ending.timedOut = true;
            kill(m_pid, SIGKILL);
        }
        close(pidFd);
    }
    int status = 0;
    rusage usage{};
    // After a kill, wait4 still reaps the child, whose exit code is then -1 since it did not exit
    // normally; on Linux ru_maxrss is in kilobytes.
    if (wait4(m_pid, &status, 0, &usage) == m_pid) {
        ending.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ending.maxResidentKiB = usage.ru_maxrss;
    }
    // Reset, so a second wait returns the default ending at once.
    m_pid = -1;
    return ending;
}

} // namespace startupbench
