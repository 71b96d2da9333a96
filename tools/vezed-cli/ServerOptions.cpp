#include "ServerOptions.h"

#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

namespace vezedcli {

void ServerOptions::add(po::options_description &options)
{
    options.add_options() //
        ("user", po::value<std::string>()->value_name("NAME"),
         "log in as NAME; the password comes from VEZED_PASSWORD or is asked for") //
        ("profile", po::value<std::string>()->value_name("DIR"),
         "log in with the password digest stored in the profile folder DIR (and its user name, unless --user "
         "is given)") //
        ("timeout", po::value<int>()->value_name("MS")->default_value(DEFAULT_TIMEOUT_MS),
         "bound of each exchange, connecting included");
}

int ServerOptions::timeoutMs(const po::variables_map &options)
{
    const int timeout = options["timeout"].as<int>();
    if (timeout < 1 || timeout > MAX_TIMEOUT_MS) {
        throw CliError(ExitCode::USAGE, "--timeout must be from 1 to " + std::to_string(MAX_TIMEOUT_MS) + " ms, not " +
                                            std::to_string(timeout));
    }
    return timeout;
}

ServerSession ServerOptions::open(const po::variables_map &options, const std::string &address,
                                  const RunContext &context)
{
    ServerAddress server = ServerAddress::parse(address);
    const int timeout = timeoutMs(options);
    server.requireKnownHost(timeout);
    std::optional<std::string> user;
    std::optional<std::string> profile;
    if (options.count("user") != 0) {
        user = options["user"].as<std::string>();
    }
    if (options.count("profile") != 0) {
        profile = options["profile"].as<std::string>();
    }
    return ServerSession(std::move(server), timeout, chooseLogin(user, profile, context.readProfile));
}

} // namespace vezedcli
