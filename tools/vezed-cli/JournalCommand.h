#pragma once

#include "Subcommand.h"

namespace vezedcli {

// journal verify DIR | journal export DIR: the panel's operator journal, read where it lies
// (the "journal" folder of a working directory, or a copy of it).
class JournalCommand : public Subcommand {
public:
    std::string name() const override { return "journal"; }
    std::string operands() const override { return "verify|export DIR"; }
    std::string summary() const override;
    std::string details() const override;
    std::size_t minOperands() const override { return 2; }
    std::size_t maxOperands() const override { return 2; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
