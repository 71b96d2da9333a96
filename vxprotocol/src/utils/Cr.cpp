/*
 * Holds one user's credentials (name, password digest, salt and read/write permissions) and
 * computes and checks the salted proof built from them. ep hashes text with SHA-256, folds it to
 * 16 bytes and hex-encodes it. pps applies ep to the digest followed by the salt, and mp compares
 * a received proof against that value. grs derives a salt from a SHA-1 of the real-time clock. The
 * constructor sets the salt and gns replaces it, so a proof made before gns no longer matches
 * afterwards.
 */
#include "vxprotocol/utils/Cr.h"

#include "vxprotocol/Exceptions.h"

#include "common/utils/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>

namespace vxprotocol::utils {

namespace {

// Lets unique_ptr free the EVP context on every exit path, including each throw in digest.
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// One-shot digest through OpenSSL's EVP interface; `name` only shapes the error texts
// ("SHA256" or "SHA1", the classic names of the three steps).
template <std::size_t SIZE>
std::array<unsigned char, SIZE> digest(const EVP_MD *type, const char *name, const void *data, std::size_t size)
{
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), type, nullptr) != 1) {
        COMMON_THROW(CrException, name, "_Init() function failed");
    }
    if (EVP_DigestUpdate(context.get(), data, size) != 1) {
        COMMON_THROW(CrException, name, "_Update() function failed");
    }
    std::array<unsigned char, SIZE> result{};
    unsigned int length = 0;
    // A length other than SIZE counts as failure, so the returned array is never partly filled.
    if (EVP_DigestFinal_ex(context.get(), result.data(), &length) != 1 || length != SIZE) {
        COMMON_THROW(CrException, name, "_Final() function failed");
    }
    return result;
}

} // namespace

// passwordIsDigest stores the password as given, which must already be ep output; otherwise the
// plain password is digested here.
Cr::Cr(std::string userName, const std::string &password, bool passwordIsDigest, bool readPermission,
       bool writePermission)
    : m_userName(std::move(userName)), m_digest(passwordIsDigest ? password : ep(password)), m_salt(grs()),
      m_readPermission(readPermission), m_writePermission(writePermission)
{
}

// The 32-byte SHA-256 is folded in half, XORing each byte with its twin 16 places on and with its
// own index: byte 3 becomes full[3] ^ full[19] ^ 3. The 16 bytes are hex-encoded to a 32-character
// string.
std::string Cr::ep(const std::string &text)
{
    const auto full = digest<32>(EVP_sha256(), "SHA256", text.data(), text.size());
    std::array<unsigned char, 16> folded{};
    for (std::size_t i = 0; i < folded.size(); ++i) {
        folded[i] = static_cast<unsigned char>(full[i] ^ full[i + 16] ^ i);
    }
    return common::utils::cryptoBase16Encode(folded.data(), folded.size());
}

// The digest text and the salt are joined before hashing, so the order matters: "ab" + "cd" and
// "abc" + "d" give the same proof.
std::string Cr::pps(const std::string &digestText, const std::string &salt)
{
    return ep(digestText + salt);
}

std::string Cr::pps() const
{
    return pps(m_digest, m_salt);
}

// A proof of the wrong length fails before any byte is compared.
bool Cr::mp(const std::string &text) const
{
    const std::string expected = pps();
    // Compared without an early exit, so the time taken says nothing about the proof.
    return text.size() == expected.size() && CRYPTO_memcmp(text.data(), expected.data(), expected.size()) == 0;
}

// Both clock fields are widened to 64 bits and laid side by side into 16 bytes, then hashed with
// SHA-1 into 40 hex characters. The bytes follow the host's byte order.
std::string Cr::grs()
{
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        COMMON_THROW(CrException, "clock_gettime() function failed");
    }
    unsigned char reading[16] = {};
    const auto seconds = static_cast<std::int64_t>(now.tv_sec);
    const auto nanoseconds = static_cast<std::int64_t>(now.tv_nsec);
    std::memcpy(reading, &seconds, sizeof(seconds));
    std::memcpy(reading + 8, &nanoseconds, sizeof(nanoseconds));
    const auto hash = digest<20>(EVP_sha1(), "SHA1", reading, sizeof(reading));
    return common::utils::cryptoBase16Encode(hash.data(), hash.size());
}

// Replaces the stored salt, so any proof computed with the old salt stops matching in mp.
std::string Cr::gns()
{
    m_salt = grs();
    return m_salt;
}

} // namespace vxprotocol::utils
