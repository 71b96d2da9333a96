#pragma once

#include "Subcommand.h"

#include <memory>
#include <string>
#include <vector>

namespace vezedcli {

// The program's command line: the help texts, the choice of sub-command, the options every
// command shares, and the exit status of whatever happens. Options may stand before or after
// the command word: `vezed-cli --json get ...` and `vezed-cli get --json ...` are the same.
class CommandLine {
public:
    static constexpr const char *PROGRAM = "vezed-cli";
    // The word that shows the help: `vezed-cli help [COMMAND]`.
    static constexpr const char *HELP_COMMAND = "help";

    CommandLine(std::vector<std::unique_ptr<Subcommand>> commands, ProfileReader readProfile);

    int run(int argc, const char *const *argv) const;

    // The program's own help; `vezed-cli help COMMAND` gives a command's.
    std::string programHelp() const;
    std::string commandHelp(const Subcommand &command) const;

private:
    int runWithoutCommand(const std::vector<std::string> &arguments) const;
    int runHelp(const std::vector<std::string> &arguments) const;
    int runCommand(const Subcommand &command, const std::vector<std::string> &arguments) const;
    // Where the command word stands: the first argument that is neither an option nor the
    // value of one; arguments.size() when there is none.
    std::size_t commandPosition(const std::vector<std::string> &arguments) const;
    bool takesValue(const std::string &option) const;
    const Subcommand *find(const std::string &name) const;

    std::vector<std::unique_ptr<Subcommand>> m_commands;
    ProfileReader m_readProfile;
};

} // namespace vezedcli
