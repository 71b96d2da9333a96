#pragma once

#include "Subcommand.h"

namespace vezedcli {

// discover: who answers the discovery broadcast.
class DiscoverCommand : public Subcommand {
public:
    // As in a new profile.
    static constexpr const char *DEFAULT_PORT = "2005";
    static constexpr int DEFAULT_TIMEOUT_MS = 1000;
    // Answers and services taken in at most, as the panel's discovery bounds them.
    static constexpr std::size_t MAX_APPLICATIONS = 256;
    static constexpr std::size_t MAX_SERVICES = 16;

    std::string name() const override { return "discover"; }
    std::string operands() const override { return ""; }
    std::string summary() const override;
    std::string details() const override;
    std::size_t minOperands() const override { return 0; }
    std::size_t maxOperands() const override { return 0; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
