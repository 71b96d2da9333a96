/*
 * Makes and checks salted scrypt hashes of PINs with OpenSSL. hashPin() draws a fresh 16-byte
 * salt, hashes the PIN to 32 bytes and stores cost, salt and hash as six dollar-separated fields.
 * pinMatches() splits such a string, bounds its cost, decodes salt and hash, reruns scrypt and
 * compares in constant time. pinProblem() checks a PIN's shape before it is hashed.
 */
#include "vezed/operators/PinHash.h"

#include "common/Exceptions.h"
#include "common/utils/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace vezed {

namespace {

constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t HASH_BYTES = 32;
// A stored file could ask for any cost: above these the check refuses rather than spend
// minutes and gigabytes.
constexpr std::uint8_t MAX_LOG2_N = 20;
constexpr std::uint32_t MAX_R = 16;
constexpr std::uint32_t MAX_P = 4;

bool scrypt(std::string_view pin, const unsigned char *salt, std::size_t saltSize, const PinHashCost &cost,
            unsigned char *out)
{
    const std::uint64_t n = std::uint64_t{1} << cost.log2N;
    // scrypt needs 128 * r * N bytes (and a little more); OpenSSL refuses beyond maxmem.
    const std::uint64_t maxMemory = 128ull * cost.r * n * cost.p + 4 * 1024 * 1024 + 128ull * cost.r * n;
    return EVP_PBE_scrypt(pin.data(), pin.size(), salt, saltSize, n, cost.r, cost.p, maxMemory, out, HASH_BYTES) == 1;
}

template <typename Number>
bool readNumber(std::string_view text, Number &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Accepts only text that is wholly a number in range for Number: "8x", "" and a value too
    // large all fail.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> splitDollars(std::string_view text)
{
    std::vector<std::string_view> parts;
    // Every '$' ends a part, so "a$$b" gives "a", "", "b", a trailing '$' gives a final empty
    // part, and text without '$' comes back whole.
    for (std::size_t begin = 0;;) {
        const std::size_t end = text.find('$', begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) {
            return parts;
        }
        begin = end + 1;
    }
}

} // namespace

std::string pinProblem(std::string_view pin)
{
    const bool digitsOnly = std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
    // An empty PIN passes the digit test and is stopped by the length: "123" and "12a4" are
    // refused, "1234" passes.
    if (!digitsOnly || pin.size() < 4 || pin.size() > 12) {
        return "A PIN is 4 to 12 digits.";
    }
    return {};
}

std::string hashPin(std::string_view pin, PinHashCost cost)
{
    std::array<unsigned char, SALT_BYTES> salt{};
    std::array<unsigned char, HASH_BYTES> hash{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw common::utils::CryptoException("no random bytes for a PIN's salt");
    }
    if (!scrypt(pin, salt.data(), salt.size(), cost, hash.data())) {
        throw common::utils::CryptoException("the PIN's hash could not be made");
    }
    // to_string promotes the 8-bit log2N to a number, so a cost of 15, 8, 1 is stored as
    // "scrypt$15$8$1$" followed by the base64 salt and hash.
    std::string stored = "scrypt$" + std::to_string(cost.log2N) + "$" + std::to_string(cost.r) + "$" +
                         std::to_string(cost.p) + "$" + common::utils::cryptoBase64Encode(salt.data(), salt.size()) +
                         "$" + common::utils::cryptoBase64Encode(hash.data(), hash.size());
    OPENSSL_cleanse(hash.data(), hash.size());
    return stored;
}

bool pinMatches(std::string_view pin, std::string_view stored)
{
    const std::vector<std::string_view> parts = splitDollars(stored);
    PinHashCost cost;
    unsigned log2N = 0;
    // log2N is read as unsigned and narrowed only after the 1 to 20 check, so the cast below
    // cannot truncate; any cost out of bounds, such as r 0 or p 5, counts as no match instead of
    // running.
    if (parts.size() != 6 || parts[0] != "scrypt" || !readNumber(parts[1], log2N) || !readNumber(parts[2], cost.r) ||
        !readNumber(parts[3], cost.p) || log2N < 1 || log2N > MAX_LOG2_N || cost.r < 1 || cost.r > MAX_R ||
        cost.p < 1 || cost.p > MAX_P) {
        return false;
    }
    cost.log2N = static_cast<std::uint8_t>(log2N);
    std::array<unsigned char, 64> salt{};
    std::array<unsigned char, 64> expected{};
    std::size_t saltSize = 0;
    std::size_t expectedSize = 0;
    try {
        saltSize = common::utils::cryptoBase64Decode(std::string(parts[4]), salt.data(), salt.size());
        expectedSize = common::utils::cryptoBase64Decode(std::string(parts[5]), expected.data(), expected.size());
    } catch (const common::Exception &) {
        return false;
    }
    std::array<unsigned char, HASH_BYTES> hash{};
    // The salt is used at whatever non-zero length it decoded to, but the stored hash must be
    // exactly the 32 bytes scrypt produces here.
    if (expectedSize != HASH_BYTES || saltSize == 0 || !scrypt(pin, salt.data(), saltSize, cost, hash.data())) {
        return false;
    }
    const bool same = CRYPTO_memcmp(hash.data(), expected.data(), HASH_BYTES) == 0;
    OPENSSL_cleanse(hash.data(), hash.size());
    return same;
}

} // namespace vezed
