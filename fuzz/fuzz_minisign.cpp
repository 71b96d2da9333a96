// Feeds arbitrary text to the minisign key and signature parsers and, as a signature, to the
// check of a fixed file under a fixed key (the seeds hold that key and the tool's signatures of
// that file, so mutations start from a good signature). Only MinisignFormatException may come
// out of the parsers and nothing out of the check; anything else escapes and ends the run.
// Properties checked:
//  - an accepted key or signature is the one canonical text of what was read (line ends, and
//    for a signature what the minisign tool ignores, aside), so no second spelling of the same
//    bytes gets through;
//  - the check says GOOD only with the trusted key, for the fixed file's name, with the
//    key's id and the trusted comment shown; without a key it never says GOOD.

#include "common/Exceptions.h"
#include "common/utils/Crypto.h"
#include "common/utils/Minisign.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using common::utils::MinisignFormatException;
using common::utils::MinisignKey;
using common::utils::MinisignSignature;
using common::utils::SignatureVerdict;

// Made with `minisign -G`; its secret half was thrown away after signing the seeds.
constexpr std::string_view FUZZ_KEY = "RWTnCLUkcCqaSnkTLzGN2xqI8ADe2cCJ96hx8YnEh15JseSbMuhPrZ/z";
constexpr std::string_view FUZZ_KEY_ID = "4A9A2A7024B508E7";
constexpr std::string_view SIGNED_CONTENT = "minisign fuzz seed\n";
const std::string SIGNED_NAME = "seed.txt";

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::string base64(const std::string &algorithm, const std::uint8_t *first, std::size_t firstSize,
                   const std::uint8_t *second, std::size_t secondSize)
{
    std::vector<std::uint8_t> bytes(algorithm.begin(), algorithm.end());
    bytes.insert(bytes.end(), first, first + firstSize);
    bytes.insert(bytes.end(), second, second + secondSize);
    return common::utils::cryptoBase64Encode(bytes.data(), bytes.size());
}

// The text with every "\r\n" made "\n" and a final line end added where it was left off.
std::string normalisedLines(const std::string &text)
{
    std::string normalised;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        normalised.push_back(text[i]);
    }
    if (!normalised.empty() && normalised.back() != '\n') {
        normalised.push_back('\n');
    }
    return normalised;
}

// A signature text's first four lines as the minisign tool reads them: each up to its first
// "\r" (the fourth also up to a "\n" or zero byte), each ended by "\n"; the rest is ignored.
std::string toolsFourLines(const std::string &text)
{
    std::string lines;
    std::size_t start = 0;
    for (int line = 0; line < 4 && start <= text.size(); ++line) {
        const std::size_t end = line < 3 ? text.find('\n', start) : text.find_first_of(std::string("\r\n\0", 3), start);
        const std::string whole = text.substr(start, end == std::string::npos ? end : end - start);
        lines += whole.substr(0, whole.find('\r')) + "\n";
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    return lines;
}

const MinisignKey &fuzzKey()
{
    static const MinisignKey key = common::utils::parseMinisignKey(FUZZ_KEY);
    return key;
}

void fuzzKeyParser(const std::string &text)
{
    try {
        const MinisignKey key = common::utils::parseMinisignKey(text);
        const std::string line =
            base64("Ed", key.keyId.data(), key.keyId.size(), key.publicKey.data(), key.publicKey.size());
        const std::string normalised = normalisedLines(text);
        require(normalised.size() >= line.size() + 1);
        require(normalised.compare(normalised.size() - line.size() - 1, line.size() + 1, line + "\n") == 0);
    } catch (const MinisignFormatException &) {
    }
}

void fuzzSignatureParser(const std::string &text)
{
    try {
        const MinisignSignature signature = common::utils::parseMinisignSignature(text);
        const std::string rebuilt =
            "untrusted comment: " + signature.untrustedComment + "\n" +
            base64(signature.prehashed ? "ED" : "Ed", signature.keyId.data(), signature.keyId.size(),
                   signature.signature.data(), signature.signature.size()) +
            "\ntrusted comment: " + signature.trustedComment + "\n" +
            base64("", signature.globalSignature.data(), signature.globalSignature.size(), nullptr, 0) + "\n";
        require(rebuilt == toolsFourLines(text));
    } catch (const MinisignFormatException &) {
    }
}

void fuzzCheck(const std::string &text)
{
    const common::utils::SignatureCheck checked =
        common::utils::checkMinisignData(SIGNED_CONTENT, text, fuzzKey(), SIGNED_NAME);
    if (checked.verdict == SignatureVerdict::GOOD) {
        require(checked.reason.empty());
        require(checked.keyId == FUZZ_KEY_ID);
        require(common::utils::minisignTrustedFileName(checked.trustedComment) == SIGNED_NAME);
    } else {
        require(!checked.reason.empty());
    }
    const common::utils::SignatureCheck unkeyed =
        common::utils::checkMinisignData(SIGNED_CONTENT, text, std::nullopt, SIGNED_NAME);
    require(unkeyed.verdict == SignatureVerdict::NO_TRUSTED_KEY || unkeyed.verdict == SignatureVerdict::INVALID);
    require(unkeyed.trustedComment.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    fuzzKeyParser(text);
    fuzzSignatureParser(text);
    fuzzCheck(text);
    return 0;
}
