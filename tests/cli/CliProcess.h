#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

// How one run of vezed-cli ended.
struct CliResult {
    int exitCode = -1; // -1: killed or ended by a signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs the program under test as a shell would: its own process, the arguments given, this
// process's environment without VEZED_PASSWORD, VEZED_SERVER and VEZED_USER plus `environment`
// (NAME=VALUE entries), and `input` on standard input (of any size; closed at once when none).
// Killed when it outlives `limit`.
CliResult runCli(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {},
                 const std::optional<std::string> &input = std::nullopt,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));

// The environment runCli starts from, with `extra` added.
std::vector<std::string> cliEnvironment(const std::vector<std::string> &extra);

// Starts the program with these arguments and cliEnvironment(environment), its standard input,
// output and error on the given descriptors (input -1: /dev/null); the child's pid, or -1.
pid_t startCli(const std::vector<std::string> &arguments, const std::vector<std::string> &environment, int input,
               int output, int error);

} // namespace clitest
