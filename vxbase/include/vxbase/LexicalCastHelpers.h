#pragma once

// Text <-> number helpers of the value library and the name-table lookups that throw the
// library's own exceptions.
//
// The readers follow the C conversion rules the protocol was defined with (sscanf "%d",
// "%u", "%x", "%lld", "%llu", "%llx" as glibc implements them): leading white space (the
// six characters of the C locale) and one sign are accepted, reading stops at the first
// character that does not fit and whatever follows is ignored; base 16 also accepts an
// optional "0x"/"0X" after the sign. They never allocate and never throw.
//
// Results, for a text whose digits give the magnitude M and an optional '-':
//  - in range (the value fits the target type; for the unsigned readers a '-' with
//    M <= the type's maximum counts as in range and wraps modulo 2^width, as strtoul and
//    glibc's sscanf "%u" do, so "-1" gives 4294967295): exactly what glibc's sscanf yields;
//  - out of range: sscanf leaves this undefined (and glibc's own result for "%d" is a
//    64-bit strtol result cut to 32 bits, e.g. "4294967295" -> -1). We define instead the
//    strto* rule applied at the target width: the result saturates at the limit of the
//    target type on the side of the sign (signed readers: INT_MIN/INT_MAX or
//    INT64_MIN/INT64_MAX; unsigned readers: the type's maximum whatever the sign). For the
//    64-bit readers this is exactly strtoll/strtoull.

#include "common/helpers/NameTable.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <type_traits>

namespace vxbase {

// Each returns false when no digit could be read ("no number"); `value` is then untouched.
// `base` is 10 or 16 (any other value reads as 10).
bool scanInt32(std::string_view text, std::int32_t &value) noexcept;                  // "%d"
bool scanUInt32(std::string_view text, std::uint32_t &value, int base = 10) noexcept; // "%u" / "%x" (base 16)
bool scanInt64(std::string_view text, std::int64_t &value) noexcept;                  // "%lld"
bool scanUInt64(std::string_view text, std::uint64_t &value, int base = 10) noexcept; // "%llu" / "%llx" (base 16)

// White space of the C locale: ' ', '\t', '\n', '\v', '\f', '\r'.
constexpr bool isCSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first whitespace-delimited word of `text` (what `stream >> word` would read), or an
// empty view when there is none.
std::string_view firstWord(std::string_view text) noexcept;

namespace detail {

// Throw sites of the library's lookups and casts, out of line so that the message names
// vxbase/src/LexicalCastHelpers.
[[noreturn]] void throwUnknownItem(long long value);          // ArgumentException "Unknown item: N"
[[noreturn]] void throwUnknownString(std::string_view name);  // ArgumentException "Unknown string: X"
[[noreturn]] void throwCastingProblem(std::string_view text); // ValueLexicalCastException

template <typename Enum, std::size_t N>
const char *getTableName(const common::helpers::NameItem<Enum> (&table)[N], Enum value)
{
    if (const auto *item = common::helpers::findNameItem(std::begin(table), std::end(table), value)) {
        return item->name;
    }
    throwUnknownItem(static_cast<long long>(static_cast<std::underlying_type_t<Enum>>(value)));
}

template <typename Enum, std::size_t N>
Enum getTableValue(const common::helpers::NameItem<Enum> (&table)[N], std::string_view name)
{
    if (const auto *item = common::helpers::findValueItem(std::begin(table), std::end(table), name)) {
        return item->value;
    }
    throwUnknownString(name);
}

// Reads one whitespace-delimited word and converts it by name; a stream that holds no
// word fails as usual and leaves `value` unchanged; an unknown name throws.
template <typename Enum, std::size_t N>
std::istream &readTableWord(std::istream &in, const common::helpers::NameItem<Enum> (&table)[N], Enum &value)
{
    std::string word;
    if (in >> word) {
        value = getTableValue(table, word);
    }
    return in;
}

} // namespace detail

} // namespace vxbase
