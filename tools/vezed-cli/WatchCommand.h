/*
 * Declares the watch subcommand: its name, its operands, its default interval, and the option and
 * run hooks it overrides.
 */
#pragma once

#include "Subcommand.h"

namespace vezedcli {

// watch HOST[:PORT] NAME...: a line per change until stopped.
class WatchCommand : public Subcommand {
public:
    // Used as the --interval default; WatchCommand.cpp checks the value given against 1 and
    // ServerOptions::MAX_TIMEOUT_MS.
    static constexpr int DEFAULT_INTERVAL_MS = 1000;

    std::string name() const override { return "watch"; }
    std::string operands() const override { return "HOST[:PORT] NAME..."; }
    std::string summary() const override;
    std::string details() const override;
    // The host plus at least one variable name.
    std::size_t minOperands() const override { return 2; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
