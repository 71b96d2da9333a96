#pragma once

// The tagged value of one variable and its conversions to and from the protocol's text.

#include "vxbase/Type.h"
#include "vxbase/types/Alert.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vxbase {

// Alternatives in this index order (the indexes appear in VariableInfo's error texts).
using Variant = std::variant<std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, std::string, types::Alert>;

inline constexpr std::size_t VARIANT_INDEX_INT32 = 0;
inline constexpr std::size_t VARIANT_INDEX_UINT32 = 1;
inline constexpr std::size_t VARIANT_INDEX_INT64 = 2;
inline constexpr std::size_t VARIANT_INDEX_UINT64 = 3;
inline constexpr std::size_t VARIANT_INDEX_STRING = 4;
inline constexpr std::size_t VARIANT_INDEX_ALERT = 5;

using OptionalVariantValue = std::optional<Variant>;
using OptionalStringValue = std::optional<std::string>;

// Index of the alternative that belongs to `type` (T_UINTHEX shares T_UINT's, and
// T_ULONGLONGHEX T_ULONGLONG's). Throws TypeNotFoundException as F.1 does for T_UNKNOWN
// and invalid values.
std::size_t getVariantIndex(Type type);

// Readable name of the held alternative ("std::int32_t", "std::uint32_t", "std::int64_t",
// "std::uint64_t", "std::string", "vxbase::types::Alert"); used in error texts.
const char *getVariantTypeName(const Variant &value) noexcept;

// F: text -> Variant of `type`.
//  - type T_UNKNOWN or invalid: TypeNotFoundException "string to vxbase::Variant conversion
//    problem. unknown type: N";
//  - absent text: the type's alternative holding 0 / "" / Alert();
//  - integer types: "0x"/"0X" at the very start -> the rest read as hex, otherwise decimal,
//    by the C conversion rules (LexicalCastHelpers.h); no number -> ValueLexicalCastException
//    "casting problem from string: <text> to vxbase::Variant";
//  - T_STRING: the text unchanged; T_ALERT: Alert(text).
// Integer conversions do not allocate. The string_view, std::string and const char *
// overloads are a present text; use std::nullopt (or an empty OptionalStringValue) for an
// absent one.
Variant getVariantFromString(Type type, const OptionalStringValue &text);
Variant getVariantFromString(Type type, std::string_view text);
Variant getVariantFromString(Type type, const std::string &text);
Variant getVariantFromString(Type type, const char *text);

// S1: the held value written for the declared type; T_UINTHEX/T_ULONGLONGHEX write integers
// as "0x%08x" (32-bit alternatives) or "0x%016llx" (64-bit alternatives), other types in
// decimal; strings unchanged; alerts by toString(). Type 8 or invalid:
// TypeNotSupportedException "vxbase::Variant to string conversion problem. not supported
// type type: N".
std::string getVariantAsString(Type type, const Variant &value);

// S2: decimal forms, strings unchanged, alerts by toString(); a standard exception raised
// meanwhile becomes BadTypeException "vxbase::Variant to string conversion problem. is not
// a string: <alternative name>(error: <what>)".
std::string getVariantAsString(const Variant &value);

// D1: integer alternatives as signed 64-bit (unsigned 64-bit values above INT64_MAX wrap);
// a string read with "%lld" (TypeNotSupportedException "vxbase::Variant to digit
// conversion problem: <string>" when no number); an Alert raises TypeNotSupportedException
// "vxbase::Variant to digit conversion problem. not supported type type: vxbase::types::Alert".
std::int64_t getVariantAsDigit(const Variant &value);

// D2: D1's number as the alternative of `type` (truncated to the width); types other than
// the six integer types raise TypeNotSupportedException "<type name> is not digit type"
// (an invalid type value raises ArgumentException "Unknown item: N" while naming it).
Variant getVariantAsDigit(Type type, const Variant &value);

} // namespace vxbase
