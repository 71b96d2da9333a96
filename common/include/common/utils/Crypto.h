#pragma once

#include <cstddef>
#include <string>

namespace common::utils {

// Two lower-case hex digits per byte; an empty input gives an empty text.
std::string cryptoBase16Encode(const void *data, std::size_t size);

// Bytes needed to decode `text`; an odd length is rounded up so callers never allocate too little.
std::size_t cryptoBase16CalculateDecodedLenght(const std::string &text);

// Decodes `text` (either letter case) into `out` and returns the number of bytes written.
// Throws CryptoException for an odd length, a too small buffer or a non-hex character.
std::size_t cryptoBase16Decode(const std::string &text, void *out, std::size_t outSize);

// Standard alphabet with "=" padding and no line breaks; an empty input gives an empty text.
std::string cryptoBase64Encode(const void *data, std::size_t size);

// Bytes that a well-formed `text` decodes to; 0 for texts too short to hold a group.
std::size_t cryptoBase64CalculateDecodedLenght(const std::string &text);

// Decodes `text` into `out` and returns the number of bytes written; never writes more than
// `outSize` bytes. Throws CryptoException when the calculated length exceeds `outSize`, when
// nothing can be decoded, or when malformed text would decode to more than `outSize` bytes.
std::size_t cryptoBase64Decode(const std::string &text, void *out, std::size_t outSize);

// Overwrites every byte of `text` with zero in a way the optimiser cannot drop; the length stays.
void cryptoClrStr(std::string &text);

} // namespace common::utils
