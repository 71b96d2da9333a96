/*
 * Converts Type values to and from the names in the TYPES table and streams them by name.
 */
#include "vxbase/Type.h"

#include "vxbase/LexicalCastHelpers.h"

#include <istream>
#include <ostream>

namespace vxbase {

// Only the first whitespace-delimited word counts, so "  T_INT rest" is looked up as "T_INT".
Type getTypeFromString(std::string_view text)
{
    return detail::getTableValue(TYPES, firstWord(text));
}

std::string getTypeAsString(Type type)
{
    return getTypeName(type);
}

const char *getTypeName(Type type)
{
    return detail::getTableName(TYPES, type);
}

std::ostream &operator<<(std::ostream &out, Type type)
{
    return out << getTypeName(type);
}

std::istream &operator>>(std::istream &in, Type &type)
{
    return detail::readTableWord(in, TYPES, type);
}

} // namespace vxbase
