// Feeds arbitrary text to the decoders that read stored or received data: base 16, base 64,
// the password unscrambler and the version parser. Only the documented exceptions may come
// out; anything else escapes and ends the run.

#include "common/Exceptions.h"
#include "common/Version.h"
#include "common/helpers/PasswordScrambler.h"
#include "common/utils/Crypto.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using common::utils::CryptoException;
using Bytes = std::vector<unsigned char>;

// Small enough that most inputs do not fit, so the size checks get exercised.
constexpr std::size_t SMALL_BUFFER_SIZE = 3;

// Ends the run with std::abort, so a broken property is never caught by the CryptoException
// handlers that wrap the checks.
void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Lowercases through unsigned char, because std::tolower on a negative char is undefined;
// fuzzBase16 compares the encoder's output against this text.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void fuzzBase16(const std::string &text)
{
    // The buffer takes the library's own computed size, so a successful decode must fit and must
    // encode back to the input ignoring case; a rejected text throws CryptoException and is
    // skipped.
    Bytes exact(common::utils::cryptoBase16CalculateDecodedLenght(text));
    try {
        const std::size_t written = common::utils::cryptoBase16Decode(text, exact.data(), exact.size());
        require(written <= exact.size());
        require(common::utils::cryptoBase16Encode(exact.data(), written) == lowerCase(text));
    } catch (const CryptoException &) {
    }
    // Three bytes: a decode that would not fit must throw rather than report more than three bytes
    // written.
    const auto small = std::make_unique<unsigned char[]>(SMALL_BUFFER_SIZE);
    try {
        require(common::utils::cryptoBase16Decode(text, small.get(), SMALL_BUFFER_SIZE) <= SMALL_BUFFER_SIZE);
    } catch (const CryptoException &) {
    }
}

void fuzzBase64(const std::string &text)
{
    // Only the bounds are checked here, not a re-encode.
    Bytes exact(common::utils::cryptoBase64CalculateDecodedLenght(text));
    try {
        require(common::utils::cryptoBase64Decode(text, exact.data(), exact.size()) <= exact.size());
    } catch (const CryptoException &) {
    }
    const auto small = std::make_unique<unsigned char[]>(SMALL_BUFFER_SIZE);
    try {
        require(common::utils::cryptoBase64Decode(text, small.get(), SMALL_BUFFER_SIZE) <= SMALL_BUFFER_SIZE);
    } catch (const CryptoException &) {
    }

    // Whatever the bytes, what the encoder writes the decoder must read back unchanged.
    const std::string encoded = common::utils::cryptoBase64Encode(text.data(), text.size());
    // The encoder must emit one unbroken line.
    require(encoded.find('\n') == std::string::npos);
    Bytes decoded(common::utils::cryptoBase64CalculateDecodedLenght(encoded));
    // The computed length of freshly encoded text must equal the source size exactly, e.g. 5 bytes
    // encode to 8 characters, and those must size a 5-byte buffer.
    require(decoded.size() == text.size());
    // Skipped for empty input, where the vector is empty and there is nothing to decode.
    if (!text.empty()) {
        require(common::utils::cryptoBase64Decode(encoded, decoded.data(), decoded.size()) == text.size());
        require(std::equal(decoded.begin(), decoded.end(), text.begin(), text.end(),
                           [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
    }
}

void fuzzPasswordScrambler(const std::string &text)
{
    try {
        // Any text goes to decrypt first; only CryptoException may leave it.
        static_cast<void>(common::helpers::decrypt(text));
    } catch (const CryptoException &) {
    }
    // The expected plain text is the input cut at its first zero byte, e.g. "ab\0cd" must come
    // back as "ab".
    const std::string plain = text.substr(0, text.find('\0'));
    require(common::helpers::decrypt(common::helpers::encrypt(text)) == plain);
}

void fuzzVersion(const std::string &text)
{
    try {
        const common::Version version(text);
        // An accepted version must print to text that parses back equal.
        require(common::Version(version.toString()) == version);
    } catch (const common::VersionException &) {
    }
}

} // namespace

// Every decoder gets the same bytes; any exception not caught inside them leaves this function and
// ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    fuzzBase16(text);
    fuzzBase64(text);
    fuzzPasswordScrambler(text);
    fuzzVersion(text);
    return 0;
}
