/*
 * Parses a server address given on the command line into host and port, checks that the host
 * resolves, and writes it back as text. parse takes the host from inside brackets for IPv6, or
 * otherwise splits at the single colon. It falls back to DEFAULT_PORT when no port is given,
 * checks the port with isPortNumber, and turns every malformed input into a usage CliError.
 * requireKnownHost then resolves host and port within a time-out and sorts failures into usage
 * (the name is unknown) or communication (no answer, or another resolver error). text() puts back
 * the brackets that parse removes.
 */
#include "ServerAddress.h"

#include "CliError.h"

#include "common/Exceptions.h"
#include "common/network/HostLookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vezedcli {

bool isPortNumber(const std::string &text)
{
    // The five-character cap keeps stoul far from overflow, and the digits-only test excludes
    // signs and blanks, so "00080" passes as 80 while "+80" and "100000" fail.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
    }
    const unsigned long port = std::stoul(text);
    return port >= 1 && port <= 65535;
}

ServerAddress ServerAddress::parse(const std::string &text)
{
    ServerAddress address;
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            throw CliError(ExitCode::USAGE, "bad server address \"" + text + "\": no ']' after the IPv6 address");
        }
        address.host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            throw CliError(ExitCode::USAGE, "bad server address \"" + text + "\": expected ':' after ']'");
        }
    } else {
        const std::size_t colon = text.find(':');
        // Two or more colons without brackets mean a bare IPv6 address such as "::1", where a port
        // could not be told from the address.
        if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) {
            throw CliError(ExitCode::USAGE,
                           "bad server address \"" + text + "\": write an IPv6 address in brackets, [ADDRESS]:PORT");
        }
        address.host = text.substr(0, colon);
        // rest keeps its leading colon, so an empty rest means no port was written at all.
        rest = colon == std::string::npos ? std::string() : text.substr(colon);
    }
    if (address.host.empty()) {
        throw CliError(ExitCode::USAGE, "bad server address \"" + text + "\": no host");
    }
    // substr(1) drops the colon, so "host:" leaves an empty port, which isPortNumber refuses
    // instead of taking the default; "[::1]" has an empty rest and gets DEFAULT_PORT.
    address.port = rest.empty() ? DEFAULT_PORT : rest.substr(1);
    if (!isPortNumber(address.port)) {
        throw CliError(ExitCode::USAGE,
                       "bad port \"" + address.port + "\" in \"" + text + "\": a number from 1 to 65535 is needed");
    }
    return address;
}

void ServerAddress::requireKnownHost(int timeoutMs) const
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    common::network::HostLookupResult result;
    try {
        // A name server that never answers costs the time-out, not the resolver's retries.
        result = common::network::lookUpHost(host, port, hints, timeoutMs);
    } catch (const common::ConnectionException &) {
        throw CliError(ExitCode::COMMUNICATION,
                       "cannot look up host \"" + host + "\": no answer within " + std::to_string(timeoutMs) + " ms");
    }
    if (result.code == 0) {
        return;
    }
    const std::string reason = ::gai_strerror(result.code);
    // These codes mean the name itself gives no usable address, so the input is at fault (usage);
    // any other code is the resolver's trouble (communication).
    if (result.code == EAI_NONAME || result.code == EAI_FAIL || result.code == EAI_NODATA ||
        result.code == EAI_FAMILY) {
        throw CliError(ExitCode::USAGE, "unknown host \"" + host + "\": " + reason);
    }
    throw CliError(ExitCode::COMMUNICATION, "cannot look up host \"" + host + "\": " + reason);
}

std::string ServerAddress::text() const
{
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
}

} // namespace vezedcli
