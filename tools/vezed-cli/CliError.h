#pragma once

#include <stdexcept>
#include <string>

namespace vezedcli {

// What the program's exit status tells a script; listed in the help text.
enum class ExitCode : int {
    OK = 0,
    // The server, the network or a web server did not answer, or answered nonsense.
    COMMUNICATION = 1,
    // The command line or a value in it cannot be used.
    USAGE = 2,
    // The server refused the login or the user's access to the operation.
    LOGIN_REFUSED = 3,
    // The signature check refused the file.
    SIGNATURE_REFUSED = 4,
    // The server answered, but left out some of the names asked for.
    INCOMPLETE = 5,
    // The journal has a broken link.
    JOURNAL_BROKEN = 6,
    // The server refused a value: an answer other than "ok" to a write, or an error answer.
    VALUE_REFUSED = 7,
    // SIGINT (Ctrl-C) or SIGTERM ended an exchange under way: 128 and the signal's number, what a
    // shell reports for a program the signal ended.
    INTERRUPTED = 130,
    TERMINATED = 143,
};

// A failure that ends the program with one line of text and its exit code.
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string &text) : std::runtime_error(text), m_code(code) {}

    ExitCode code() const { return m_code; }

private:
    ExitCode m_code;
};

} // namespace vezedcli
