#pragma once

#include "Subcommand.h"

namespace vezedcli {

// history DIR [NAME...]: the values a panel recorded, read from its "history" folder (or a
// copy) while it records.
class HistoryCommand : public Subcommand {
public:
    std::string name() const override { return "history"; }
    std::string operands() const override { return "DIR [NAME...]"; }
    std::string summary() const override;
    std::string details() const override;
    std::size_t minOperands() const override { return 1; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
