/*
 * Converts between a variable's index and its name: "Soak.V" followed by four zero-padded digits,
 * and back again.
 */
#include "SoakNames.h"

#include <charconv>
#include <cstdio>

namespace vezedsoak {

namespace {

constexpr std::string_view PREFIX = "Soak.V";

} // namespace

std::string soakVariableName(std::size_t index)
{
    char digits[8];
    // Indexes wrap at 10000: both 7 and 10007 give "Soak.V0007".
    std::snprintf(digits, sizeof digits, "%04zu", index % 10000);
    return std::string(PREFIX) + digits;
}

std::optional<std::size_t> soakVariableIndex(std::string_view name)
{
    // Only the prefix followed by exactly four digits parses: "Soak.V0042" gives 42, while
    // "Soak.V42" or "Soak.V00x2" give nothing.
    if (name.substr(0, PREFIX.size()) != PREFIX || name.size() != PREFIX.size() + 4) {
        return std::nullopt;
    }
    std::size_t index = 0;
    const char *begin = name.data() + PREFIX.size();
    const char *end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(begin, end, index);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return index;
}

} // namespace vezedsoak
