/*
 * Starts vezed-cli as a child process and collects what it prints. cliEnvironment copies this
 * process's environment without the VEZED_PASSWORD, VEZED_SERVER and VEZED_USER entries and
 * appends the caller's extras. startCli builds argv and envp from that, forks, and points the
 * child's standard streams at the given descriptors before exec. runCli gives startCli one end of
 * each of three pipes, then polls until both output pipes close or the limit passes: it feeds
 * input as the child reads it and drains standard output and standard error. It then waits for the
 * exit within the same deadline.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

extern char **environ;

namespace clitest {

namespace {

// Setting -1 makes a second call do nothing, and poll skips negative descriptors, so a closed pipe
// drops out of the loop below.
void closeIfOpen(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

std::vector<std::string> cliEnvironment(const std::vector<std::string> &extra)
{
    std::vector<std::string> environment;
    // What the program takes from the environment comes from the test alone.
    constexpr std::array<const char *, 3> OWN{"VEZED_PASSWORD=", "VEZED_SERVER=", "VEZED_USER="};
    // The prefixes include '=', so a variable such as VEZED_SERVERS=x is kept.
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (std::none_of(OWN.begin(), OWN.end(),
                         [entry](const char *name) { return std::strncmp(*entry, name, std::strlen(name)) == 0; })) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

pid_t startCli(const std::vector<std::string> &arguments, const std::vector<std::string> &environment, int input,
               int output, int error)
{
    // execve does no PATH search, so argv[0] must already be the program's full path.
    std::vector<std::string> argv{VEZED_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> env = cliEnvironment(environment);
    // The pointer arrays are built before fork, so the child only calls dup2, execve and _exit.
    std::vector<char *> argvPointers;
    for (const std::string &argument : argv) {
        argvPointers.push_back(const_cast<char *>(argument.c_str()));
    }
    argvPointers.push_back(nullptr);
    std::vector<char *> envPointers;
    for (const std::string &entry : env) {
        envPointers.push_back(const_cast<char *>(entry.c_str()));
    }
    envPointers.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input >= 0 ? input : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(error, STDERR_FILENO);
        ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    // When fork fails this is -1.
    return pid;
}

CliResult runCli(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
                 const std::optional<std::string> &input, std::chrono::milliseconds limit)
{
    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    CliResult result;
    // Close-on-exec keeps the child from holding stray pipe ends; dup2 clears the flag on the
    // copies made into descriptors 0 to 2.
    if (::pipe2(in.data(), O_CLOEXEC) != 0 || ::pipe2(out.data(), O_CLOEXEC) != 0 ||
        ::pipe2(err.data(), O_CLOEXEC) != 0) {
        result.err = "pipe failed";
        return result;
    }
    const pid_t pid = startCli(arguments, environment, in[0], out[1], err[1]);
    // The parent must drop the child's ends, or reads on out[0] and err[0] would never see end of
    // file.
    closeIfOpen(in[0]);
    closeIfOpen(out[1]);
    closeIfOpen(err[1]);
    // The input goes in as the child takes it, beside its output, so an input larger than the
    // pipe holds cannot leave both sides waiting; a child that ends without reading it all
    // must not end this process with SIGPIPE.
    static const bool pipeSignalIgnored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)pipeSignalIgnored;
    std::size_t inputSent = 0;
    // With no input the child sees end of file on its first read.
    if (!input || input->empty()) {
        closeIfOpen(in[1]);
    } else {
        ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (out[0] >= 0 || err[0] >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        std::array<pollfd, 3> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}, pollfd{in[1], POLLOUT, 0}};
        if (::poll(fds.data(), fds.size(), static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            // fds[2].fd is -1 once the input is closed, so this write only runs while input
            // remains.
            const ssize_t written = ::write(in[1], input->data() + inputSent, input->size() - inputSent);
            if (written > 0) {
                inputSent += static_cast<std::size_t>(written);
            }
            // A hard error such as EPIPE, from a child that closed its input, closes the pipe
            // instead of retrying forever.
            if (inputSent == input->size() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
                closeIfOpen(in[1]);
            }
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                closeIfOpen(i == 0 ? out[0] : err[0]);
            }
        }
    }
    // After a timeout break, descriptors may still be open here.
    closeIfOpen(in[1]);
    closeIfOpen(out[0]);
    closeIfOpen(err[0]);
    // Output closed is not yet the end: the process still gets until the limit to exit.
    int status = 0;
    // After a kill in the loop the deadline has already passed, so this kills again and then
    // blocks in waitpid until the child is reaped.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    // A child ended by a signal gives -1, including one killed at the limit.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace clitest
