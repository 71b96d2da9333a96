/*
 * Runs the "key-fingerprint" subcommand. It reads a minisign public key from the file operand,
 * derives its fingerprint and key-id text, and prints them beside the key's line. The output is
 * one JSON object or a label/value table.
 */
#include "KeyFingerprintCommand.h"

#include "JsonOutput.h"
#include "PublisherKeyFile.h"
#include "TextTable.h"

#include "common/utils/Minisign.h"

namespace po = boost::program_options;

namespace vezedcli {

std::string KeyFingerprintCommand::summary() const
{
    return "The fingerprint of a publisher's key, as the panel shows it.";
}

std::string KeyFingerprintCommand::details() const
{
    return "Show the fingerprint of the minisign public key in FILE (a minisign.pub file, or a file holding "
           "the key's base64 line): the first 16 bytes of the SHA-256 of the 32-byte public key, in groups of "
           "four hex digits. The panel shows the same fingerprint when it asks the operator to trust a "
           "publisher's key; hand it out on a way of your own (in writing, in person), so that an operator can "
           "compare it. The key id shown beside it is no proof: anyone can give a key any id.";
}

// The subcommand takes no options of its own.
void KeyFingerprintCommand::addOptions(po::options_description &) const {}

ExitCode KeyFingerprintCommand::run(const po::variables_map &, const std::vector<std::string> &operands,
                                    const RunContext &context) const
{
    // operands[0] always exists, since minOperands and maxOperands are both 1.
    const std::string &file = operands[0];
    const common::utils::MinisignKey key = readPublisherKeyFile(file);
    // The fingerprint is made from the public key alone; the key id is shown beside it only.
    const std::string fingerprint = common::utils::minisignKeyFingerprint(key.publicKey);
    const std::string keyId = common::utils::minisignKeyIdText(key.keyId);
    if (context.json) {
        printJsonLine(context.out, {{"command", "key-fingerprint"},
                                    {"file", jsonText(file)},
                                    {"fingerprint", jsonText(fingerprint)},
                                    {"key_id", jsonText(keyId)},
                                    {"key", jsonText(common::utils::minisignKeyLine(key))}});
    } else {
        // An empty header list gives label/value rows without a title line.
        TextTable table({});
        table.addRow({"fingerprint", fingerprint});
        table.addRow({"key id", keyId});
        table.addRow({"key", common::utils::minisignKeyLine(key)});
        table.print(context.out);
    }
    return ExitCode::OK;
}

} // namespace vezedcli
