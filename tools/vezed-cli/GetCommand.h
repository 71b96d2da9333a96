#pragma once

#include "Subcommand.h"

namespace vezedcli {

// get HOST[:PORT] [NAME...]: the values now, of the names given or of every variable.
class GetCommand : public Subcommand {
public:
    std::string name() const override { return "get"; }
    std::string operands() const override { return "HOST[:PORT] [NAME...]"; }
    std::string summary() const override;
    std::string details() const override;
    std::size_t minOperands() const override { return 1; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
