/*
 * Converts binary data to and from base 16 and base 64 text, and wipes strings in place. Base 16
 * is done by hand, with lowercase output and input in either case. Base 64 runs through an OpenSSL
 * chain of a base64 filter over a memory BIO, without line breaks, in slices of at most INT_MAX
 * bytes. The decoders write into a buffer the caller sizes with the matching
 * CalculateDecodedLenght function, and throw CryptoException when text and buffer disagree.
 */
#include "common/utils/Crypto.h"

#include "common/Exceptions.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace common::utils {

namespace {

// Indexed by a nibble from 0 to 15.
constexpr char HEX_DIGITS[] = "0123456789abcdef";

// BIO_read and BIO_write take an int length, so larger buffers go through in slices.
constexpr std::size_t MAX_BIO_SLICE = static_cast<std::size_t>(INT_MAX);

// BIO_free_all frees the whole chain from the filter down, so the sink is never freed on its own
// once pushed.
struct BioChainDeleter {
    void operator()(BIO *bio) const { BIO_free_all(bio); }
};

using BioChain = std::unique_ptr<BIO, BioChainDeleter>;

// Accepts either case. Any other character throws, with its value printed as a signed char.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    COMMON_THROW(CryptoException,
                 "unsupported hex character: ASCII DEC: ", static_cast<int>(static_cast<signed char>(c)));
}

// The filter on top of `sink`; the returned chain owns both, whatever happens later.
BioChain makeBase64Chain(BIO *sink, const char *sinkFailure)
{
    // Nothing owns the sink yet, so it is freed here before throwing.
    BioChain filter(BIO_new(BIO_f_base64()));
    if (!filter) {
        BIO_free_all(sink);
        COMMON_THROW(CryptoException, "::BIO_new(::BIO_f_base64()) failed");
    }
    // Checked after the filter exists, so on this throw BioChain frees the filter.
    if (sink == nullptr) {
        COMMON_THROW(CryptoException, sinkFailure);
    }
    // No newline every 64 characters on output, and on input the whole text must be one unbroken
    // line.
    BIO_set_flags(filter.get(), BIO_FLAGS_BASE64_NO_NL);
    BIO_push(filter.get(), sink);
    return filter;
}

} // namespace

// Each byte becomes two characters, high nibble first; for example, 0xA7 gives "a7", and size 0
// gives "".
std::string cryptoBase16Encode(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(HEX_DIGITS[bytes[i] >> 4]);
        text.push_back(HEX_DIGITS[bytes[i] & 0x0f]);
    }
    return text;
}

// Rounds up; for example, 4 characters give 2 and 5 give 3.
std::size_t cryptoBase16CalculateDecodedLenght(const std::string &text)
{
    return text.size() / 2 + text.size() % 2;
}

// Empty text returns 0 before the odd-length check. A bad character throws after the bytes before
// it are already written to out.
std::size_t cryptoBase16Decode(const std::string &text, void *out, std::size_t outSize)
{
    if (text.empty()) {
        return 0;
    }
    if (text.size() % 2 != 0) {
        COMMON_THROW(CryptoException, "odd number of characters in base 16 string: ", text.size());
    }
    const std::size_t decodedSize = text.size() / 2;
    if (decodedSize > outSize) {
        COMMON_THROW(CryptoException, "wrong calculated decoded data size, expected at least: ", decodedSize,
                     ", arrived: ", outSize);
    }
    auto *bytes = static_cast<unsigned char *>(out);
    for (std::size_t i = 0; i < decodedSize; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        // For example, "A7" gives (10 << 4) | 7 = 167.
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return decodedSize;
}

std::string cryptoBase64Encode(const void *data, std::size_t size)
{
    if (size == 0) {
        return {};
    }
    BIO *sink = BIO_new(BIO_s_mem());
    BioChain chain = makeBase64Chain(sink, "::BIO_new(::BIO_s_mem()) failed");

    const auto *bytes = static_cast<const unsigned char *>(data);
    std::size_t written = 0;
    // BIO_write may take fewer bytes than offered, so the loop advances by what it reports.
    while (written < size) {
        const int slice = static_cast<int>(std::min(size - written, MAX_BIO_SLICE));
        const int result = BIO_write(chain.get(), bytes + written, slice);
        if (result <= 0) {
            COMMON_THROW(CryptoException, "::BIO_write() failed");
        }
        written += static_cast<std::size_t>(result);
    }
    // The filter holds the last partial group and its padding until flushed; without the flush the
    // text would be cut short.
    if (BIO_flush(chain.get()) <= 0) {
        COMMON_THROW(CryptoException, "::BIO_flush() failed");
    }
    char *text = nullptr;
    // Read from the sink, whose memory the chain still owns; it is copied into the string before
    // the chain is freed on return.
    const long length = BIO_get_mem_data(sink, &text);
    if (text == nullptr || length < 0) {
        COMMON_THROW(CryptoException, "::BIO_get_mem_data() failed");
    }
    return std::string(text, static_cast<std::size_t>(length));
}

std::size_t cryptoBase64CalculateDecodedLenght(const std::string &text)
{
    // Any characters past the last full group of 4 are ignored; for example, "QUJD" gives 3,
    // "QUI=" gives 2 and "QQ==" gives 1.
    const std::size_t full = (text.size() / 4) * 3;
    std::size_t padding = 0;
    if (text.size() >= 2 && text[text.size() - 1] == '=' && text[text.size() - 2] == '=') {
        padding = 2;
    } else if (!text.empty() && text.back() == '=') {
        padding = 1;
    }
    // Texts like "=" or "a==" hold no complete group; they must not wrap around to a huge size.
    return full > padding ? full - padding : 0;
}

std::size_t cryptoBase64Decode(const std::string &text, void *out, std::size_t outSize)
{
    if (text.empty()) {
        return 0;
    }
    const std::size_t calculated = cryptoBase64CalculateDecodedLenght(text);
    if (calculated > outSize) {
        COMMON_THROW(CryptoException, "wrong calculated decoded data size, expected at least: ", calculated,
                     ", arrived: ", outSize);
    }
    // The source ends at the first zero byte, as for any C string.
    BIO *source = BIO_new_mem_buf(text.c_str(), -1);
    BioChain chain = makeBase64Chain(source, "::BIO_new(::BIO_s_mem()) failed");

    // The calculated length trusts the padding; malformed text (e.g. "QUJD=") can decode to more,
    // so the read is capped by the buffer and whatever is left over is an error, not an overrun.
    auto *bytes = static_cast<unsigned char *>(out);
    std::size_t total = 0;
    // Stops at the end of input or on an error, both reported as 0 or less.
    while (total < outSize) {
        const int slice = static_cast<int>(std::min(outSize - total, MAX_BIO_SLICE));
        const int result = BIO_read(chain.get(), bytes + total, slice);
        if (result <= 0) {
            break;
        }
        total += static_cast<std::size_t>(result);
    }
    // A full buffer may hide more output, so one extra byte is probed.
    if (total == outSize) {
        unsigned char excess = 0;
        if (BIO_read(chain.get(), &excess, 1) > 0) {
            // Wiped because the decoded bytes may be secret.
            OPENSSL_cleanse(&excess, 1);
            COMMON_THROW(CryptoException, "decoded data do not fit into the output buffer of size: ", outSize);
        }
    }
    // Non-empty text that decodes to nothing, such as text with no valid groups, counts as a
    // failure.
    if (total == 0) {
        COMMON_THROW(CryptoException, "::BIO_read() failed");
    }
    return total;
}

// OPENSSL_cleanse overwrites the bytes in a way the compiler may not drop; the length stays the
// same.
void cryptoClrStr(std::string &text)
{
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
}

} // namespace common::utils
