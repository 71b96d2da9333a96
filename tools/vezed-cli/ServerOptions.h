#pragma once

#include "ServerSession.h"
#include "Subcommand.h"

#include <optional>
#include <string>

namespace vezedcli {

// The options of the commands that talk to a server's protocol service (--server, --user,
// --profile, --timeout), the environment variables that stand in for them, and the session
// they make.
class ServerOptions {
public:
    // The time-out of a new profile's exchanges.
    static constexpr int DEFAULT_TIMEOUT_MS = 3000;
    static constexpr int MAX_TIMEOUT_MS = 600000;
    // Stand for --server (and the HOST operand) and --user when those are not given.
    static constexpr const char *SERVER_VARIABLE = "VEZED_SERVER";
    static constexpr const char *USER_VARIABLE = "VEZED_USER";

    static void add(boost::program_options::options_description &options);

    // Whether a command's options are these: its first operand is then the server.
    static bool areIn(const boost::program_options::options_description &options);

    // The server given by --server, else by VEZED_SERVER (when set and not empty): the HOST
    // operand is left out then. Nothing when neither is given.
    static std::optional<std::string> serverInsteadOfOperand(const boost::program_options::variables_map &options);

    // Checks the address (an unknown host is refused before anything is sent) and gets the
    // login, asking for the password when it comes from nowhere else. The user is --user,
    // else the profile's (--profile), else VEZED_USER. With `inputTaken` (standard input
    // brings something else, such as names) a password that would be read from a pipe is
    // refused (usage) instead.
    static ServerSession open(const boost::program_options::variables_map &options, const std::string &address,
                              const RunContext &context, bool inputTaken = false);

    // --timeout, checked.
    static int timeoutMs(const boost::program_options::variables_map &options);
};

} // namespace vezedcli
