#pragma once

#include "ServerSession.h"
#include "Subcommand.h"

#include <string>

namespace vezedcli {

// The options of the commands that talk to a server's protocol service (--user, --profile,
// --timeout) and the session they make.
class ServerOptions {
public:
    // The time-out of a new profile's exchanges.
    static constexpr int DEFAULT_TIMEOUT_MS = 3000;
    static constexpr int MAX_TIMEOUT_MS = 600000;

    static void add(boost::program_options::options_description &options);

    // Checks the address (an unknown host is refused before anything is sent) and gets the
    // login, asking for the password when it comes from nowhere else.
    static ServerSession open(const boost::program_options::variables_map &options, const std::string &address,
                              const RunContext &context);

    // --timeout, checked.
    static int timeoutMs(const boost::program_options::variables_map &options);
};

} // namespace vezedcli
