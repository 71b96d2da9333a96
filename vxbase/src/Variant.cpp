/*
 * Converts variable values between Variant and protocol text. getVariantIndex ties each Type to
 * one alternative; the hex types share the alternatives of their plain types and differ only when
 * written. Integer text is read by readInteger through the LexicalCastHelpers scanners, and
 * integers are written with std::to_chars by decimal and hexadecimal. writeDecimal is the common
 * visitor for both getVariantAsString overloads.
 */
#include "vxbase/Variant.h"

#include "vxbase/Exceptions.h"
#include "vxbase/LexicalCastHelpers.h"

#include <charconv>
#include <exception>
#include <type_traits>

namespace vxbase {

namespace {

// Accepts every Type whose unsigned value does not exceed T_ALERT's; a negative value turns into a
// large unsigned one and is rejected.
constexpr bool isValidValueType(Type type) noexcept
{
    return static_cast<unsigned>(type) <= static_cast<unsigned>(T_ALERT);
}

[[noreturn]] void throwUnknownType(Type type)
{
    VXBASE_THROW(TypeNotFoundException,
                 "string to vxbase::Variant conversion problem. unknown type: ", static_cast<int>(type));
}

// Reads `text` for an integer type: "0x"/"0X" at the very start selects "%x"/"%llx" for
// what follows (an unsigned conversion whose bits a signed alternative takes over),
// otherwise "%d", "%u", "%lld" or "%llu".
template <typename T>
Variant readInteger(std::string_view text)
{
    // Only a prefix at index 0 counts, so " 0x10" and "-0x10" take the decimal path, which stops
    // at the 'x' and yields 0.
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    T value{};
    bool ok = false;
    if (hex) {
        // Hex is read as unsigned bits of the same width. Example: T_INT "0xFFFFFFFF" reads
        // 4294967295, and the cast makes it std::int32_t -1.
        std::make_unsigned_t<T> bits = 0;
        if constexpr (sizeof(T) == 4) {
            ok = scanUInt32(text.substr(2), bits, 16);
        } else {
            ok = scanUInt64(text.substr(2), bits, 16);
        }
        value = static_cast<T>(bits);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        ok = scanInt32(text, value);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        ok = scanUInt32(text, value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        ok = scanInt64(text, value);
    } else {
        ok = scanUInt64(text, value);
    }
    if (!ok) {
        // The message quotes the whole text, prefix included. For example "0x" alone leaves an
        // empty rest, no digit is read, and it fails as "0x".
        detail::throwCastingProblem(text);
    }
    return Variant(std::in_place_type<T>, value);
}

// Decimal text of an integer (no allocation beyond the returned string's own).
template <typename T>
std::string decimal(T value)
{
    // 24 bytes hold the longest results, "-9223372036854775808" and "18446744073709551615", both
    // 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// "0x" followed by `width` lowercase hex digits of the value's bits ("0x%08x", "0x%016llx").
template <typename U>
std::string hexadecimal(U value, int width)
{
    // Room for "0x" plus 16 digits, the most a 64-bit value has. to_chars writes lowercase, so 255
    // with width 8 gives "0x000000ff".
    char buffer[2 + 16] = {'0', 'x'};
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    const auto length = static_cast<int>(result.ptr - digits);
    char *out = buffer + 2;
    // Pads only up to `width` and never truncates.
    for (int i = length; i < width; ++i) {
        *out++ = '0';
    }
    for (const char *in = digits; in != result.ptr; ++in) {
        *out++ = *in;
    }
    return std::string(buffer, out);
}

std::string writeDecimal(const Variant &value)
{
    return std::visit(
        [](const auto &held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<T, types::Alert>) {
                return held.toString();
            } else {
                return decimal(held);
            }
        },
        value);
}

} // namespace

// T_UNKNOWN and any value not named in the switch fall through to TypeNotFoundException.
std::size_t getVariantIndex(Type type)
{
    switch (type) {
    case T_INT:
        return VARIANT_INDEX_INT32;
    case T_UINT:
    case T_UINTHEX:
        return VARIANT_INDEX_UINT32;
    case T_LONGLONG:
        return VARIANT_INDEX_INT64;
    case T_ULONGLONG:
    case T_ULONGLONGHEX:
        return VARIANT_INDEX_UINT64;
    case T_STRING:
        return VARIANT_INDEX_STRING;
    case T_ALERT:
        return VARIANT_INDEX_ALERT;
    case T_UNKNOWN:
        break;
    }
    throwUnknownType(type);
}

const char *getVariantTypeName(const Variant &value) noexcept
{
    static constexpr const char *NAMES[] = {"std::int32_t",  "std::uint32_t", "std::int64_t",
                                            "std::uint64_t", "std::string",   "vxbase::types::Alert"};
    // Keeps NAMES in step with the number of alternatives.
    static_assert(std::size(NAMES) == std::variant_size_v<Variant>);
    // A valueless variant's index is variant_npos, so it must be tested before indexing NAMES.
    return value.valueless_by_exception() ? "valueless" : NAMES[value.index()];
}

// T_STRING copies the text unchanged. T_ALERT builds a std::string and lets Alert's constructor
// parse it, so its parse errors pass through.
Variant getVariantFromString(Type type, std::string_view text)
{
    switch (type) {
    case T_INT:
        return readInteger<std::int32_t>(text);
    case T_UINT:
    case T_UINTHEX:
        return readInteger<std::uint32_t>(text);
    case T_LONGLONG:
        return readInteger<std::int64_t>(text);
    case T_ULONGLONG:
    case T_ULONGLONGHEX:
        return readInteger<std::uint64_t>(text);
    case T_STRING:
        return Variant(std::in_place_type<std::string>, text);
    case T_ALERT:
        return Variant(std::in_place_type<types::Alert>, std::string(text));
    case T_UNKNOWN:
        break;
    }
    throwUnknownType(type);
}

// An Alert is built straight from the caller's string; other types are handled by the string_view
// overload.
Variant getVariantFromString(Type type, const std::string &text)
{
    if (type == T_ALERT) {
        return Variant(std::in_place_type<types::Alert>, text); // no extra copy of the text
    }
    return getVariantFromString(type, std::string_view(text));
}

// `text` must not be null, because std::string_view is built from it with strlen semantics.
Variant getVariantFromString(Type type, const char *text)
{
    return getVariantFromString(type, std::string_view(text));
}

// A present text is converted as usual. An absent one yields the zero value of the type's
// alternative: T_UINTHEX gives std::uint32_t 0, T_STRING "" and T_ALERT a default Alert.
Variant getVariantFromString(Type type, const OptionalStringValue &text)
{
    if (text) {
        return getVariantFromString(type, *text);
    }
    switch (type) {
    case T_INT:
        return Variant(std::in_place_type<std::int32_t>, 0);
    case T_UINT:
    case T_UINTHEX:
        return Variant(std::in_place_type<std::uint32_t>, 0u);
    case T_LONGLONG:
        return Variant(std::in_place_type<std::int64_t>, 0);
    case T_ULONGLONG:
    case T_ULONGLONGHEX:
        return Variant(std::in_place_type<std::uint64_t>, 0u);
    case T_STRING:
        return Variant(std::in_place_type<std::string>);
    case T_ALERT:
        return Variant(std::in_place_type<types::Alert>);
    case T_UNKNOWN:
        break;
    }
    throwUnknownType(type);
}

// Only the declared type is checked, never whether the held alternative matches it. With T_INT
// declared and a string held, the string comes back unchanged.
std::string getVariantAsString(Type type, const Variant &value)
{
    if (!isValidValueType(type)) {
        // Kept as written: docs/kept-texts.md.
        VXBASE_THROW(TypeNotSupportedException,
                     "vxbase::Variant to string conversion problem. not supported type type: ", static_cast<int>(type));
    }
    if (type != T_UINTHEX && type != T_ULONGLONGHEX) {
        return writeDecimal(value);
    }
    // In the hex form the width follows the held alternative, not the type. T_UINTHEX holding
    // std::uint64_t 255 gives "0x00000000000000ff".
    return std::visit(
        [](const auto &held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<T, types::Alert>) {
                return held.toString();
            } else if constexpr (sizeof(T) == 4) {
                // Signed values are written as their bits: std::int32_t -1 gives "0xffffffff".
                return hexadecimal(static_cast<std::uint32_t>(held), 8);
            } else {
                return hexadecimal(static_cast<std::uint64_t>(held), 16);
            }
        },
        value);
}

// Errors derived from std::exception raised while writing, such as those from Alert::toString, are
// raised again as BadTypeException naming the held alternative.
std::string getVariantAsString(const Variant &value)
{
    try {
        return writeDecimal(value);
    } catch (const std::exception &e) {
        VXBASE_THROW(BadTypeException, std::string("vxbase::Variant to string conversion problem. is not a string: ")
                                           .append(getVariantTypeName(value))
                                           .append("(error: ")
                                           .append(e.what())
                                           .append(")"));
    }
}

// Examples: std::uint64_t 18446744073709551615 gives -1. The string " 12abc" gives 12, because
// leading space is skipped and reading stops at the first non-digit. "99999999999999999999"
// saturates at INT64_MAX. "0x10" gives 0 because strings are read only in decimal.
std::int64_t getVariantAsDigit(const Variant &value)
{
    switch (value.index()) {
    case VARIANT_INDEX_INT32:
        return std::get<VARIANT_INDEX_INT32>(value);
    case VARIANT_INDEX_UINT32:
        return std::get<VARIANT_INDEX_UINT32>(value);
    case VARIANT_INDEX_INT64:
        return std::get<VARIANT_INDEX_INT64>(value);
    case VARIANT_INDEX_UINT64:
        return static_cast<std::int64_t>(std::get<VARIANT_INDEX_UINT64>(value)); // wraps above INT64_MAX
    case VARIANT_INDEX_STRING: {
        const std::string &text = std::get<VARIANT_INDEX_STRING>(value);
        std::int64_t number = 0;
        if (!scanInt64(text, number)) {
            VXBASE_THROW(TypeNotSupportedException,
                         std::string("vxbase::Variant to digit conversion problem: ").append(text));
        }
        return number;
    }
    // Reached for an Alert and for a valueless variant; both are reported by getVariantTypeName.
    default:
        break;
    }
    // Kept as written: docs/kept-texts.md.
    VXBASE_THROW(TypeNotSupportedException,
                 std::string("vxbase::Variant to digit conversion problem. not supported type type: ")
                     .append(getVariantTypeName(value)));
}

// The number is computed first, so a non-numeric value raises before the type is checked.
// Narrowing keeps the low bits: T_INT from 4294967297 gives 1, and T_UINT from -1 gives
// 4294967295.
Variant getVariantAsDigit(Type type, const Variant &value)
{
    const std::int64_t number = getVariantAsDigit(value);
    switch (type) {
    case T_INT:
        return Variant(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(number));
    case T_UINT:
    case T_UINTHEX:
        return Variant(std::in_place_type<std::uint32_t>, static_cast<std::uint32_t>(number));
    case T_LONGLONG:
        return Variant(std::in_place_type<std::int64_t>, number);
    case T_ULONGLONG:
    case T_ULONGLONGHEX:
        return Variant(std::in_place_type<std::uint64_t>, static_cast<std::uint64_t>(number));
    default:
        break;
    }
    // getTypeName supplies the name in the message. For a type value that is not in the table,
    // that lookup raises its own exception instead.
    VXBASE_THROW(TypeNotSupportedException, std::string(getTypeName(type)).append(" is not digit type"));
}

} // namespace vxbase
