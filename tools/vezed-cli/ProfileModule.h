#pragma once

// The one door between vezed-cli and its profile module, vezed-cli-profile.so. A profile is a
// QML document, so reading one takes a QML engine and the application library; the program
// links neither and loads the module only for --profile, so every other run maps no Qt at all.
// Plain C across the door: nothing thrown or allocated on one side is let go on the other.

#include <cstddef>

extern "C" {

// Which part of the answer one delivery carries.
enum VezedCliProfilePart : int {
    VEZED_CLI_PROFILE_USER_NAME = 0,
    // A secret: the module wipes its own copies once delivered, the receiver keeps it no
    // longer than the login needs and never writes it anywhere.
    VEZED_CLI_PROFILE_PASSWORD_DIGEST = 1,
    // Why the profile cannot be used, as one line for the user.
    VEZED_CLI_PROFILE_PROBLEM = 2,
};

// Takes one part; `text` is valid only during the call, which must not throw.
typedef void (*VezedCliProfileDelivery)(void *receiver, int part, const char *text, std::size_t size);

// Reads the profile in `profileDirectory`. The module's log records from `logThreshold` (a
// common::LogLevel) up go to standard error; a negative threshold writes none. Returns 0 after
// delivering the user name and the digest, or the program's exit status after delivering the
// problem.
int vezed_cli_read_profile_1(const char *profileDirectory, int logThreshold, void *receiver,
                             VezedCliProfileDelivery deliver);
}

namespace vezedcli {

// The module's file name, and its entry's name. The name carries the door's version: a module
// left from a build with another door is refused for lacking it, never called wrongly.
inline constexpr const char *PROFILE_MODULE_FILE = "vezed-cli-profile.so";
inline constexpr const char *PROFILE_MODULE_ENTRY = "vezed_cli_read_profile_1";

using ProfileModuleEntry = decltype(&vezed_cli_read_profile_1);

} // namespace vezedcli
