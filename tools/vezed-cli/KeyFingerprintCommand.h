#pragma once

#include "Subcommand.h"

namespace vezedcli {

// key-fingerprint FILE: the fingerprint a publisher hands out beside minisign.pub, the one the
// panel shows when it asks the operator to trust the key.
class KeyFingerprintCommand : public Subcommand {
public:
    std::string name() const override { return "key-fingerprint"; }
    std::string operands() const override { return "FILE"; }
    std::string summary() const override;
    std::string details() const override;
    std::size_t minOperands() const override { return 1; }
    std::size_t maxOperands() const override { return 1; }
    void addOptions(boost::program_options::options_description &options) const override;
    ExitCode run(const boost::program_options::variables_map &options, const std::vector<std::string> &operands,
                 const RunContext &context) const override;
};

} // namespace vezedcli
