/*
 * Reads a password from standard input, with echo turned off while a terminal is being read.
 * EchoOff saves the terminal settings into a global, installs a handler for four ending signals
 * that puts them back, and only then clears the echo flags; its destructor undoes both. readLine
 * reads one byte at a time under one overall deadline and a length limit, and wipes the partial
 * line on each failure.
 */
#include "PasswordPrompt.h"

#include "CliError.h"
#include "TerminalText.h"

#include "common/utils/Crypto.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace vezedcli {

namespace {

constexpr std::array<int, 4> ENDING_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal as it was before echo went off; what a signal handler puts back.
termios g_savedTerminal{};

// Runs as the signal handler: puts the saved settings back, restores the default action and raises
// the signal again, so the program still ends by that signal.
void restoreAndDie(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off while it lives, and back on when the program is ended by one of the usual signals.
class EchoOff {
public:
    EchoOff()
    {
        if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0) {
            throw CliError(ExitCode::USAGE, "cannot read the terminal's settings for the password prompt");
        }
        struct sigaction action {};
        action.sa_handler = restoreAndDie;
        sigemptyset(&action.sa_mask);
        // Each previous handler is kept at the same index as its signal in ENDING_SIGNALS, so
        // restoreHandlers can put it back.
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            ::sigaction(ENDING_SIGNALS[i], &action, &m_previous[i]);
        }
        termios quiet = g_savedTerminal;
        // Only the echo flags are cleared; canonical mode stays, so the terminal still hands over
        // the line when Enter is pressed.
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) != 0) {
            // The constructor throws next, so no destructor runs; the handlers are put back here
            // by hand.
            restoreHandlers();
            throw CliError(ExitCode::USAGE, "cannot turn the terminal's echo off for the password prompt");
        }
    }
    ~EchoOff()
    {
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_savedTerminal);
        restoreHandlers();
        // The line end typed was not echoed either.
        std::fputs("\n", stderr);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    void restoreHandlers()
    {
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            ::sigaction(ENDING_SIGNALS[i], &m_previous[i], nullptr);
        }
    }

    std::array<struct sigaction, ENDING_SIGNALS.size()> m_previous{};
};

std::string readLine()
{
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole line, not for each byte: typing must finish within WAIT in total.
    const Clock::time_point end = Clock::now() + PasswordPrompt::WAIT;
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Once the deadline has passed, poll is skipped, and ready at 0 ends the read as a
        // timeout.
        const int ready = left > 0 ? ::poll(&input, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            common::utils::cryptoClrStr(line);
            throw CliError(ExitCode::USAGE,
                           "no password given within " + std::to_string(PasswordPrompt::WAIT.count()) + " s");
        }
        char c = 0;
        // One byte per read, so nothing after the newline is taken from standard input.
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            common::utils::cryptoClrStr(line);
            throw CliError(ExitCode::USAGE, "no password given: the input ended");
        }
        if (c == '\n') {
            break;
        }
        // Checked before appending: a line of exactly MAX_LENGTH bytes is accepted, and any
        // further byte is refused.
        if (line.size() == PasswordPrompt::MAX_LENGTH) {
            common::utils::cryptoClrStr(line);
            throw CliError(ExitCode::USAGE,
                           "password longer than " + std::to_string(PasswordPrompt::MAX_LENGTH) + " bytes");
        }
        line += c;
    }
    // A CR just before the newline, as CRLF input sends, is dropped.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

std::string PasswordPrompt::ask(const std::string &userName)
{
    // Not a terminal: there is no prompt and no echo change, only a line read.
    if (::isatty(STDIN_FILENO) == 0) {
        return readLine();
    }
    // Echo goes off before the prompt shows, so nothing typed as soon as it shows is echoed.
    const EchoOff echoOff;
    std::fprintf(stderr, "Password for %s: ", printable(userName).c_str());
    std::fflush(stderr);
    return readLine();
}

} // namespace vezedcli
