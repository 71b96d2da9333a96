#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vezed {

// The rule a PIN follows: 4 to 12 digits. An empty text when `pin` follows it, else the rule.
std::string pinProblem(std::string_view pin);

// The costs of the memory-hard hash. The default takes tens of milliseconds and 32 MiB, so a
// copied operators file cannot be searched quickly; tests may choose less.
struct PinHashCost {
    std::uint8_t log2N = 15;
    std::uint32_t r = 8;
    std::uint32_t p = 1;
};

// A salted scrypt hash of `pin`, stored as "scrypt$<log2 N>$<r>$<p>$<salt base64>$<hash base64>";
// the PIN itself is never stored. Throws common::utils::CryptoException when OpenSSL fails. Slow on
// purpose: never on the GUI thread.
std::string hashPin(std::string_view pin, PinHashCost cost = {});

// Whether `pin` is the one `stored` was made from; false for a stored text that is not such a
// hash, or whose costs are beyond what this build computes.
bool pinMatches(std::string_view pin, std::string_view stored);

} // namespace vezed
