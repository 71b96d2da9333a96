#include "common/utils/Minisign.h"

#include "common/Exceptions.h"
#include "common/utils/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace common::utils {

namespace {

constexpr std::string_view UNTRUSTED_COMMENT_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_COMMENT_PREFIX = "trusted comment: ";
constexpr std::string_view FILE_FIELD_PREFIX = "file:";

// The tool writes a few hundred bytes; the bounds only keep a hostile server's answer small.
constexpr std::size_t MAX_KEY_TEXT_SIZE = 1024;
// The minisign tool reads each of a signature's first three lines into a buffer of its own and
// refuses a line that does not fit with its "\n" and the string's closing zero; these are the
// most bytes a line may take with its line end.
constexpr std::size_t MAX_UNTRUSTED_LINE_SIZE = 1024 - 1;
constexpr std::size_t MAX_SIGNATURE_LINE_SIZE = 100 + 2; // the base64 of 74 bytes, then "\r\n"
constexpr std::size_t MAX_TRUSTED_LINE_SIZE = 8192 - 1;

// The legacy form signs the file itself, so all of it must be in memory at once.
constexpr std::uintmax_t MAX_LEGACY_FILE_SIZE = 64U * 1024U * 1024U;

// Large enough that system calls cost nothing next to hashing, small enough to stay in cache
// between the read and the hash.
constexpr std::size_t READ_BLOCK_SIZE = 128U * 1024U;

// Algorithm, key id, then the key or the signature.
constexpr std::size_t ALGORITHM_SIZE = 2;
constexpr std::size_t KEY_ID_SIZE = std::tuple_size_v<MinisignKeyId>;
constexpr std::size_t PUBLIC_KEY_SIZE = std::tuple_size_v<decltype(MinisignKey::publicKey)>;
constexpr std::size_t SIGNATURE_SIZE = std::tuple_size_v<decltype(MinisignSignature::signature)>;
constexpr std::size_t BLAKE2B_512_SIZE = 64;
// 128 bits: a second key with the same fingerprint costs 2^128 tries, and 32 hex digits are
// still read aloud over a telephone.
constexpr std::size_t FINGERPRINT_BYTES = 16;

using Bytes = std::vector<std::uint8_t>;

struct PkeyDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};

struct MdContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Standard alphabet with padding, exactly `size` bytes, and only the one text that encodes
// them: the tool never writes another, so any other spelling is not the tool's work.
Bytes decodeBase64(std::string_view text, std::size_t size, std::string_view what)
{
    const std::size_t encodedSize = (size + 2) / 3 * 4;
    if (text.size() != encodedSize) {
        COMMON_THROW(MinisignFormatException, what, ": base64 of ", size, " bytes takes ", encodedSize,
                     " characters, found ", text.size());
    }
    const std::size_t padding = encodedSize / 4 * 3 - size;
    Bytes bytes;
    bytes.reserve(size);
    unsigned accumulator = 0;
    unsigned bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i >= text.size() - padding) {
            if (text[i] != '=') {
                COMMON_THROW(MinisignFormatException, what, ": padding expected at character ", i);
            }
            continue;
        }
        const int value = base64Value(text[i]);
        if (value < 0) {
            COMMON_THROW(MinisignFormatException, what, ": not a base64 character at ", i);
        }
        accumulator = ((accumulator << 6) | static_cast<unsigned>(value)) & 0xfffU;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(accumulator >> bits));
        }
    }
    if ((accumulator & ((1U << bits) - 1U)) != 0 || bytes.size() != size) {
        COMMON_THROW(MinisignFormatException, what, ": non-canonical base64");
    }
    return bytes;
}

// Lines ended by "\n" or "\r\n" (the tool reads both), the last one perhaps by the end of the
// text. A carriage return or a zero byte anywhere else is refused: the tool would cut a line
// there, and then sign or show less than we would.
std::vector<std::string_view> splitLines(std::string_view text, std::string_view what)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.find('\r') != std::string_view::npos || line.find('\0') != std::string_view::npos) {
            COMMON_THROW(MinisignFormatException, what, ": control character in line ", lines.size() + 1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// One of a signature's first three lines as the tool reads it: up to its "\n", which it must
// have within `maxSize` bytes, and no zero byte (the tool's line would end there without its
// "\n", and it takes that for a line too long). Only what comes before the first "\r" counts,
// which is where the tool cuts the line, so a "\r\n" line end is read too.
std::string_view takeSignatureLine(std::string_view text, std::size_t &offset, std::size_t maxSize,
                                   std::string_view what, int number)
{
    const std::string_view rest = text.substr(offset);
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos && rest.size() < maxSize) {
        COMMON_THROW(MinisignFormatException, what, ": four lines expected, line ", number, " does not end");
    }
    if (end == std::string_view::npos || end + 1 > maxSize) {
        COMMON_THROW(MinisignFormatException, what, ": line ", number, " longer than ", maxSize,
                     " bytes with its line end");
    }
    const std::string_view line = rest.substr(0, end);
    if (line.find('\0') != std::string_view::npos) {
        COMMON_THROW(MinisignFormatException, what, ": zero byte in line ", number);
    }
    offset += end + 1;
    return line.substr(0, line.find('\r'));
}

// The fourth line as the tool reads it: up to its first "\r", "\n" or zero byte, or to the end
// of the text. Nothing after it is looked at, as the tool looks at nothing there either.
std::string_view lastSignatureLine(std::string_view text, std::size_t offset, std::string_view what)
{
    const std::string_view rest = text.substr(offset);
    if (rest.empty()) {
        COMMON_THROW(MinisignFormatException, what, ": four lines expected, found three");
    }
    static constexpr std::string_view LINE_END("\r\n\0", 3);
    return rest.substr(0, rest.find_first_of(LINE_END));
}

std::string_view afterPrefix(std::string_view line, std::string_view prefix, std::string_view what)
{
    if (line.substr(0, prefix.size()) != prefix) {
        COMMON_THROW(MinisignFormatException, what, ": line does not start with \"", prefix, "\"");
    }
    return line.substr(prefix.size());
}

template <std::size_t N>
void copyBytes(const Bytes &from, std::size_t offset, std::array<std::uint8_t, N> &to)
{
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), N, to.begin());
}

// True when `signature` is the key's Ed25519 signature of `message`. Only a failure of the
// library itself throws; a signature that does not verify is an answer, not an error.
bool ed25519Verify(const std::array<std::uint8_t, PUBLIC_KEY_SIZE> &publicKey,
                   const std::array<std::uint8_t, SIGNATURE_SIZE> &signature, const std::uint8_t *message,
                   std::size_t size)
{
    static const std::uint8_t NOTHING = 0;
    const std::unique_ptr<EVP_PKEY, PkeyDeleter> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    if (!key) {
        ERR_clear_error();
        return false;
    }
    const MdContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        ERR_clear_error();
        COMMON_THROW(CryptoException, "::EVP_DigestVerifyInit() for Ed25519 failed");
    }
    const int result = EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                                        message != nullptr ? message : &NOTHING, size);
    // A refused signature leaves its reason queued; other users of OpenSSL on this thread
    // (the transfer library) must not find it.
    ERR_clear_error();
    return result == 1;
}

class Blake2b512 {
public:
    Blake2b512() : m_context(EVP_MD_CTX_new())
    {
        if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_blake2b512(), nullptr) != 1) {
            ERR_clear_error();
            COMMON_THROW(CryptoException, "::EVP_DigestInit_ex() for BLAKE2b-512 failed");
        }
    }

    void update(const void *data, std::size_t size)
    {
        if (size > 0 && EVP_DigestUpdate(m_context.get(), data, size) != 1) {
            ERR_clear_error();
            COMMON_THROW(CryptoException, "::EVP_DigestUpdate() for BLAKE2b-512 failed");
        }
    }

    std::array<std::uint8_t, BLAKE2B_512_SIZE> digest()
    {
        std::array<std::uint8_t, BLAKE2B_512_SIZE> value{};
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(m_context.get(), value.data(), &size) != 1 || size != value.size()) {
            ERR_clear_error();
            COMMON_THROW(CryptoException, "::EVP_DigestFinal_ex() for BLAKE2b-512 failed");
        }
        return value;
    }

private:
    MdContext m_context;
};

bool verifyContent(const MinisignSignature &signature, const MinisignKey &key, std::string_view data)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.data());
    if (!signature.prehashed) {
        return ed25519Verify(key.publicKey, signature.signature, bytes, data.size());
    }
    Blake2b512 hash;
    hash.update(bytes, data.size());
    const auto digest = hash.digest();
    return ed25519Verify(key.publicKey, signature.signature, digest.data(), digest.size());
}

// Empty when the file at `path` matches the signature, else why not.
std::string verifyFileContent(const MinisignSignature &signature, const MinisignKey &key, const std::string &path)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return "cannot open the signed file";
    }
    std::vector<std::uint8_t> block(READ_BLOCK_SIZE);
    if (signature.prehashed) {
        Blake2b512 hash;
        std::size_t count = 0;
        while ((count = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
            hash.update(block.data(), count);
        }
        if (std::ferror(file.get()) != 0) {
            return "cannot read the signed file";
        }
        const auto digest = hash.digest();
        return ed25519Verify(key.publicKey, signature.signature, digest.data(), digest.size())
                   ? std::string()
                   : std::string("the signature does not match the file");
    }
    std::vector<std::uint8_t> content;
    std::size_t count = 0;
    while ((count = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
        if (content.size() + count > MAX_LEGACY_FILE_SIZE) {
            return "file too large for a legacy signature (over 64 MiB)";
        }
        content.insert(content.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    }
    if (std::ferror(file.get()) != 0) {
        return "cannot read the signed file";
    }
    return ed25519Verify(key.publicKey, signature.signature, content.data(), content.size())
               ? std::string()
               : std::string("the signature does not match the file");
}

// Everything but the signed file's own bytes, which `contentFailure` checks (empty: they match).
template <typename ContentCheck>
SignatureCheck checkSignature(const std::optional<std::string> &signatureText,
                              const std::optional<MinisignKey> &trustedKey, const std::string &expectedFileName,
                              ContentCheck contentFailure)
{
    SignatureCheck check;
    if (!signatureText) {
        check.verdict = SignatureVerdict::NOT_SIGNED;
        check.reason = "no signature";
        return check;
    }
    MinisignSignature signature;
    try {
        signature = parseMinisignSignature(*signatureText);
    } catch (const MinisignFormatException &e) {
        check.verdict = SignatureVerdict::INVALID;
        check.reason = std::string("malformed signature: ") + e.what();
        return check;
    }
    check.keyId = minisignKeyIdText(signature.keyId);
    if (!trustedKey) {
        check.verdict = SignatureVerdict::NO_TRUSTED_KEY;
        check.reason = "signed with key " + check.keyId + ", but no key is trusted";
        return check;
    }
    if (signature.keyId != trustedKey->keyId) {
        check.verdict = SignatureVerdict::OTHER_KEY;
        check.reason =
            "signed with key " + check.keyId + ", the trusted key is " + minisignKeyIdText(trustedKey->keyId);
        return check;
    }
    Bytes signedComment(signature.signature.begin(), signature.signature.end());
    signedComment.insert(signedComment.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    const bool commentVerified =
        ed25519Verify(trustedKey->publicKey, signature.globalSignature, signedComment.data(), signedComment.size());
    if (commentVerified) {
        check.trustedComment = signature.trustedComment;
    }
    // The file's own signature is judged first, as the minisign tool does: a damaged signature
    // fails both checks, and it is the file's that says what is wrong.
    const std::string failure = contentFailure(signature, *trustedKey);
    if (!failure.empty()) {
        check.verdict = SignatureVerdict::INVALID;
        check.reason = failure;
        return check;
    }
    if (!commentVerified) {
        check.verdict = SignatureVerdict::INVALID;
        check.reason = "the trusted comment does not match its signature";
        return check;
    }
    const std::optional<std::string> signedName = minisignTrustedFileName(signature.trustedComment);
    if (!signedName || *signedName != expectedFileName) {
        check.verdict = SignatureVerdict::OTHER_FILE;
        check.reason = signedName
                           ? "the signature is for the file \"" + *signedName + "\", not \"" + expectedFileName + "\""
                           : "the trusted comment names no single file, expected \"" + expectedFileName + "\"";
        return check;
    }
    check.verdict = SignatureVerdict::GOOD;
    return check;
}

} // namespace

MinisignKey parseMinisignKey(std::string_view text)
{
    constexpr std::string_view what = "minisign public key";
    if (text.size() > MAX_KEY_TEXT_SIZE) {
        COMMON_THROW(MinisignFormatException, what, ": longer than ", MAX_KEY_TEXT_SIZE, " bytes");
    }
    const std::vector<std::string_view> lines = splitLines(text, what);
    std::string_view keyLine;
    if (lines.size() == 1) {
        keyLine = lines[0];
    } else if (lines.size() == 2) {
        afterPrefix(lines[0], UNTRUSTED_COMMENT_PREFIX, what);
        keyLine = lines[1];
    } else {
        COMMON_THROW(MinisignFormatException, what, ": one or two lines expected, found ", lines.size());
    }
    const Bytes raw = decodeBase64(keyLine, ALGORITHM_SIZE + KEY_ID_SIZE + PUBLIC_KEY_SIZE, what);
    if (raw[0] != 'E' || raw[1] != 'd') {
        COMMON_THROW(MinisignFormatException, what, ": unsupported algorithm");
    }
    MinisignKey key;
    copyBytes(raw, ALGORITHM_SIZE, key.keyId);
    copyBytes(raw, ALGORITHM_SIZE + KEY_ID_SIZE, key.publicKey);
    return key;
}

MinisignSignature parseMinisignSignature(std::string_view text)
{
    constexpr std::string_view what = "minisign signature";
    std::size_t offset = 0;
    const std::string_view untrustedLine = takeSignatureLine(text, offset, MAX_UNTRUSTED_LINE_SIZE, what, 1);
    const std::string_view signatureLine = takeSignatureLine(text, offset, MAX_SIGNATURE_LINE_SIZE, what, 2);
    const std::string_view trustedLine = takeSignatureLine(text, offset, MAX_TRUSTED_LINE_SIZE, what, 3);
    const std::string_view globalLine = lastSignatureLine(text, offset, what);
    MinisignSignature signature;
    signature.untrustedComment = afterPrefix(untrustedLine, UNTRUSTED_COMMENT_PREFIX, what);
    const Bytes raw = decodeBase64(signatureLine, ALGORITHM_SIZE + KEY_ID_SIZE + SIGNATURE_SIZE, what);
    if (raw[0] == 'E' && raw[1] == 'D') {
        signature.prehashed = true;
    } else if (raw[0] == 'E' && raw[1] == 'd') {
        signature.prehashed = false;
    } else {
        COMMON_THROW(MinisignFormatException, what, ": unsupported algorithm");
    }
    copyBytes(raw, ALGORITHM_SIZE, signature.keyId);
    copyBytes(raw, ALGORITHM_SIZE + KEY_ID_SIZE, signature.signature);
    signature.trustedComment = afterPrefix(trustedLine, TRUSTED_COMMENT_PREFIX, what);
    const Bytes global = decodeBase64(globalLine, SIGNATURE_SIZE, what);
    copyBytes(global, 0, signature.globalSignature);
    return signature;
}

std::string minisignKeyIdText(const MinisignKeyId &keyId)
{
    std::uint64_t number = 0;
    for (std::size_t i = keyId.size(); i-- > 0;) {
        number = (number << 8) | keyId[i];
    }
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), DIGITS[number & 0x0f]);
        number >>= 4;
    } while (number != 0);
    return text;
}

std::string minisignKeyFingerprint(const std::array<std::uint8_t, 32> &publicKey)
{
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(publicKey.data(), publicKey.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size < FINGERPRINT_BYTES) {
        ERR_clear_error();
        COMMON_THROW(CryptoException, "::EVP_Digest() for SHA-256 failed");
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(FINGERPRINT_BYTES * 2 + FINGERPRINT_BYTES / 2 - 1);
    for (std::size_t i = 0; i < FINGERPRINT_BYTES; ++i) {
        if (i > 0 && i % 2 == 0) {
            text += ' ';
        }
        text += DIGITS[digest[i] >> 4];
        text += DIGITS[digest[i] & 0x0f];
    }
    return text;
}

std::string minisignKeyLine(const MinisignKey &key)
{
    // The algorithm "Ed", the key id, the Ed25519 public key.
    Bytes raw{'E', 'd'};
    raw.insert(raw.end(), key.keyId.begin(), key.keyId.end());
    raw.insert(raw.end(), key.publicKey.begin(), key.publicKey.end());
    return cryptoBase64Encode(raw.data(), raw.size());
}

bool sameMinisignKey(const MinisignKey &a, const MinisignKey &b)
{
    return a.publicKey == b.publicKey && a.keyId == b.keyId;
}

std::optional<std::string> minisignTrustedFileName(std::string_view trustedComment)
{
    // Two "file:" fields could each be read as the name; neither is taken.
    std::optional<std::string> name;
    std::size_t start = 0;
    while (start <= trustedComment.size()) {
        const std::size_t end = trustedComment.find('\t', start);
        const std::string_view field = trustedComment.substr(start, end == std::string_view::npos ? end : end - start);
        if (field.substr(0, FILE_FIELD_PREFIX.size()) == FILE_FIELD_PREFIX) {
            if (name) {
                return std::nullopt;
            }
            name = std::string(field.substr(FILE_FIELD_PREFIX.size()));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return name;
}

SignatureCheck checkMinisignFile(const std::string &path, const std::optional<std::string> &signatureText,
                                 const std::optional<MinisignKey> &trustedKey, const std::string &expectedFileName)
{
    return checkSignature(signatureText, trustedKey, expectedFileName,
                          [&path](const MinisignSignature &signature, const MinisignKey &key) {
                              return verifyFileContent(signature, key, path);
                          });
}

SignatureCheck checkMinisignData(std::string_view data, const std::optional<std::string> &signatureText,
                                 const std::optional<MinisignKey> &trustedKey, const std::string &expectedFileName)
{
    return checkSignature(signatureText, trustedKey, expectedFileName,
                          [data](const MinisignSignature &signature, const MinisignKey &key) {
                              return verifyContent(signature, key, data)
                                         ? std::string()
                                         : std::string("the data do not match their signature");
                          });
}

bool signatureAccepted(const SignatureCheck &check, bool keySet)
{
    if (keySet) {
        return check.verdict == SignatureVerdict::GOOD;
    }
    return check.verdict == SignatureVerdict::GOOD || check.verdict == SignatureVerdict::NOT_SIGNED ||
           check.verdict == SignatureVerdict::NO_TRUSTED_KEY;
}

} // namespace common::utils
