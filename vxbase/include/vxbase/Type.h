#pragma once

// The closed set of variable types a server can describe.

#include "common/helpers/NameTable.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace vxbase {

// Unscoped with a fixed underlying type: both `vxbase::T_INT` and `vxbase::Type::T_INT`
// work. Values outside 0..8 can be made with a cast; every function here treats them as
// invalid.
enum Type : int {
    T_INT = 0,          // signed 32-bit, decimal
    T_UINT = 1,         // unsigned 32-bit, decimal
    T_UINTHEX = 2,      // unsigned 32-bit, written "0x%08x"
    T_LONGLONG = 3,     // signed 64-bit, decimal
    T_ULONGLONG = 4,    // unsigned 64-bit, decimal
    T_ULONGLONGHEX = 5, // unsigned 64-bit, written "0x%016llx"
    T_STRING = 6,       // byte string, unchanged
    T_ALERT = 7,        // types::Alert, its JSON text form
    T_UNKNOWN = 8,      // no value
};

inline constexpr common::helpers::NameItem<Type> TYPES[] = {
    {T_INT, "T_INT"},           {T_UINT, "T_UINT"},           {T_UINTHEX, "T_UINTHEX"},
    {T_LONGLONG, "T_LONGLONG"}, {T_ULONGLONG, "T_ULONGLONG"}, {T_ULONGLONGHEX, "T_ULONGLONGHEX"},
    {T_STRING, "T_STRING"},     {T_ALERT, "T_ALERT"},         {T_UNKNOWN, "T_UNKNOWN"},
};

// Reads the first whitespace-delimited word of `text` and looks it up by exact name;
// throws ArgumentException "Unknown string: <word>" (also for a text without a word).
Type getTypeFromString(std::string_view text);

// The name; throws ArgumentException "Unknown item: <number>" for an invalid value.
std::string getTypeAsString(Type type);
const char *getTypeName(Type type); // as getTypeAsString, without allocating

std::ostream &operator<<(std::ostream &out, Type type);
std::istream &operator>>(std::istream &in, Type &type);

} // namespace vxbase
