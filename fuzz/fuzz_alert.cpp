// Feeds arbitrary text to the value library's parsers: the Alert text form and the text ->
// Variant conversion for every type 0..8. Only vxbase::Exception may come out (and only
// where one is allowed); anything else escapes and ends the run. Properties checked:
//  - a parsed Alert writes a text that parses back equal;
//  - a converted value of a valid type can be written back (getVariantAsString does not
//    throw), integers written for their type read back unchanged;
//  - integer conversions agree with strtoll/strtoull on a NUL-terminated copy and the
//    documented narrowing to 32 bits (LexicalCastHelpers.h);
//  - getVariantAsDigit of a string agrees with strtoll.

#include "vxbase/Exceptions.h"
#include "vxbase/LexicalCastHelpers.h"
#include "vxbase/Variant.h"
#include "vxbase/types/Alert.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

using vxbase::Type;
using vxbase::Variant;

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void fuzzAlert(const std::string &text)
{
    try {
        const vxbase::types::Alert alert(text);
        const std::string written = alert.toString();
        require(!written.empty() && written.back() != '\n' && written.back() != '\r');
        require(vxbase::types::Alert(written) == alert);
        require(vxbase::types::Alert(written).toString() == written);
    } catch (const vxbase::Exception &) {
    }
}

bool is64(Type type)
{
    return type == vxbase::T_LONGLONG || type == vxbase::T_ULONGLONG || type == vxbase::T_ULONGLONGHEX;
}

// The expected integer, or nullopt for "no number".
std::optional<Variant> referenceInteger(Type type, const std::string &text)
{
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text; // c_str() stops at a NUL as the reader does
    const int base = hex ? 16 : 10;
    const char *begin = digits.c_str();
    char *end = nullptr;
    errno = 0;
    if (!hex && (type == vxbase::T_INT || type == vxbase::T_LONGLONG)) {
        const long long v = std::strtoll(begin, &end, base);
        if (end == begin) {
            return std::nullopt;
        }
        if (type == vxbase::T_LONGLONG) {
            return Variant(std::int64_t{v});
        }
        constexpr long long lo = std::numeric_limits<std::int32_t>::min();
        constexpr long long hi = std::numeric_limits<std::int32_t>::max();
        return Variant(static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v)));
    }
    const unsigned long long v = std::strtoull(begin, &end, base);
    const bool outOfRange = errno == ERANGE;
    if (end == begin) {
        return std::nullopt;
    }
    if (is64(type)) {
        const auto u = static_cast<std::uint64_t>(v);
        return type == vxbase::T_LONGLONG ? Variant(static_cast<std::int64_t>(u)) : Variant(u);
    }
    std::size_t i = 0;
    while (begin[i] != '\0' && vxbase::isCSpace(begin[i])) {
        ++i;
    }
    const unsigned long long magnitude = begin[i] == '-' ? 0ull - v : v;
    const std::uint32_t u = (outOfRange || magnitude > std::numeric_limits<std::uint32_t>::max())
                                ? std::numeric_limits<std::uint32_t>::max()
                                : static_cast<std::uint32_t>(v);
    return type == vxbase::T_INT ? Variant(static_cast<std::int32_t>(u)) : Variant(u);
}

void fuzzVariant(const std::string &text)
{
    for (int number = 0; number <= 8; ++number) {
        const auto type = static_cast<Type>(number);
        const bool integer = number <= vxbase::T_ULONGLONGHEX;
        const std::optional<Variant> expected = integer ? referenceInteger(type, text) : std::nullopt;
        std::optional<Variant> value;
        try {
            value = vxbase::getVariantFromString(type, text);
        } catch (const vxbase::TypeNotFoundException &) {
            require(type == vxbase::T_UNKNOWN);
            continue;
        } catch (const vxbase::ValueLexicalCastException &) {
            require(integer && !expected);
            continue;
        } catch (const vxbase::Exception &) {
            require(type == vxbase::T_ALERT);
            continue;
        }
        require(type != vxbase::T_UNKNOWN);
        require(value->index() == vxbase::getVariantIndex(type));
        require(vxbase::getVariantFromString(type, std::string_view(text)) == *value);
        const std::string written = vxbase::getVariantAsString(type, *value); // must not throw
        static_cast<void>(vxbase::getVariantAsString(*value));
        if (integer) {
            require(expected && *value == *expected);
            require(vxbase::getVariantFromString(type, written) == *value);
            require(vxbase::getVariantAsDigit(type, *value) == *value);
        } else if (type == vxbase::T_STRING) {
            require(written == text);
            errno = 0;
            char *end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            try {
                require(vxbase::getVariantAsDigit(*value) == v && end != text.c_str());
            } catch (const vxbase::TypeNotSupportedException &) {
                require(end == text.c_str());
            }
        } else {
            require(vxbase::types::Alert(written) == std::get<vxbase::types::Alert>(*value));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    fuzzAlert(text);
    fuzzVariant(text);
    return 0;
}
