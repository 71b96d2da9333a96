/*
 * Implements the verify subcommand, which checks a file's minisign signature the way the panel
 * does and reports the outcome as one JSON line or as a text table. run() collects the file, the
 * signature file (--signature or FILE.minisig) and an optional --key, then hands them to
 * checkMinisignFile. signatureAccepted() then judges that check by whether a key was given, and
 * this judgement sets both the shown state and the exit status. Two local helpers turn the verdict
 * and the acceptance into the names that JSON and the table print.
 */
#include "VerifyCommand.h"

#include "BoundedFile.h"
#include "JsonOutput.h"
#include "PublisherKeyFile.h"
#include "TerminalText.h"
#include "TextTable.h"

#include "common/utils/Minisign.h"

#include <boost/filesystem/path.hpp>
#include <boost/program_options/value_semantic.hpp>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

using common::utils::SignatureVerdict;

// Beyond what minisign's own files ever hold; the parser refuses what is longer.
constexpr std::size_t SIGNATURE_FILE_LIMIT = 16 * 1024;
// Appended to FILE when --signature is not given, so "pack.zip" is checked against
// "pack.zip.minisig".
constexpr const char *SIGNATURE_SUFFIX = ".minisig";

// Gives each SignatureVerdict the snake_case name printed in JSON's "verdict" field.
const char *verdictName(SignatureVerdict verdict)
{
    switch (verdict) {
    case SignatureVerdict::GOOD:
        return "good";
    case SignatureVerdict::NOT_SIGNED:
        return "not_signed";
    case SignatureVerdict::INVALID:
        return "invalid";
    case SignatureVerdict::OTHER_KEY:
        return "other_key";
    case SignatureVerdict::OTHER_FILE:
        return "other_file";
    case SignatureVerdict::NO_TRUSTED_KEY:
        return "no_trusted_key";
    }
    // Reached only by a value outside the listed enumerators, which is then reported like an
    // invalid signature.
    return "invalid";
}

// The panel's names for what it shows beside a download.
const char *stateName(const common::utils::SignatureCheck &check, bool accepted)
{
    // Refusal outranks the verdict: with --key, a signature by another key shows "refused", not
    // "unsigned".
    if (!accepted) {
        return "refused";
    }
    if (check.verdict == SignatureVerdict::GOOD) {
        return "verified";
    }
    // The states left here were all accepted: a missing trusted key shows "unverified", and any
    // other accepted verdict that is not GOOD shows "unsigned".
    return check.verdict == SignatureVerdict::NO_TRUSTED_KEY ? "unverified" : "unsigned";
}

} // namespace

std::string VerifyCommand::summary() const
{
    return "The panel's signature check of a file, with the signer's key id and fingerprint.";
}

std::string VerifyCommand::details() const
{
    return "Check FILE's minisign signature (FILE.minisig beside it) as the panel checks a downloaded project "
           "package, descriptor or language pack, and show the signer's key id and, once the signature verified, "
           "the signer key's fingerprint (see key-fingerprint)."
           "\n\n"
           "With --key the signature must verify with that key, its trusted comment included, and name FILE's "
           "own file name; anything else is refused with exit status 4. Without a key nothing is held to a "
           "signature, as in a profile without a publisher key: the file is shown as unsigned or unverified "
           "(with the signer's key id) and the exit status is 0. The trusted comment is shown only once it "
           "verified.";
}

void VerifyCommand::addOptions(po::options_description &options) const
{
    options.add_options() //
        ("key,k", po::value<std::string>()->value_name("KEY"),
         "the publisher's public key: minisign's base64 line, or a file holding it (a .pub file)") //
        ("signature", po::value<std::string>()->value_name("SIG"), "the signature file (default FILE.minisig)");
}

ExitCode VerifyCommand::run(const po::variables_map &options, const std::vector<std::string> &operands,
                            const RunContext &context) const
{
    const std::string &file = operands[0];
    // Only whether the read yields a value matters; its content is dropped, and checkMinisignFile
    // is given the path instead.
    if (!BoundedFile::read(file, 0)) {
        throw CliError(ExitCode::USAGE, "no file \"" + file + "\"");
    }
    const std::string signatureFile =
        options.count("signature") != 0 ? options["signature"].as<std::string>() : file + SIGNATURE_SUFFIX;
    std::optional<common::utils::MinisignKey> key;
    if (options.count("key") != 0) {
        key = readPublisherKey(options["key"].as<std::string>(), "--key");
    }
    // A signature file that is absent gives an empty optional, which goes to the check unchanged;
    // the table marks that case "(none)".
    const std::optional<std::string> signature = BoundedFile::read(signatureFile, SIGNATURE_FILE_LIMIT);
    // Only the last path component is matched against the name the signature carries: for
    // "dl/pack.zip" the signature must name "pack.zip".
    const std::string fileName = boost::filesystem::path(file).filename().string();

    const common::utils::SignatureCheck check = common::utils::checkMinisignFile(file, signature, key, fileName);
    // Whether a key was given changes the rules: without one, an unsigned file is still accepted
    // and the exit status stays 0.
    const bool accepted = common::utils::signatureAccepted(check, key.has_value());
    // Stays empty without --key, which the JSON output turns into null.
    const std::string trustedKeyId = key ? common::utils::minisignKeyIdText(key->keyId) : std::string();
    // The check's reason quotes the signature parser's text, which names the parser's source.
    const std::string reason = withoutLocation(check.reason);

    if (context.json) {
        // Empty texts become JSON null rather than "", so a script can tell "absent" from a value.
        const auto optionalText = [](const std::string &text) {
            return text.empty() ? boost::json::value(nullptr) : jsonText(text);
        };
        printJsonLine(context.out, {{"command", "verify"},
                                    {"file", jsonText(file)},
                                    {"signature", jsonText(signatureFile)},
                                    {"state", stateName(check, accepted)},
                                    {"verdict", verdictName(check.verdict)},
                                    {"key_id", optionalText(check.keyId)},
                                    {"trusted_key_id", optionalText(trustedKeyId)},
                                    {"trusted_comment", optionalText(check.trustedComment)},
                                    {"reason", optionalText(reason)}});
    } else {
        // No header row: each row is a label followed by its value.
        TextTable table({});
        table.addRow({"file", file});
        table.addRow({"signature", signature ? signatureFile : signatureFile + " (none)"});
        table.addRow({"state", stateName(check, accepted)});
        table.addRow({"signer key id", check.keyId.empty() ? "-" : check.keyId});
        table.addRow({"trusted key id", key ? trustedKeyId : "- (no --key)"});
        if (!check.trustedComment.empty()) {
            table.addRow({"trusted comment", check.trustedComment});
        }
        if (!reason.empty()) {
            table.addRow({"reason", reason});
        }
        // A signature names its key only by the id, which any key can carry: the signer is known
        // by its bytes only once the signature verified with the key given.
        table.addRow({"signer fingerprint", check.verdict == SignatureVerdict::GOOD && key
                                                ? common::utils::minisignKeyFingerprint(key->publicKey)
                                                : "- (not verified)"});
        // Printed whenever a key was given, even when the signature did not verify, so the key
        // that was used can still be compared.
        if (key) {
            table.addRow({"trusted key fingerprint", common::utils::minisignKeyFingerprint(key->publicKey)});
        }
        table.print(context.out);
    }
    // Refusal exits with SIGNATURE_REFUSED. This happens only under the rules that apply once a
    // key is given; every accepted check exits OK.
    return accepted ? ExitCode::OK : ExitCode::SIGNATURE_REFUSED;
}

} // namespace vezedcli
