/*
 * Gives VariableState, VariableValueSource, TextPresentation, Week and NotificationMethod name
 * lookups in both directions plus stream operators. Each function is a thin call into the shared
 * detail table helpers with that enum's own name table. A value's name lookup, its from-string
 * lookup, its operator<< and its operator>> all go through the same table, so text written by one
 * is the text the others read back.
 */
#include "vxbase/Enumerations.h"

#include "vxbase/LexicalCastHelpers.h"

#include <istream>
#include <ostream>

namespace vxbase {

const char *getVariableStateName(VariableState state)
{
    return detail::getTableName(VARIABLE_STATES, state);
}

VariableState getVariableStateFromString(std::string_view name)
{
    return detail::getTableValue(VARIABLE_STATES, name);
}

const char *getVariableValueSourceName(VariableValueSource source)
{
    return detail::getTableName(VARIABLE_VALUE_SOURCES, source);
}

VariableValueSource getVariableValueSourceFromString(std::string_view name)
{
    return detail::getTableValue(VARIABLE_VALUE_SOURCES, name);
}

// Writes the name rather than the number, so a lookup error from getVariableStateName passes out
// of the insertion.
std::ostream &operator<<(std::ostream &out, VariableState state)
{
    return out << getVariableStateName(state);
}

// Reads one word and maps it through the same VARIABLE_STATES table the writer uses.
std::istream &operator>>(std::istream &in, VariableState &state)
{
    return detail::readTableWord(in, VARIABLE_STATES, state);
}

std::ostream &operator<<(std::ostream &out, VariableValueSource source)
{
    return out << getVariableValueSourceName(source);
}

std::istream &operator>>(std::istream &in, VariableValueSource &source)
{
    return detail::readTableWord(in, VARIABLE_VALUE_SOURCES, source);
}

namespace helpers {

// TextPresentation and Week belong to vxbase::helpers, so their operators are defined there as
// well, where argument-dependent lookup finds them.
const char *getTextPresentationName(TextPresentation presentation)
{
    return detail::getTableName(TEXT_PRESENTATIONS, presentation);
}

TextPresentation getTextPresentationFromString(std::string_view name)
{
    return detail::getTableValue(TEXT_PRESENTATIONS, name);
}

const char *getWeekName(Week day)
{
    return detail::getTableName(WEEK, day);
}

Week getWeekFromString(std::string_view name)
{
    return detail::getTableValue(WEEK, name);
}

std::ostream &operator<<(std::ostream &out, TextPresentation presentation)
{
    return out << getTextPresentationName(presentation);
}

std::istream &operator>>(std::istream &in, TextPresentation &presentation)
{
    return detail::readTableWord(in, TEXT_PRESENTATIONS, presentation);
}

std::ostream &operator<<(std::ostream &out, Week day)
{
    return out << getWeekName(day);
}

std::istream &operator>>(std::istream &in, Week &day)
{
    return detail::readTableWord(in, WEEK, day);
}

} // namespace helpers

namespace types {

// As NotificationMethod.h states, a value outside the table raises ArgumentException "Unknown
// item: N" and an unknown name raises "Unknown string: X". NM_UNKNOWN has its own entry, so it
// converts like the other methods.
const char *getNotificationMethodName(NotificationMethod method)
{
    return detail::getTableName(NOTIFICATION_METHODS, method);
}

NotificationMethod getNotificationMethodFromString(std::string_view name)
{
    return detail::getTableValue(NOTIFICATION_METHODS, name);
}

std::ostream &operator<<(std::ostream &out, NotificationMethod method)
{
    return out << getNotificationMethodName(method);
}

std::istream &operator>>(std::istream &in, NotificationMethod &method)
{
    return detail::readTableWord(in, NOTIFICATION_METHODS, method);
}

} // namespace types

} // namespace vxbase
