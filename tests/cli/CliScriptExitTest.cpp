// vezed-cli as a script meets it, against servers on 127.0.0.1: the exit status of writes the
// server refuses or answers only in part, answers matched to the names by position, the values
// read back after a write, a watch through a value change, a server restart and a used-up salt,
// a count of cycles that all fail, failed exchanges in plain words, and SIGINT or SIGTERM in the
// middle of an exchange.
#include "CliProcess.h"
#include "CliTestServer.h"
#include "TextPattern.h"

#include "CredentialsBook.h"
#include "ProtocolServer.h"
#include "RequestHandler.h"
#include "SimConfig.h"
#include "VariableTable.h"

#include "common/Log.h"
#include "vxprotocol/Command.h"
#include "vxprotocol/Expression.h"
#include "vxprotocol/Frame.h"
#include "vxprotocol/Protocol.h"
#include "vxprotocol/Transmission.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Test.i32 takes 0 to 10 and starts at 5; Test.ro cannot be written.
constexpr const char *PLANT = R"({
    "demo": false,
    "users": [{"name": "operator", "password": "secret"}],
    "variables": [
        {"name": "Test.i32", "type": "T_INT", "min": "0", "max": "10", "default": "5", "group": "test"},
        {"name": "Test.ro", "type": "T_INT", "wr": false, "default": "1", "group": "test"},
        {"name": "Test.text", "type": "T_STRING", "default": "a", "group": "test"}
    ]})";

const std::vector<std::string> PASSWORD{"VEZED_PASSWORD=secret"};

// Lines of a watch begin with the time.
constexpr const char *TIME = R"(\d{4}-\d\d-\d\d[T ]\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)?)";

// A simulated server that can be stopped and started again on its port, as a restarted server
// process: the variables stay, the salts it handed out are gone.
class RestartableServer {
public:
    explicit RestartableServer(vezudesim::Fault fault = vezudesim::Fault::NONE)
        : m_config(vezudesim::parseSimConfig(PLANT))
    {
        for (const vezudesim::SimVariable &variable : m_config.variables) {
            m_variables.add(variable);
        }
        start(0, fault);
    }
    ~RestartableServer() { stop(); }

    RestartableServer(const RestartableServer &) = delete;
    RestartableServer &operator=(const RestartableServer &) = delete;

    void stop() { m_server.reset(); }
    void restart() { start(m_port, vezudesim::Fault::NONE); }

    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    vezudesim::VariableTable &variables() { return m_variables; }

    // Every answer to a "set" becomes `answer` (after the server has done the write).
    void answerSetsWith(const std::string &answer)
    {
        std::lock_guard lock(m_mutex);
        m_setAnswer = answer;
    }

    // Another client of `user` asks for a salt as often as the server keeps salts for a name:
    // whatever salt it handed out before is gone.
    void useUpSaltsOf(const std::string &user) const
    {
        const std::vector<vxprotocol::Command> query{vxprotocol::Command(
            {vxprotocol::Expression(vxprotocol::LVALUE_CREDENTIALS_USERNAME, user)}, vxprotocol::CMD_NAME_CREDENTIALS)};
        for (std::size_t i = 0; i < vezudesim::CredentialsBook::MAX_SALTS_PER_USER; ++i) {
            std::vector<vxprotocol::Command> response;
            vxprotocol::Frame frame;
            vxprotocol::exchange("127.0.0.1", std::to_string(m_port), 2s, query, response, frame);
        }
    }

private:
    void start(std::uint16_t port, vezudesim::Fault fault)
    {
        stop();
        m_credentials = std::make_unique<vezudesim::CredentialsBook>();
        for (const vezudesim::SimUser &user : m_config.users) {
            m_credentials->addUser(user.name, user.password, user.read, user.write);
        }
        m_handler =
            std::make_unique<vezudesim::RequestHandler>(m_variables, *m_credentials, m_config.credentialsMode());
        m_handler->setTap([this](std::string_view request, std::string &response) {
            std::lock_guard lock(m_mutex);
            if (m_setAnswer && (request.rfind("set(", 0) == 0 || request.find(";set(") != std::string_view::npos)) {
                response = *m_setAnswer;
            }
        });
        m_server = std::make_unique<vezudesim::ProtocolServer>(*m_handler, "127.0.0.1", port, fault);
        m_port = m_server->port();
        m_server->start();
    }

    vezudesim::SimConfig m_config;
    vezudesim::VariableTable m_variables;
    std::mutex m_mutex;
    std::optional<std::string> m_setAnswer;
    std::unique_ptr<vezudesim::CredentialsBook> m_credentials;
    std::unique_ptr<vezudesim::RequestHandler> m_handler;
    std::unique_ptr<vezudesim::ProtocolServer> m_server;
    std::uint16_t m_port = 0;
};

// A port on 127.0.0.1 that takes connections and never says a word: the kernel completes the
// handshake and keeps the request, unread.
class SilentListener {
public:
    SilentListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
        ::listen(m_socket, 8);
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        for (const int connection : m_accepted) {
            ::close(connection);
        }
        ::close(m_socket);
    }

    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Waits up to `limit` for a client; its connection stays open and unanswered.
    bool accept(std::chrono::milliseconds limit)
    {
        pollfd entry{m_socket, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(limit.count())) != 1) {
            return false;
        }
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            return false;
        }
        m_accepted.push_back(connection);
        return true;
    }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
    std::vector<int> m_accepted;
};

// vezed-cli running beside the test, its output read as it comes: the test acts between the
// lines a watch prints, and times the end after a signal.
class RunningCli {
public:
    RunningCli(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
    {
        std::array<int, 2> out{-1, -1};
        std::array<int, 2> err{-1, -1};
        if (::pipe2(out.data(), O_CLOEXEC) != 0 || ::pipe2(err.data(), O_CLOEXEC) != 0) {
            return;
        }
        m_pid = clitest::startCli(arguments, environment, -1, out[1], err[1]);
        ::close(out[1]);
        ::close(err[1]);
        m_outFd = out[0];
        m_errFd = err[0];
    }
    ~RunningCli()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeIfOpen(m_outFd);
        closeIfOpen(m_errFd);
    }

    RunningCli(const RunningCli &) = delete;
    RunningCli &operator=(const RunningCli &) = delete;

    // Reads until the standard output matches `pattern`; false when the program ended first or
    // `limit` passed.
    bool waitForOutput(const std::string &pattern, std::chrono::milliseconds limit)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        while (!clitest::containsPattern(m_out, pattern)) {
            if (m_ended || Clock::now() >= deadline) {
                return false;
            }
            readFor(10ms);
        }
        return true;
    }

    Clock::time_point signal(int number) const
    {
        ::kill(m_pid, number);
        return Clock::now();
    }

    // Waits up to `limit` for the end (then the program is killed and there is none): the
    // status as a shell shows it, 128 and the signal's number for a program a signal ended.
    std::optional<int> finish(std::chrono::milliseconds limit)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        while (!m_ended) {
            if (Clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_ended = true;
                return std::nullopt;
            }
            readFor(1ms);
        }
        // The pipes close with the process; whatever it wrote last is still in them.
        const Clock::time_point drained = Clock::now() + 2s;
        while ((m_outFd >= 0 || m_errFd >= 0) && Clock::now() < drained) {
            readFor(10ms);
        }
        return m_status;
    }

    const std::string &out() const { return m_out; }
    const std::string &err() const { return m_err; }
    Clock::time_point endedAt() const { return m_endedAt; }
    // When standard error last grew; the clock's start while it has not.
    Clock::time_point lastErrorAt() const { return m_errorAt; }

private:
    static void closeIfOpen(int &fd)
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // What the pipes bring within `wait`, then whether the program ended.
    void readFor(std::chrono::milliseconds wait)
    {
        std::array<pollfd, 2> fds{pollfd{m_outFd, POLLIN, 0}, pollfd{m_errFd, POLLIN, 0}};
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                (i == 0 ? m_out : m_err).append(buffer.data(), static_cast<std::size_t>(got));
                if (i == 1) {
                    m_errorAt = Clock::now();
                }
            } else if (got == 0 || errno != EINTR) {
                closeIfOpen(i == 0 ? m_outFd : m_errFd);
            }
        }
        int status = 0;
        if (!m_ended && m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_endedAt = Clock::now();
            m_ended = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }

    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    std::string m_out;
    std::string m_err;
    bool m_ended = false;
    int m_status = -1;
    Clock::time_point m_endedAt{};
    Clock::time_point m_errorAt{};
};

// "{server}" (the plant, logged in as operator), "{closed}" (nothing listens), "{closing}" (a
// server that reads the request and closes) and "{silent}" (a listener that never answers).
struct Addresses {
    std::string server;
    std::string closing;
    std::string silent;
};

std::string replaced(std::string text, const Addresses &addresses)
{
    const std::map<std::string, std::string> values{{"{server}", addresses.server},
                                                    {"{closed}", clitest::CliTestServer::closedAddress()},
                                                    {"{closing}", addresses.closing},
                                                    {"{silent}", addresses.silent}};
    for (const auto &[key, value] : values) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

std::vector<std::string> replaced(const std::vector<std::string> &arguments, const Addresses &addresses)
{
    std::vector<std::string> result;
    for (const std::string &argument : arguments) {
        result.push_back(replaced(argument, addresses));
    }
    return result;
}

const std::vector<std::string> LOGIN{"--user", "operator"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string> &more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// --- One run, its exit status and its output.

struct RunCase {
    const char *name;
    std::vector<std::string> arguments;
    int exitCode;
    // ECMAScript patterns searched in standard output and standard error.
    std::string out;
    std::string err;
    // Test.i32 on the server afterwards.
    std::optional<std::string> storedAfterwards = std::nullopt;
    // The server answers every "set" with this text instead.
    std::optional<std::string> setAnswer = std::nullopt;
};

std::ostream &operator<<(std::ostream &out, const RunCase &c)
{
    return out << c.name;
}

const RunCase RUN_CASES[] = {
    // --- set: the exit status says what the server said of each value
    {"set_accepted", with({"set", "{server}", "Test.i32=3"}, LOGIN), 0, "^NAME +VALUE +ANSWER\nTest\\.i32 +3 +ok\n$",
     "^$", "3"},
    {"set_read_only_refused", with({"set", "{server}", "Test.ro=2"}, LOGIN), 7, "^NAME.*\nTest\\.ro +2 +read_only\n$",
     "^$"},
    {"set_out_of_range_refused", with({"set", "{server}", "Test.i32=50"}, LOGIN), 7,
     "^NAME.*\nTest\\.i32 +50 +out_of_range\n$", "^$", "5"},
    {"set_bad_value_refused", with({"set", "{server}", "Test.i32=abc"}, LOGIN), 7,
     "^NAME.*\nTest\\.i32 +abc +bad_value\n$", "^$", "5"},
    // The server answers "out_of_range;ok" and keeps 3: each answer stays with its own write.
    {"set_repeated_name_by_position", with({"set", "{server}", "Test.i32=50", "Test.i32=3"}, LOGIN), 7,
     "^NAME +VALUE +ANSWER\nTest\\.i32 +50 +out_of_range\nTest\\.i32 +3 +ok\n$", "^$", "3"},
    {"set_repeated_name_by_position_json", with({"set", "{server}", "Test.i32=3", "Test.i32=50", "--json"}, LOGIN), 7,
     R"("writes":\[\{"name":"Test\.i32","value":"3","answer":"ok"\},)"
     R"(\{"name":"Test\.i32","value":"50","answer":"out_of_range"\}\]\}\n$)",
     "^$", "3"},
    // The simulator leaves a name it does not know out of its answer.
    {"set_name_left_out", with({"set", "{server}", "Test.i32=3", "Nope=1"}, LOGIN), 5,
     "^NAME.*\nTest\\.i32 +3 +ok\nNope +1 +-\n$", "^$", "3"},
    {"set_refusal_outweighs_a_name_left_out", with({"set", "{server}", "Nope=1", "Test.ro=2"}, LOGIN), 7,
     "Nope +1 +-\nTest\\.ro +2 +read_only\n$", "^$"},
    // The protocol does not ask a server to say anything per name.
    {"set_server_says_nothing_per_name", with({"set", "{server}", "Test.i32=3"}, LOGIN), 0,
     "^NAME.*\nTest\\.i32 +3 +-\n$", "^$", "3", "set_resp();"},
    {"set_error_answer", with({"set", "{server}", "Test.i32=3"}, LOGIN), 7, "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: the server refused the write: error\\(busy=1;\\)\n$", std::nullopt,
     "error(busy=1;);"},
    {"set_error_beside_answers", with({"set", "{server}", "Test.i32=3"}, LOGIN), 7, "^NAME.*\nTest\\.i32 +3 +ok\n$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: the server answered with an error: error\\(busy=1;\\)\n$", std::nullopt,
     "set_resp(Test.i32=ok;);error(busy=1;);"},
    // --- set --read-back: what the server made of the value
    {"read_back_of_an_exponent", with({"set", "{server}", "Test.i32=1e3", "--read-back"}, LOGIN), 0,
     "^NAME +VALUE +ANSWER +STORED\nTest\\.i32 +1e3 +ok +1\n$", "^$", "1"},
    {"read_back_of_a_fraction", with({"set", "{server}", "Test.i32=1.5", "--read-back"}, LOGIN), 0,
     "^NAME.*\nTest\\.i32 +1\\.5 +ok +1\n$", "^$", "1"},
    {"read_back_json_typed", with({"set", "{server}", "Test.i32=1.5", "Test.text=b", "--read-back", "--json"}, LOGIN),
     0,
     R"("writes":\[\{"name":"Test\.i32","value":"1\.5","answer":"ok","stored":1,"type":"T_INT"\},)"
     R"(\{"name":"Test\.text","value":"b","answer":"ok","stored":"b","type":"T_STRING"\}\]\}\n$)",
     "^$", "1"},
    {"read_back_after_repeated_name", with({"set", "{server}", "Test.i32=50", "Test.i32=3", "--read-back"}, LOGIN), 7,
     "^NAME.*\nTest\\.i32 +50 +out_of_range +3\nTest\\.i32 +3 +ok +3\n$", "^$", "3"},
    // Silent per name, and the name unknown: only the read-back can tell.
    {"read_back_where_the_server_says_nothing", with({"set", "{server}", "Nope=1", "--read-back"}, LOGIN), 5,
     "^NAME.*\nNope +1 +- +\\(missing\\)\n$", "^$", std::nullopt, "set_resp();"},
    // --- watch --cycles: the exit status says how the reads went
    {"cycles_all_failed",
     {"watch", "{closed}", "Test.i32", "--interval", "20", "--cycles", "3"},
     1,
     std::string("^") + TIME +
         "  communication failed: 127\\.0\\.0\\.1:\\d+: cannot connect \\(connection refused\\)\n$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: no read succeeded in 3 cycles\n$"},
    {"cycles_with_names_missing",
     with({"watch", "{server}", "Test.i32", "Nope", "--interval", "20", "--cycles", "2"}, LOGIN), 5,
     std::string("^") + TIME + "  Test\\.i32 +5\n" + TIME + "  Nope +\\(missing\\)\n$", "^$"},
    {"cycles_all_read", with({"watch", "{server}", "Test.i32", "--interval", "20", "--cycles", "2"}, LOGIN), 0,
     std::string("^") + TIME + "  Test\\.i32 +5\n$", "^$"},
    // --- failed exchanges in words, the address once
    {"refused_connection_in_words",
     {"get", "{closed}", "Test.i32"},
     1,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: cannot connect \\(connection refused\\)\n$"},
    {"closed_connection_in_words",
     {"get", "{closing}", "Test.i32"},
     1,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: the server closed the connection\n$"},
    {"no_answer_in_words",
     {"get", "{silent}", "Test.i32", "--timeout", "200"},
     1,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: no complete answer within the 200 ms the exchange may take \\(0 bytes "
     "received\\)\n$"},
};

class CliScriptExitTest : public ::testing::TestWithParam<RunCase> {
protected:
    static void SetUpTestSuite() { common::Log::setThreshold(common::LogLevel::Warning); }
};

TEST_P(CliScriptExitTest, EndsWithTheStatusItsOutputExplains)
{
    const RunCase &c = GetParam();
    RestartableServer server;
    RestartableServer closing(vezudesim::Fault::CLOSE_EARLY);
    const SilentListener silent;
    if (c.setAnswer) {
        server.answerSetsWith(*c.setAnswer);
    }
    const std::vector<std::string> arguments =
        replaced(c.arguments, Addresses{server.address(), closing.address(), silent.address()});
    const clitest::CliResult result = clitest::runCli(arguments, PASSWORD, std::nullopt, 15s);

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << "out: " << result.out << "\nerr: " << result.err;
    EXPECT_TRUE(clitest::containsPattern(result.out, c.out)) << "out: " << result.out;
    EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << "err: " << result.err;
    if (std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end()) {
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            boost::system::error_code error;
            boost::json::parse(line, error);
            EXPECT_FALSE(error) << line;
        }
    }
    if (c.storedAfterwards) {
        EXPECT_EQ(server.variables().read("Test.i32"), c.storedAfterwards);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliScriptExitTest, ::testing::ValuesIn(RUN_CASES),
                         [](const ::testing::TestParamInfo<RunCase> &row) { return std::string(row.param.name); });

// --- A watch while the server changes under it.

enum class BetweenCycles {
    NOTHING,
    // Stopped and started again on its port before the next read: the salt held is unknown.
    RESTART,
    // Another client of the same user uses the salt up.
    SALT_USED_UP,
    // Down for a read, then back.
    DOWN_FOR_A_READ,
};

struct WatchCase {
    const char *name;
    BetweenCycles happening;
    // The whole standard output, after Test.i32 went from 5 to 7 on the server.
    std::string out;
};

std::ostream &operator<<(std::ostream &out, const WatchCase &c)
{
    return out << c.name;
}

const std::string FIRST_READ = std::string("^") + TIME + "  Test\\.i32 +5\n" + TIME + "  Test\\.text +a\n";
const std::string CHANGE = std::string(TIME) + "  Test\\.i32 +7\n$";

// Each line once: what did not change is not shown again.
const WatchCase WATCH_CASES[] = {
    {"sees_a_change", BetweenCycles::NOTHING, FIRST_READ + CHANGE},
    {"goes_on_over_a_restart_within_an_interval", BetweenCycles::RESTART, FIRST_READ + CHANGE},
    {"goes_on_when_the_salt_is_used_up", BetweenCycles::SALT_USED_UP, FIRST_READ + CHANGE},
    {"says_when_the_server_is_back", BetweenCycles::DOWN_FOR_A_READ,
     FIRST_READ + TIME + "  communication failed: 127\\.0\\.0\\.1:\\d+: cannot connect \\(connection refused\\)\n" +
         TIME + "  communication restored\n" + CHANGE},
};

class CliWatchTest : public ::testing::TestWithParam<WatchCase> {
protected:
    static void SetUpTestSuite() { common::Log::setThreshold(common::LogLevel::Warning); }
};

TEST_P(CliWatchTest, FollowsTheServer)
{
    const WatchCase &c = GetParam();
    RestartableServer server;
    // Long enough for the test to act between two reads.
    RunningCli watch(with({"watch", server.address(), "Test.i32", "Test.text", "--interval", "300"}, LOGIN), PASSWORD);
    ASSERT_TRUE(watch.waitForOutput("Test\\.text +a\n", 10s)) << watch.out() << watch.err();

    switch (c.happening) {
    case BetweenCycles::NOTHING:
        break;
    case BetweenCycles::RESTART:
        server.restart();
        break;
    case BetweenCycles::SALT_USED_UP:
        server.useUpSaltsOf("operator");
        break;
    case BetweenCycles::DOWN_FOR_A_READ:
        server.stop();
        ASSERT_TRUE(watch.waitForOutput("communication failed", 10s)) << watch.out() << watch.err();
        server.restart();
        ASSERT_TRUE(watch.waitForOutput("communication restored\n", 10s)) << watch.out() << watch.err();
        break;
    }
    server.variables().write("Test.i32", "7");
    ASSERT_TRUE(watch.waitForOutput("Test\\.i32 +7\n", 10s)) << watch.out() << watch.err();
    watch.signal(SIGINT);
    const std::optional<int> status = watch.finish(10s);

    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << watch.err();
    EXPECT_TRUE(clitest::containsPattern(watch.out(), c.out)) << watch.out();
    EXPECT_EQ(watch.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CliWatchTest, ::testing::ValuesIn(WATCH_CASES),
                         [](const ::testing::TestParamInfo<WatchCase> &row) { return std::string(row.param.name); });

// --- SIGINT or SIGTERM while an exchange waits for its answer.

struct StopCase {
    const char *name;
    // "{silent}": a listener that takes the connection and never answers.
    std::vector<std::string> arguments;
    int signal;
    // As a shell shows it.
    int status;
    // A pattern searched in standard error; empty when nothing is printed.
    std::string err;
};

std::ostream &operator<<(std::ostream &out, const StopCase &c)
{
    return out << c.name;
}

const std::vector<std::string> LONG_TIMEOUT{"--timeout", "20000"};

const StopCase STOP_CASES[] = {
    {"get_sigint", with({"get", "{silent}", "Test.i32"}, LONG_TIMEOUT), SIGINT, 130,
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: stopped by SIGINT\n$"},
    {"get_sigterm", with({"get", "{silent}", "Test.i32"}, LONG_TIMEOUT), SIGTERM, 143,
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: stopped by SIGTERM\n$"},
    {"set_sigint", with({"set", "{silent}", "Test.i32=3"}, LONG_TIMEOUT), SIGINT, 130,
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: stopped by SIGINT\n$"},
    {"describe_sigint", with({"describe", "{silent}", "Test.i32"}, LONG_TIMEOUT), SIGINT, 130,
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: stopped by SIGINT\n$"},
    // The salt's exchange, before the operation's.
    {"login_sigint", with(with({"get", "{silent}", "Test.i32"}, LONG_TIMEOUT), LOGIN), SIGINT, 130,
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: stopped by SIGINT\n$"},
    // A watch without a count ends only this way.
    {"watch_sigint", with({"watch", "{silent}", "Test.i32"}, LONG_TIMEOUT), SIGINT, 0, ""},
    {"watch_with_cycles_sigterm", with({"watch", "{silent}", "Test.i32", "--cycles", "5"}, LONG_TIMEOUT), SIGTERM, 143,
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: watch stopped by SIGTERM before its 5 reads were made\n$"},
    // A download: ended by the signal itself, as a shell reports it.
    {"projects_sigint", {"projects", "http://{silent}/projects.xml"}, SIGINT, 130, ""},
};

class CliStopTest : public ::testing::TestWithParam<StopCase> {};

// A sanitizer's own work at the program's end (leak checks) is no part of the stop: there the
// bound holds for the program's last line, and the end gets a looser one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
constexpr std::chrono::milliseconds STOP_BOUND = 100ms;
constexpr std::chrono::milliseconds SANITIZED_END_BOUND = 2s;

TEST_P(CliStopTest, EndsWithin100MsOfTheSignal)
{
    const StopCase &c = GetParam();
    SilentListener silent;
    RunningCli cli(replaced(c.arguments, Addresses{"", "", silent.address()}), PASSWORD);
    ASSERT_TRUE(silent.accept(10s));
    const Clock::time_point signalled = cli.signal(c.signal);
    const std::optional<int> status = cli.finish(10s);

    ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal";
    EXPECT_EQ(*status, c.status) << cli.err();
    EXPECT_TRUE(c.err.empty() ? cli.err().empty() : clitest::containsPattern(cli.err(), c.err)) << cli.err();
    const auto msAfterSignal = [signalled](Clock::time_point moment) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(moment - signalled).count();
    };
    if (!SANITIZED) {
        EXPECT_LT(msAfterSignal(cli.endedAt()), STOP_BOUND.count());
        return;
    }
    EXPECT_LT(msAfterSignal(cli.endedAt()), SANITIZED_END_BOUND.count());
    if (!c.err.empty()) {
        EXPECT_LT(msAfterSignal(cli.lastErrorAt()), STOP_BOUND.count());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliStopTest, ::testing::ValuesIn(STOP_CASES),
                         [](const ::testing::TestParamInfo<StopCase> &row) { return std::string(row.param.name); });

} // namespace
