#pragma once

#include <cstdint>
#include <string>

namespace common::helpers {

// Profiles written by earlier installations can only be read back with the same value.
inline constexpr std::uint8_t PASSWORD_SCRAMBLING_KEY = 0x5A;

// Hides a password digest in a profile file: the bytes, zero-filled to a multiple of three,
// each combined with the key, in base 64 (so the text never ends in "=").
std::string encrypt(const std::string &text);

// Reverses encrypt(): the bytes up to the first zero. An empty text gives an empty result;
// text that is not base 64 throws utils::CryptoException.
std::string decrypt(const std::string &text);

} // namespace common::helpers
