/*
 * Turns error texts from the TCP client and the protocol library into short messages for the user.
 * The source location is removed first. Known fixed phrases are then matched in a set order and
 * reworded, with an errno or getaddrinfo code added as words. Any other text is returned
 * printable, with a leading device name cut off.
 */
#include "ExchangeFailureText.h"

#include "TerminalText.h"

#include <netdb.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

namespace vezedcli {

namespace {

// The number after `marker` in `text`, when there is one.
std::optional<int> numberAfter(std::string_view text, std::string_view marker)
{
    // Only the first occurrence of the marker counts. Spaces after it are skipped and a signed
    // decimal is read, so "err: 42" gives 42. A letter, nothing, or a number too big for int gives
    // nothing.
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(at + marker.size());
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data()) {
        return std::nullopt;
    }
    return value;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string withReason(const std::string &what, const std::optional<int> &errorNumber)
{
    return errorNumber ? what + " (" + errorNumberWords(*errorNumber) + ")" : what;
}

// The texts of common::network::TcpClient and vxprotocol's transmission, by their fixed words.
std::optional<std::string> knownFailure(std::string_view text)
{
    // The first matching phrase wins, so the order of these checks decides the message when a text
    // holds more than one.
    if (contains(text, "Socket connection problem")) {
        const std::optional<int> waited = numberAfter(text, "Select:");
        // A select count of 0 is reported as no answer in time, apart from failures that carry an
        // error number.
        if (waited && *waited == 0) {
            return "cannot connect (no answer in time)";
        }
        return withReason("cannot connect", numberAfter(text, "err:"));
    }
    if (const std::optional<int> code = numberAfter(text, "error getaddrinfo:")) {
        return "cannot look up the host (" + std::string(::gai_strerror(*code)) + ")";
    }
    if (contains(text, "Unable to find applicable address family")) {
        return "cannot connect (the host has no IPv4 or IPv6 address)";
    }
    if (contains(text, "socekt open error") || contains(text, "unable to initialize socket")) {
        return "cannot connect (no socket could be made)";
    }
    if (contains(text, "TcpClient::receive() errno:")) {
        const std::optional<int> error = numberAfter(text, "errno:");
        // An errno of 0, or none at all, is reported as the server closing the connection rather
        // than as a read error.
        if (!error || *error == 0) {
            return "the server closed the connection";
        }
        return withReason("the answer could not be read", error);
    }
    if (contains(text, "TcpClient::receive(): result:")) {
        return withReason("the answer could not be read", numberAfter(text, "errno:"));
    }
    if (contains(text, "TcpClient::send() errno:")) {
        return withReason("the request could not be sent", numberAfter(text, "errno:"));
    }
    if (contains(text, "socket send function failed") || contains(text, "socket select error")) {
        return withReason("the request could not be sent", numberAfter(text, "error code:"));
    }
    if (contains(text, "sending data error")) {
        return "the request could not be sent";
    }
    return std::nullopt;
}

} // namespace

std::string errorNumberWords(int errorNumber)
{
    // The C locale's words, whatever the environment's language: scripts match them.
    const char *words = ::strerrordesc_np(errorNumber);
    if (words == nullptr || *words == '\0') {
        return "error " + std::to_string(errorNumber);
    }
    std::string text(words);
    // Only the first letter is lowered, so the words read naturally after an opening parenthesis
    // in mid-sentence.
    text.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
    return text;
}

std::string exchangeFailureText(std::string_view libraryText, std::string_view device)
{
    const std::string located = withoutLocation(libraryText);
    if (std::optional<std::string> known = knownFailure(located)) {
        return *known;
    }
    std::string_view text = located;
    // The device name is cut only when the text starts with it, together with any run of colons
    // and spaces after it. Device "pump" and text "pump: timeout" give "timeout".
    if (!device.empty() && text.substr(0, device.size()) == device) {
        text.remove_prefix(device.size());
        while (!text.empty() && (text.front() == ':' || text.front() == ' ')) {
            text.remove_prefix(1);
        }
    }
    return printable(text);
}

} // namespace vezedcli
