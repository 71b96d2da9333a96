// The password never shows: asked on a terminal it is not echoed, and it is nowhere in the
// process's arguments while the tool waits for it.
#include "CliProcess.h"
#include "CliTestServer.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the terminal shows until `wanted` appears, the terminal closes or the deadline
// passes; returns everything read.
std::string readTerminal(int master, const std::string &wanted, Clock::time_point deadline)
{
    std::string shown;
    while (wanted.empty() || shown.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t got = ::read(master, buffer, sizeof(buffer));
        if (got <= 0) {
            break; // EIO once the program closed its side
        }
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    return shown;
}

std::vector<std::string> commandLineOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    std::string::size_type begin = 0;
    while (begin < text.size()) {
        const std::string::size_type end = text.find('\0', begin);
        arguments.push_back(text.substr(begin, end - begin));
        begin = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

// Stops the program however the test ends.
class Child {
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // The exit status, or -1 when it did not end by itself before the deadline.
    int wait(Clock::time_point deadline)
    {
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                return -1;
            }
            ::usleep(10000);
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid;
};

TEST(CliPasswordTest, PromptOnATerminalDoesNotEchoAndArgumentsHoldNoPassword)
{
    common::Log::setThreshold(common::LogLevel::Warning);
    clitest::CliTestServer server;
    const std::vector<std::string> arguments{VEZED_CLI, "get", server.address(), "T1", "--user", "operator"};
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::vector<std::string> environment = clitest::cliEnvironment({});
    std::vector<char *> envp;
    for (const std::string &entry : environment) {
        envp.push_back(const_cast<char *>(entry.c_str()));
    }
    envp.push_back(nullptr);

    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << "forkpty: " << std::strerror(errno);
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Child child(pid);
    const auto deadline = Clock::now() + std::chrono::seconds(30);

    const std::string prompt = readTerminal(master, "Password for operator: ", deadline);
    ASSERT_NE(prompt.find("Password for operator: "), std::string::npos) << prompt;

    // While it waits: the arguments are the ones given, and the terminal does not echo.
    EXPECT_EQ(commandLineOf(pid), arguments);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(terminal, &settings), 0);
    EXPECT_EQ(settings.c_lflag & ECHO, 0U) << "echo is on while the password is typed";
    ::close(terminal);

    const std::string typed = "secret\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    const std::string rest = readTerminal(master, "", deadline);
    ::close(master);
    EXPECT_EQ(child.wait(deadline), 0) << prompt << rest;
    EXPECT_NE(rest.find("T1"), std::string::npos) << rest;
    EXPECT_NE(rest.find("20"), std::string::npos) << rest;
    EXPECT_EQ((prompt + rest).find("secret"), std::string::npos) << "the password was shown: " << prompt << rest;
}

} // namespace
