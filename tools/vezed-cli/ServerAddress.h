#pragma once

#include <string>

namespace vezedcli {

// Where a server's protocol service is, as given on the command line: "HOST", "HOST:PORT",
// or "[IPv6]:PORT".
struct ServerAddress {
    // The port a new profile names.
    static constexpr const char *DEFAULT_PORT = "3001";

    std::string host;
    std::string port;

    // Throws CliError (usage) for an empty host or a port that is not a number 1..65535.
    static ServerAddress parse(const std::string &text);

    // Throws CliError (usage) for a host name that does not resolve, (communication) when the
    // name service cannot tell or gives no answer within `timeoutMs`.
    void requireKnownHost(int timeoutMs) const;

    std::string text() const;
};

// Whether `text` is a TCP or UDP port number, 1..65535, in decimal without sign or blanks.
bool isPortNumber(const std::string &text);

} // namespace vezedcli
