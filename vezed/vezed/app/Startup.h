#pragma once

#include <functional>
#include <iosfwd>

namespace vezed {

inline constexpr const char *VEZED_HELP_APP_PARAMETER_NAME = "help";
inline constexpr const char *VEZED_LEAVE_CONSOLE_ATTACHED_APP_PARAMETER_NAME = "leave-console-attached";
inline constexpr const char *VEZED_VERSION_APP_PARAMETER_NAME = "version";
inline constexpr const char *VEZED_ENABLE_V_KEYBOARD_APP_PARAMETER_NAME = "enable-virtual-keyboard";
inline constexpr const char *VEZED_VIRTUAL_KEYBOARD_PLUGIN_NAME = "vxvirtualkeyboard";
inline constexpr const char *VEZED_URI = "VeZED";

// Exit code for a command line the option parser rejects.
inline constexpr int VEZED_EXIT_BAD_COMMAND_LINE = 2;

// Runs the application proper once the environment is prepared; its result is the exit code.
using ApplicationRunner = std::function<int(int argc, char **argv)>;

// The program's real start: switches, environment, Qt message routing, then `application`.
// An exception escaping `application` is reported and gives exit code 1.
int runStartup(int argc, char **argv, const ApplicationRunner &application, std::ostream &out, std::ostream &err);

// The single "version" line.
void printVersionLine(std::ostream &out);

// Entry used by main(): runStartup with the real application and the standard streams.
int qMain(int argc, char **argv);

} // namespace vezed
