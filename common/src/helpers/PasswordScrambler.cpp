/*
 * Reversibly scrambles passwords for storage: each byte is XORed with a fixed key, then
 * base64-encoded; decrypt undoes both steps.
 */
#include "common/helpers/PasswordScrambler.h"

#include "common/utils/Crypto.h"

#include <algorithm>

namespace common::helpers {

namespace {

// The intermediate buffers hold the digest in a recoverable form; wipe them on every way out.
class WipedBuffer {
public:
    explicit WipedBuffer(std::size_t size) : m_bytes(size, '\0') {}
    ~WipedBuffer() { utils::cryptoClrStr(m_bytes); }

    // Refused so the bytes live in one buffer only, the one the destructor wipes.
    WipedBuffer(const WipedBuffer &) = delete;
    WipedBuffer &operator=(const WipedBuffer &) = delete;

    std::string &bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

char scramble(char byte)
{
    return static_cast<char>(static_cast<unsigned char>(byte) ^ PASSWORD_SCRAMBLING_KEY);
}

} // namespace

std::string encrypt(const std::string &text)
{
    // Zero bytes pad the text to a multiple of three, so the base64 needs no '=' padding: "abcd"
    // becomes six bytes and eight characters.
    const std::size_t paddedSize = (text.size() + 2) / 3 * 3;
    WipedBuffer buffer(paddedSize);
    std::string &bytes = buffer.bytes();
    std::copy(text.begin(), text.end(), bytes.begin());
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), scramble);
    return utils::cryptoBase64Encode(bytes.data(), bytes.size());
}

std::string decrypt(const std::string &text)
{
    if (text.empty()) {
        return {};
    }
    WipedBuffer buffer(utils::cryptoBase64CalculateDecodedLenght(text));
    std::string &bytes = buffer.bytes();
    const std::size_t decoded = utils::cryptoBase64Decode(text, bytes.data(), bytes.size());
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(decoded);
    std::transform(bytes.begin(), end, bytes.begin(), scramble);
    // The padding comes back as zero bytes, so the text ends at the first zero; a password holding
    // a zero byte is cut there.
    return std::string(bytes.begin(), std::find(bytes.begin(), end, '\0'));
}

} // namespace common::helpers
