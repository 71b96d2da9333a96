/*
 * Registers the options of the server commands and turns them, together with environment
 * variables, into a checked ServerSession. areIn and serverInsteadOfOperand let a caller decide
 * whether the first operand names the server. open parses the address, checks the time-out and
 * picks the user from --user, else from the profile, else from VEZED_USER. It then resolves the
 * host before chooseLogin is called, so an unknown host is refused before any password is asked
 * for.
 */
#include "ServerOptions.h"

#include <boost/program_options/value_semantic.hpp>

#include <unistd.h>

#include <cstdlib>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

std::optional<std::string> environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    // An empty variable counts as unset, so VEZED_SERVER= gives no server rather than an empty
    // address.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

void ServerOptions::add(po::options_description &options)
{
    options.add_options() //
        ("server,s", po::value<std::string>()->value_name("HOST[:PORT]"),
         "the server, instead of the HOST operand (default: VEZED_SERVER)") //
        ("user,u", po::value<std::string>()->value_name("NAME"),
         "log in as NAME (default: VEZED_USER); the password comes from VEZED_PASSWORD or is asked for") //
        ("profile,p", po::value<std::string>()->value_name("DIR"),
         "log in with the password digest stored in the profile folder DIR (and its user name, unless --user "
         "is given)") //
        ("timeout,t", po::value<int>()->value_name("MS")->default_value(DEFAULT_TIMEOUT_MS),
         "bound of each exchange, connecting included");
}

bool ServerOptions::areIn(const po::options_description &options)
{
    // Only --server is probed, with approx set to false so that only the exact option name
    // matches.
    return options.find_nothrow("server", false) != nullptr;
}

std::optional<std::string> ServerOptions::serverInsteadOfOperand(const po::variables_map &options)
{
    if (options.count("server") != 0) {
        const std::string &server = options["server"].as<std::string>();
        // An explicit empty --server is an error, unlike an empty VEZED_SERVER, which is simply
        // ignored.
        if (server.empty()) {
            throw CliError(ExitCode::USAGE, "--server needs an address");
        }
        return server;
    }
    return environmentValue(SERVER_VARIABLE);
}

int ServerOptions::timeoutMs(const po::variables_map &options)
{
    const int timeout = options["timeout"].as<int>();
    // The bound is checked here rather than by program_options: the default 3000 passes, while 0,
    // negative values and 600001 are refused.
    if (timeout < 1 || timeout > MAX_TIMEOUT_MS) {
        throw CliError(ExitCode::USAGE, "--timeout must be from 1 to " + std::to_string(MAX_TIMEOUT_MS) + " ms, not " +
                                            std::to_string(timeout));
    }
    return timeout;
}

ServerSession ServerOptions::open(const po::variables_map &options, const std::string &address,
                                  const RunContext &context, bool inputTaken)
{
    ServerAddress server = ServerAddress::parse(address);
    const int timeout = timeoutMs(options);
    std::optional<std::string> user;
    std::optional<std::string> profile;
    if (options.count("user") != 0) {
        user = options["user"].as<std::string>();
    }
    if (options.count("profile") != 0) {
        profile = options["profile"].as<std::string>();
    } else if (!user) {
        user = environmentValue(USER_VARIABLE);
    }
    // A password is asked for only when there is a user without a profile or VEZED_PASSWORD; when
    // stdin is not a terminal, that prompt would read from the pipe that brings the names. A set
    // but empty VEZED_PASSWORD counts as given here.
    if (inputTaken && user && !profile && std::getenv(PASSWORD_VARIABLE) == nullptr && ::isatty(STDIN_FILENO) == 0) {
        throw CliError(ExitCode::USAGE, "standard input brings the names, so it cannot bring the password too: give "
                                        "it in VEZED_PASSWORD, or use --profile DIR");
    }
    // This comes before chooseLogin in the argument list, so a lookup failure throws before any
    // login is prepared.
    server.requireKnownHost(timeout);
    return ServerSession(std::move(server), timeout, chooseLogin(user, profile, context.readProfile));
}

} // namespace vezedcli
