#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vezedcli {

// Asks for a password on standard input. On a terminal the prompt goes to standard error
// and the typed text is not echoed (echo comes back however the program ends, a signal
// included); from a pipe one line is read without a prompt, for scripts. Either way the wait
// and the length are bounded.
class PasswordPrompt {
public:
    static constexpr std::size_t MAX_LENGTH = 1024;
    static constexpr std::chrono::seconds WAIT{300};

    // The line without its end; throws CliError (usage) when none comes in time, input ends
    // first or the line is too long.
    static std::string ask(const std::string &userName);
};

} // namespace vezedcli
