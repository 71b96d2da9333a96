/*
 * Checks the name tables for five enumerations: their exact rows and order, and that every row
 * converts both ways through the functions and the stream operators. It also checks the exceptions
 * and messages for values and words that are not in a table, and that a name found in two tables
 * is looked up only within the table asked.
 */
#include "vxbase/Enumerations.h"
#include "vxbase/Exceptions.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vezedtest {

using Rows = std::vector<std::pair<int, std::string>>;

// Turns a table into (int, name) pairs so one comparison checks both the values and the order of
// the rows; N is taken from the array reference.
template <typename Enum, std::size_t N>
Rows tableRows(const common::helpers::NameItem<Enum> (&table)[N])
{
    Rows rows;
    for (const auto &item : table) {
        rows.emplace_back(static_cast<int>(item.value), item.name);
    }
    return rows;
}

TEST(Enumerations, TablesHoldTheRowsInSpecOrder)
{
    // Rows are compared in table order, not value order. VARIABLE_VALUE_SOURCES starts at 5, and
    // in WEEK Sunday (0) comes after Saturday (6).
    EXPECT_EQ(tableRows(vxbase::VARIABLE_STATES), (Rows{{0, "VS_EMPTY"},
                                                        {1, "VS_CREATED"},
                                                        {2, "VS_CHANGED"},
                                                        {3, "VS_SYNCHRONIZED"},
                                                        {4, "VS_DIRTY"},
                                                        {5, "VS_UPDATING"},
                                                        {6, "VS_ACKNOWLEDGED"},
                                                        {7, "VS_UPDATE_FAILED"},
                                                        {8, "VS_RESTORED"}}));
    EXPECT_EQ(tableRows(vxbase::VARIABLE_VALUE_SOURCES), (Rows{{5, "VVS_CONFIGURATION_FILE"},
                                                               {3, "VVS_VXPROTOCOL_INTERFACE"},
                                                               {4, "VVS_LOCAL_STORAGE"},
                                                               {1, "VVS_LOGIC"},
                                                               {2, "VVS_REMOTE_SRV"},
                                                               {0, "VVS_UNKNOWN"}}));
    EXPECT_EQ(tableRows(vxbase::helpers::TEXT_PRESENTATIONS),
              (Rows{{2, "Decimal"}, {3, "String"}, {1, "Temperature"}, {4, "Raw"}, {0, "Unknown"}}));
    EXPECT_EQ(tableRows(vxbase::helpers::WEEK), (Rows{{1, "Monday"},
                                                      {2, "Tuesday"},
                                                      {3, "Wednesday"},
                                                      {4, "Thursday"},
                                                      {5, "Friday"},
                                                      {6, "Saturday"},
                                                      {0, "Sunday"},
                                                      {7, "Weekdays"},
                                                      {8, "Weekend"},
                                                      {9, "Week"},
                                                      {10, "Unknown"}}));
    EXPECT_EQ(tableRows(vxbase::types::NOTIFICATION_METHODS),
              (Rows{{0, "NM_EMAIL"}, {1, "NM_SMS"}, {2, "NM_UNKNOWN"}}));
}

// Every row of every table: written by value gives the name, read by name gives the value,
// both through the functions and through the stream operators.
template <typename Enum, std::size_t N, typename NameFn, typename ValueFn>
void checkRoundTrips(const common::helpers::NameItem<Enum> (&table)[N], NameFn nameOf, ValueFn valueOf)
{
    for (const auto &item : table) {
        SCOPED_TRACE(item.name);
        EXPECT_STREQ(nameOf(item.value), item.name);
        EXPECT_EQ(valueOf(item.name), item.value);
        std::ostringstream out;
        out << item.value;
        EXPECT_EQ(out.str(), item.name);
        // The leading blank and newline must be skipped, and only the name may be taken, so "tail"
        // is what is read next.
        std::istringstream in(std::string(" \n") + item.name + " tail");
        // No table has a row with -1, so a read that left the variable unchanged cannot pass the
        // check below.
        Enum read = static_cast<Enum>(-1);
        in >> read;
        EXPECT_EQ(read, item.value);
        std::string rest;
        in >> rest;
        EXPECT_EQ(rest, "tail");
    }
}

TEST(Enumerations, EveryRowConvertsBothWays)
{
    checkRoundTrips(vxbase::VARIABLE_STATES, vxbase::getVariableStateName, vxbase::getVariableStateFromString);
    checkRoundTrips(vxbase::VARIABLE_VALUE_SOURCES, vxbase::getVariableValueSourceName,
                    vxbase::getVariableValueSourceFromString);
    checkRoundTrips(vxbase::helpers::TEXT_PRESENTATIONS, vxbase::helpers::getTextPresentationName,
                    vxbase::helpers::getTextPresentationFromString);
    checkRoundTrips(vxbase::helpers::WEEK, vxbase::helpers::getWeekName, vxbase::helpers::getWeekFromString);
    checkRoundTrips(vxbase::types::NOTIFICATION_METHODS, vxbase::types::getNotificationMethodName,
                    vxbase::types::getNotificationMethodFromString);
}

TEST(Enumerations, SpecExamples)
{
    std::ostringstream out;
    // Sunday is written by name even though its value 0 puts it after Saturday in the table.
    out << vxbase::helpers::WEEK_SUNDAY;
    EXPECT_EQ(out.str(), "Sunday");
    EXPECT_EQ(static_cast<int>(vxbase::helpers::WEEK_SUNDAY), 0);

    // Reading "Weekend" gives 8, its value in the WEEK table.
    std::istringstream in("Weekend");
    vxbase::helpers::Week day = vxbase::helpers::WEEK_UNKNOWN;
    in >> day;
    EXPECT_EQ(static_cast<int>(day), 8);

    // The stream operator throws for a value with no row, just like the name function, and puts
    // the integer in the message.
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>(
        [] {
            std::ostringstream o;
            o << static_cast<vxbase::helpers::TextPresentation>(7);
        },
        LEXICAL_UNIT, "Unknown item: 7"));
}

// One lookup that must fail: a label for the trace, the call to make, and the exact expected
// message.
struct Miss {
    const char *label;
    std::function<void()> call;
    std::string text;
};

TEST(Enumerations, MissesNameTheValueOrTheWord)
{
    using namespace vxbase;
    // A value that is not found is printed as an integer, -1 included. A word that is not found is
    // printed as given. Matching is case-sensitive and does not trim, so " VS_EMPTY" keeps its
    // blank after the colon's own space, and an empty word leaves nothing after "Unknown string:
    // ". The last row shows that stream input throws the same way.
    const std::vector<Miss> rows = {
        {"state 9", [] { getVariableStateName(static_cast<VariableState>(9)); }, "Unknown item: 9"},
        {"state -1", [] { getVariableStateName(static_cast<VariableState>(-1)); }, "Unknown item: -1"},
        {"source 6", [] { getVariableValueSourceName(static_cast<VariableValueSource>(6)); }, "Unknown item: 6"},
        {"week 11", [] { helpers::getWeekName(static_cast<helpers::Week>(11)); }, "Unknown item: 11"},
        {"method 3", [] { types::getNotificationMethodName(static_cast<types::NotificationMethod>(3)); },
         "Unknown item: 3"},
        {"vs_empty", [] { getVariableStateFromString("vs_empty"); }, "Unknown string: vs_empty"},
        {"blank-padded", [] { getVariableStateFromString(" VS_EMPTY"); }, "Unknown string:  VS_EMPTY"},
        {"sunday", [] { helpers::getWeekFromString("sunday"); }, "Unknown string: sunday"},
        {"decimal", [] { helpers::getTextPresentationFromString("decimal"); }, "Unknown string: decimal"},
        {"NM_FAX", [] { types::getNotificationMethodFromString("NM_FAX"); }, "Unknown string: NM_FAX"},
        {"empty", [] { getVariableValueSourceFromString(""); }, "Unknown string: "},
        {"stream word",
         [] {
             std::istringstream in("Caturday");
             helpers::Week day{};
             in >> day;
         },
         "Unknown string: Caturday"},
    };
    for (const Miss &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(throwsExactly<ArgumentException>(row.call, LEXICAL_UNIT, row.text));
    }
}

TEST(Enumerations, NamesSharedBetweenTablesResolveWithinEachTable)
{
    // "Unknown" is a name in two tables with different values.
    EXPECT_EQ(vxbase::helpers::getWeekFromString("Unknown"), vxbase::helpers::WEEK_UNKNOWN);
    // The same word gives 10 in WEEK and 0 in TEXT_PRESENTATIONS, so each lookup searches only its
    // own table.
    EXPECT_EQ(static_cast<int>(vxbase::helpers::getWeekFromString("Unknown")), 10);
    EXPECT_EQ(static_cast<int>(vxbase::helpers::getTextPresentationFromString("Unknown")), 0);
}

} // namespace vezedtest
