/*
 * Turns texts and numbers into boost::json values that readers holding numbers in doubles take
 * without loss. Integers go through jsonInteger, which writes a magnitude above 2^53 as a decimal
 * string. Integer values that arrive as server text are parsed strictly by exactInteger for their
 * declared type. Anything that fails to parse falls back to the text as sent. printJsonLine writes
 * one object per line.
 */
#include "JsonOutput.h"

#include "TerminalText.h"

#include <boost/json/serialize.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace vezedcli {

namespace {

// The integers a double holds exactly, all of them: the reach of a JSON number for most readers.
constexpr std::uint64_t EXACT_IN_DOUBLE = std::uint64_t{1} << 53;

// The whole text as one integer of type T, decimal or hex after "0x"/"0X" (with a '-' in front
// for a signed T); nothing for any other text, blanks and a '+' included.
template <typename T>
std::optional<T> exactInteger(std::string_view text)
{
    bool negative = false;
    // The '-' is taken only for a signed T. For an unsigned T it stays in place and is rejected a
    // few lines on.
    if (std::is_signed_v<T> && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // The size > 2 check leaves "0x" alone as decimal text, and from_chars then rejects it at the
    // 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Rejects a second sign, such as "--5" or "-0x-5", and a leading '+'.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // A value too large for 64 bits (result_out_of_range) and trailing characters such as " 5 " or
    // "12a" both make the result nothing.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (!negative) {
        // The magnitude is checked against T's own maximum. For example, "2147483648" fails for
        // std::int32_t.
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return std::nullopt;
        }
        return static_cast<T>(magnitude);
    }
    // The lowest value's magnitude is one more than the highest value.
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1) {
        return std::nullopt;
    }
    // The value is built as -(m-1)-1 so that the lowest value never overflows. For int32,
    // "-2147483648" gives -2147483647-1. "-0" gives 0.
    return magnitude == 0 ? T{0} : static_cast<T>(-static_cast<T>(magnitude - 1) - 1);
}

template <typename T>
boost::json::value typedOrText(std::string_view text)
{
    const std::optional<T> value = exactInteger<T>(text);
    if (!value) {
        return jsonText(text);
    }
    // The result is widened to 64 bits for jsonInteger. Only the 64-bit types can pass 2^53 and
    // turn into a string.
    if constexpr (std::is_signed_v<T>) {
        return jsonInteger(static_cast<std::int64_t>(*value));
    } else {
        return jsonInteger(static_cast<std::uint64_t>(*value));
    }
}

} // namespace

boost::json::value jsonText(std::string_view text)
{
    return boost::json::value(validUtf8(text));
}

boost::json::value jsonInteger(std::int64_t value)
{
    // The magnitude is computed as -(value+1)+1 so that INT64_MIN does not overflow; it becomes
    // 2^63.
    const std::uint64_t magnitude =
        value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    // The bound is inclusive. 9007199254740992 (2^53) stays a number, while 9007199254740993
    // becomes the string "9007199254740993".
    if (magnitude > EXACT_IN_DOUBLE) {
        return boost::json::value(std::to_string(value));
    }
    return boost::json::value(value);
}

boost::json::value jsonInteger(std::uint64_t value)
{
    if (value > EXACT_IN_DOUBLE) {
        return boost::json::value(std::to_string(value));
    }
    return boost::json::value(value);
}

boost::json::value jsonNumber(double value)
{
    if (std::isnan(value)) {
        return boost::json::value("NaN");
    }
    if (std::isinf(value)) {
        return boost::json::value(value > 0 ? "Infinity" : "-Infinity");
    }
    // A whole number is written as one ("20", not "2E1").
    if (std::trunc(value) == value && std::fabs(value) <= static_cast<double>(EXACT_IN_DOUBLE)) {
        return boost::json::value(static_cast<std::int64_t>(value));
    }
    return boost::json::value(value);
}

boost::json::value jsonVariant(const vxbase::Variant &value)
{
    switch (value.index()) {
    case vxbase::VARIANT_INDEX_INT32:
        return jsonInteger(static_cast<std::int64_t>(std::get<std::int32_t>(value)));
    case vxbase::VARIANT_INDEX_UINT32:
        return jsonInteger(static_cast<std::uint64_t>(std::get<std::uint32_t>(value)));
    case vxbase::VARIANT_INDEX_INT64:
        return jsonInteger(std::get<std::int64_t>(value));
    case vxbase::VARIANT_INDEX_UINT64:
        return jsonInteger(std::get<std::uint64_t>(value));
    case vxbase::VARIANT_INDEX_STRING:
        return jsonText(std::get<std::string>(value));
    default:
        // Any other alternative is written as its string form.
        return jsonText(vxbase::getVariantAsString(value));
    }
}

boost::json::value jsonTypedValue(vxbase::Type type, std::string_view text)
{
    switch (type) {
    case vxbase::T_INT:
        return typedOrText<std::int32_t>(text);
    case vxbase::T_UINT:
    // Hex and plain types share one parser, since exactInteger takes "0x" for either.
    case vxbase::T_UINTHEX:
        return typedOrText<std::uint32_t>(text);
    case vxbase::T_LONGLONG:
        return typedOrText<std::int64_t>(text);
    case vxbase::T_ULONGLONG:
    case vxbase::T_ULONGLONGHEX:
        return typedOrText<std::uint64_t>(text);
    default:
        return jsonText(text);
    }
}

void printJsonLine(std::ostream &out, const boost::json::object &object)
{
    // The flush hands each line to a reading pipe as soon as it is written.
    out << boost::json::serialize(object) << '\n' << std::flush;
}

} // namespace vezedcli
