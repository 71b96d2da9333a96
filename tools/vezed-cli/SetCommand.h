/*
 * The set sub-command's help and run: the word "set", then HOST[:PORT] and at least one
 * NAME=VALUE, so two operands at least, and no upper bound because maxOperands keeps Subcommand's
 * default.
 */
#pragma once

#include "Subcommand.h"

namespace vezedcli {

// set HOST[:PORT] NAME=VALUE...: writes values.
class SetCommand : public Subcommand {
public:
    std::string name() const override { return "set"; }
    std::string operands() const override { return "HOST[:PORT] NAME=VALUE..."; }
    std::string summary() const override;
    std::string details() const override;
    std::size_t minOperands() const override { return 2; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
