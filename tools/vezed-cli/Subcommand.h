#pragma once

#include "CliError.h"
#include "Login.h"

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace vezedcli {

// What every command runs with besides its own options.
struct RunContext {
    bool json = false;
    std::ostream &out;
    ProfileReader readProfile;
};

// One sub-command of the program: its help and its run.
class Subcommand {
public:
    virtual ~Subcommand() = default;

    // The word on the command line.
    virtual std::string name() const = 0;
    // The operands after the name, e.g. "HOST[:PORT] NAME...".
    virtual std::string operands() const = 0;
    virtual std::string summary() const = 0;
    // Paragraphs after the options in the command's help; may be empty.
    virtual std::string details() const { return {}; }
    // The operands that must be there at least and may be there at most.
    virtual std::size_t minOperands() const = 0;
    virtual std::size_t maxOperands() const { return static_cast<std::size_t>(-1); }

    virtual void addOptions(boost::program_options::options_description &options) const = 0;
    virtual ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                         const RunContext &context) const = 0;
};

} // namespace vezedcli
