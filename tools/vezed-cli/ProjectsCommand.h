/*
 * Declares the "projects" subcommand, which takes one URL operand and supplies its own summary,
 * details, options and run through the Subcommand interface.
 */
#pragma once

#include "Subcommand.h"

namespace vezedcli {

// projects URL: the projects a descriptor offers.
class ProjectsCommand : public Subcommand {
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 3000;

    std::string name() const override { return "projects"; }
    std::string operands() const override { return "URL"; }
    std::string summary() const override;
    std::string details() const override;
    // minOperands and maxOperands both return 1, so the URL is required and no second operand is
    // accepted.
    std::size_t minOperands() const override { return 1; }
    std::size_t maxOperands() const override { return 1; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
