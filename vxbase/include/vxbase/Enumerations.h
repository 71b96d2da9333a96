/*
 * Declares four enumerations that travel as text, two in vxbase and two in vxbase::helpers, each
 * paired with a constexpr NameItem table. The getters and FromString parsers look values up in
 * that table, and the stream operators write and read the same names. An enumerator with no table
 * row therefore throws when converted.
 */
#pragma once

// Enumerations that travel as text. Each table is searched in the order
// shown; names are case-sensitive. Lookups throw vxbase::ArgumentException
// "Unknown item: N" (value -> name) or "Unknown string: X" (name -> value). Writing to a
// stream writes the name; reading reads one whitespace-delimited word and converts it.

#include "vxbase/types/NotificationMethod.h"

#include "common/helpers/NameTable.h"

#include <iosfwd>
#include <string_view>

namespace vxbase {

// Values are fixed explicitly, so a number cast in from outside 0..8 has no row and its name
// lookup throws.
enum VariableState : int {
    VS_EMPTY = 0,
    VS_CREATED = 1,
    VS_CHANGED = 2,
    VS_SYNCHRONIZED = 3,
    VS_DIRTY = 4,
    VS_UPDATING = 5,
    VS_ACKNOWLEDGED = 6,
    VS_UPDATE_FAILED = 7,
    VS_RESTORED = 8,
};

// One row per enumerator, each named with its own spelling, so what operator<< writes reads back
// through operator>>.
inline constexpr common::helpers::NameItem<VariableState> VARIABLE_STATES[] = {
    {VS_EMPTY, "VS_EMPTY"},
    {VS_CREATED, "VS_CREATED"},
    {VS_CHANGED, "VS_CHANGED"},
    {VS_SYNCHRONIZED, "VS_SYNCHRONIZED"},
    {VS_DIRTY, "VS_DIRTY"},
    {VS_UPDATING, "VS_UPDATING"},
    {VS_ACKNOWLEDGED, "VS_ACKNOWLEDGED"},
    {VS_UPDATE_FAILED, "VS_UPDATE_FAILED"},
    {VS_RESTORED, "VS_RESTORED"},
};

enum VariableValueSource : int {
    VVS_UNKNOWN = 0,
    VVS_LOGIC = 1,
    VVS_REMOTE_SRV = 2,
    VVS_VXPROTOCOL_INTERFACE = 3,
    VVS_LOCAL_STORAGE = 4,
    VVS_CONFIGURATION_FILE = 5,
};

// Rows are out of enumerator order; since each value and name occurs once, the order changes only
// how soon a lookup matches, not its result.
inline constexpr common::helpers::NameItem<VariableValueSource> VARIABLE_VALUE_SOURCES[] = {
    {VVS_CONFIGURATION_FILE, "VVS_CONFIGURATION_FILE"},
    {VVS_VXPROTOCOL_INTERFACE, "VVS_VXPROTOCOL_INTERFACE"},
    {VVS_LOCAL_STORAGE, "VVS_LOCAL_STORAGE"},
    {VVS_LOGIC, "VVS_LOGIC"},
    {VVS_REMOTE_SRV, "VVS_REMOTE_SRV"},
    {VVS_UNKNOWN, "VVS_UNKNOWN"},
};

const char *getVariableStateName(VariableState state);
VariableState getVariableStateFromString(std::string_view name);
const char *getVariableValueSourceName(VariableValueSource source);
VariableValueSource getVariableValueSourceFromString(std::string_view name);

// Reading can throw ArgumentException on an unknown word, not only fail the stream, so callers
// must catch it as well as check the stream.
std::ostream &operator<<(std::ostream &out, VariableState state);
std::istream &operator>>(std::istream &in, VariableState &state);
std::ostream &operator<<(std::ostream &out, VariableValueSource source);
std::istream &operator>>(std::istream &in, VariableValueSource &source);

namespace helpers {

enum TextPresentation : int {
    TP_UNKNOWN = 0,
    TP_TEMPERATURE = 1,
    TP_DECIMAL = 2,
    TP_STRING = 3,
    TP_RAW = 4,
};

// Names here are plain words ("Decimal", not "TP_DECIMAL"), so text using enumerator spellings
// does not read.
inline constexpr common::helpers::NameItem<TextPresentation> TEXT_PRESENTATIONS[] = {
    {TP_DECIMAL, "Decimal"}, {TP_STRING, "String"},   {TP_TEMPERATURE, "Temperature"},
    {TP_RAW, "Raw"},         {TP_UNKNOWN, "Unknown"},
};

// Values 7 to 9 name groups of days and share the table with the single days.
enum Week : int {
    WEEK_SUNDAY = 0,
    WEEK_MONDAY = 1,
    WEEK_TUESDAY = 2,
    WEEK_WEDNESDAY = 3,
    WEEK_THURSDAY = 4,
    WEEK_FRIDAY = 5,
    WEEK_SATURDAY = 6,
    WEEK_WEEKDAYS = 7,
    WEEK_WEEKEND = 8,
    WEEK_WEEK = 9,
    WEEK_UNKNOWN = 10,
};

// Starts at Monday although WEEK_SUNDAY is 0; names are case-sensitive, so "monday" throws.
inline constexpr common::helpers::NameItem<Week> WEEK[] = {
    {WEEK_MONDAY, "Monday"},   {WEEK_TUESDAY, "Tuesday"},   {WEEK_WEDNESDAY, "Wednesday"}, {WEEK_THURSDAY, "Thursday"},
    {WEEK_FRIDAY, "Friday"},   {WEEK_SATURDAY, "Saturday"}, {WEEK_SUNDAY, "Sunday"},       {WEEK_WEEKDAYS, "Weekdays"},
    {WEEK_WEEKEND, "Weekend"}, {WEEK_WEEK, "Week"},         {WEEK_UNKNOWN, "Unknown"},
};

const char *getTextPresentationName(TextPresentation presentation);
TextPresentation getTextPresentationFromString(std::string_view name);
const char *getWeekName(Week day);
Week getWeekFromString(std::string_view name);

std::ostream &operator<<(std::ostream &out, TextPresentation presentation);
std::istream &operator>>(std::istream &in, TextPresentation &presentation);
std::ostream &operator<<(std::ostream &out, Week day);
std::istream &operator>>(std::istream &in, Week &day);

} // namespace helpers

} // namespace vxbase
