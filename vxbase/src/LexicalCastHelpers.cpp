#include "vxbase/LexicalCastHelpers.h"

#include "vxbase/Exceptions.h"

#include <limits>

namespace vxbase {

namespace {

// What the C readers find in a text: sign, magnitude (saturated at UINT64_MAX with
// `overflow` set) and whether any digit was read.
struct Scanned {
    bool digits = false;
    bool negative = false;
    bool overflow = false;
    std::uint64_t magnitude = 0;
};

constexpr int digitValue(char c) noexcept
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
    return 99;
}

// strtoull's grammar for base 10 or 16: white space, one sign, for base 16 an optional
// "0x"/"0X" taken only when a hex digit follows (glibc's sscanf also eats a bare "0x" but
// then yields the same value 0 from the '0'), then digits up to the first one that does not
// fit the base. The base is a template argument so that the multiplication is by a constant.
template <unsigned BASE>
Scanned scan(std::string_view text) noexcept
{
    Scanned result;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isCSpace(text[i])) {
        ++i;
    }
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        result.negative = text[i] == '-';
        ++i;
    }
    if (BASE == 16 && i + 2 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digitValue(text[i + 2]) < 16) {
        i += 2;
    }
    std::uint64_t magnitude = 0;
    const std::size_t first = i;
    for (; i < n; ++i) {
        const auto digit = static_cast<unsigned>(digitValue(text[i]));
        if (digit >= BASE) {
            break;
        }
        if (__builtin_mul_overflow(magnitude, std::uint64_t{BASE}, &magnitude) ||
            __builtin_add_overflow(magnitude, std::uint64_t{digit}, &magnitude)) {
            result.overflow = true;
        }
    }
    result.digits = i != first;
    result.magnitude = result.overflow ? std::numeric_limits<std::uint64_t>::max() : magnitude;
    return result;
}

Scanned scan(std::string_view text, int base) noexcept
{
    return base == 16 ? scan<16>(text) : scan<10>(text);
}

// Signed reader at the width of T: saturates on the side of the sign (see the header).
template <typename T>
bool scanSigned(std::string_view text, T &value, int base) noexcept
{
    const Scanned s = scan(text, base);
    if (!s.digits) {
        return false;
    }
    using U = std::make_unsigned_t<T>;
    const auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (s.negative) {
        // |min| = max + 1.
        if (s.overflow || s.magnitude > maxPositive + 1u) {
            value = std::numeric_limits<T>::min();
        } else {
            // Two's complement negation in the unsigned type, then the (C++20-defined) cast.
            value = static_cast<T>(static_cast<U>(U{0} - static_cast<U>(s.magnitude)));
        }
    } else {
        value = (s.overflow || s.magnitude > maxPositive) ? std::numeric_limits<T>::max() : static_cast<T>(s.magnitude);
    }
    return true;
}

// Unsigned reader at the width of T: a magnitude that fits wraps when negative (as strtoul
// does), one that does not fit saturates at the maximum whatever the sign.
template <typename T>
bool scanUnsigned(std::string_view text, T &value, int base) noexcept
{
    const Scanned s = scan(text, base);
    if (!s.digits) {
        return false;
    }
    constexpr auto MAX = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (s.overflow || s.magnitude > MAX) {
        value = std::numeric_limits<T>::max();
    } else {
        const auto magnitude = static_cast<T>(s.magnitude);
        value = s.negative ? static_cast<T>(T{0} - magnitude) : magnitude;
    }
    return true;
}

int checkedBase(int base) noexcept
{
    return base == 16 ? 16 : 10;
}

} // namespace

bool scanInt32(std::string_view text, std::int32_t &value) noexcept
{
    return scanSigned(text, value, 10);
}

bool scanUInt32(std::string_view text, std::uint32_t &value, int base) noexcept
{
    return scanUnsigned(text, value, checkedBase(base));
}

bool scanInt64(std::string_view text, std::int64_t &value) noexcept
{
    return scanSigned(text, value, 10);
}

bool scanUInt64(std::string_view text, std::uint64_t &value, int base) noexcept
{
    return scanUnsigned(text, value, checkedBase(base));
}

std::string_view firstWord(std::string_view text) noexcept
{
    std::size_t begin = 0;
    while (begin < text.size() && isCSpace(text[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && !isCSpace(text[end])) {
        ++end;
    }
    return text.substr(begin, end - begin);
}

namespace detail {

void throwUnknownItem(long long value)
{
    VXBASE_THROW(ArgumentException, "Unknown item: ", value);
}

void throwUnknownString(std::string_view name)
{
    VXBASE_THROW(ArgumentException, std::string("Unknown string: ").append(name));
}

void throwCastingProblem(std::string_view text)
{
    VXBASE_THROW(ValueLexicalCastException,
                 std::string("casting problem from string: ").append(text).append(" to vxbase::Variant"));
}

} // namespace detail

} // namespace vxbase
