#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::utils {

// Public keys and detached signatures in minisign's format, checked with Ed25519 (and
// BLAKE2b-512 for the prehashed form that the minisign tool makes by default). A publisher
// signs with the tool they already have; the panel trusts a key, never a file's word.

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignKey {
    MinisignKeyId keyId{};
    std::array<std::uint8_t, 32> publicKey{};
};

struct MinisignSignature {
    // "ED": the signature is over BLAKE2b-512 of the file; "Ed" (legacy): over the file itself.
    bool prehashed = true;
    MinisignKeyId keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string untrustedComment;
    // Signed too, by the global signature over signature and trusted comment.
    std::string trustedComment;
    std::array<std::uint8_t, 64> globalSignature{};
};

// A key as minisign prints it: the base64 line alone, or a whole ".pub" file (an
// "untrusted comment:" line, then the base64 line); lines end in "\n" or "\r\n", the last one
// optionally. Strict: anything else (white space around a pasted key included, which is the
// caller's to trim), non-canonical base64, a wrong length or algorithm, or more than 1 KiB is
// refused with MinisignFormatException.
MinisignKey parseMinisignKey(std::string_view text);

// A ".minisig" file read as the minisign tool (0.11) reads it: four lines (untrusted comment,
// signature, trusted comment, global signature), each of the first three ended by "\n" within
// the tool's bound (1023, 102 and 8191 bytes with the line end) and holding no zero byte. A line
// counts up to its first "\r" (the fourth: up to its first "\r", "\n" or zero byte, or the end
// of the text), which is where the tool cuts it; the rest of a line and whatever follows the
// fourth line are ignored, as the tool ignores them. The base64 is read strictly, as in
// parseMinisignKey. Anything else is refused with MinisignFormatException.
MinisignSignature parseMinisignSignature(std::string_view text);

// The key id as minisign 0.11 shows it in "minisign public key ..." and its key id messages:
// the eight bytes read as a little-endian 64-bit number, in upper-case hex without leading
// zeros (so usually, but not always, 16 digits).
std::string minisignKeyIdText(const MinisignKeyId &keyId);

// The key as one base64 line, the way minisign writes it in a ".pub" file ("RW..."): what
// profiles and settings store and what "show key" shows.
std::string minisignKeyLine(const MinisignKey &key);

// What an operator compares with the fingerprint the publisher handed out: the first 16 bytes
// of the SHA-256 of the 32-byte Ed25519 public key, in lower-case hex, groups of four digits
// separated by single blanks ("1a2b 3c4d ... 7e8f", 39 characters). The key id cannot serve:
// it is 8 bytes the key's maker chooses freely, so anyone can give their key another's id.
std::string minisignKeyFingerprint(const std::array<std::uint8_t, 32> &publicKey);

// Whether two keys are the same key: the public key's bytes and the id, never the id alone.
bool sameMinisignKey(const MinisignKey &a, const MinisignKey &b);

// The "file:" field of a trusted comment ("timestamp:...\tfile:NAME\t..."), if there is exactly
// one: of two, neither could be trusted to be the name the signer meant.
std::optional<std::string> minisignTrustedFileName(std::string_view trustedComment);

enum class SignatureVerdict {
    // Verified with the trusted key, trusted comment included, naming the expected file.
    GOOD,
    // No signature file.
    NOT_SIGNED,
    // A signature that does not parse, or does not verify with the trusted key.
    INVALID,
    // Made with another key than the trusted one.
    OTHER_KEY,
    // Verified, but its trusted comment names another file: a signed file standing in for
    // another.
    OTHER_FILE,
    // A signature, but no key to check it with: shown as unsigned, never as verified.
    NO_TRUSTED_KEY,
};

struct SignatureCheck {
    SignatureVerdict verdict = SignatureVerdict::NOT_SIGNED;
    // The signature's key id when the signature parsed (minisignKeyIdText), else empty.
    std::string keyId;
    // Only once its own signature verified with the trusted key (GOOD, OTHER_FILE, and
    // INVALID for a file that does not match), else empty: never shown unverified.
    std::string trustedComment;
    // For the log: what was found wrong; empty for GOOD.
    std::string reason;
};

// Checks `signatureText` (null: no signature was found) against the file at `path` or the
// bytes `data`, with `trustedKey` (null: none is set), requiring the trusted comment's file
// name to be `expectedFileName`. Reads the file in blocks for the prehashed form; the legacy
// form needs the whole file in memory and is refused for files over 64 MiB. Never throws for
// anything the signature or file holds; an unreadable file is INVALID. The key ids are compared
// before anything is verified, so another publisher's signature reads as OTHER_KEY, not as
// INVALID. Only a failure of the crypto library itself throws (CryptoException).
SignatureCheck checkMinisignFile(const std::string &path, const std::optional<std::string> &signatureText,
                                 const std::optional<MinisignKey> &trustedKey, const std::string &expectedFileName);
SignatureCheck checkMinisignData(std::string_view data, const std::optional<std::string> &signatureText,
                                 const std::optional<MinisignKey> &trustedKey, const std::string &expectedFileName);

// Whether the verdict lets the file be used: GOOD, or no key set and so nothing to hold the
// file to (NOT_SIGNED, NO_TRUSTED_KEY).
bool signatureAccepted(const SignatureCheck &check, bool keySet);

} // namespace common::utils
