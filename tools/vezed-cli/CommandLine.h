#pragma once

#include "Subcommand.h"

#include <memory>
#include <string>
#include <vector>

namespace vezedcli {

// The program's command line: the help texts, the choice of sub-command, the options every
// command shares, and the exit status of whatever happens.
class CommandLine {
public:
    static constexpr const char *PROGRAM = "vezed-cli";

    CommandLine(std::vector<std::unique_ptr<Subcommand>> commands, ProfileReader readProfile);

    int run(int argc, const char *const *argv) const;

    // The program's own help; `vezed-cli COMMAND --help` gives a command's.
    std::string programHelp() const;
    std::string commandHelp(const Subcommand &command) const;

private:
    int runCommand(const Subcommand &command, const std::vector<std::string> &arguments) const;
    const Subcommand *find(const std::string &name) const;

    std::vector<std::unique_ptr<Subcommand>> m_commands;
    ProfileReader m_readProfile;
};

} // namespace vezedcli
