// GCC 12 at -O2 reports a bogus overlap for "literal" + std::string (its -Wrestrict false
// positive inside char_traits).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "vxbase/Type.h"
#include "vxbase/Exceptions.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vezedtest {

using vxbase::Type;

// One row for each enumerator: the constant, the integer it must convert to, and the spelling that
// every name function must produce and accept.
struct TypeRow {
    Type type;
    int number;
    const char *name;
};

// The rows are in enumerator order, so index i here must line up with index i of vxbase::TYPES.
const std::vector<TypeRow> TYPE_ROWS = {
    {vxbase::T_INT, 0, "T_INT"},
    {vxbase::T_UINT, 1, "T_UINT"},
    {vxbase::T_UINTHEX, 2, "T_UINTHEX"},
    {vxbase::T_LONGLONG, 3, "T_LONGLONG"},
    {vxbase::T_ULONGLONG, 4, "T_ULONGLONG"},
    {vxbase::T_ULONGLONGHEX, 5, "T_ULONGLONGHEX"},
    {vxbase::T_STRING, 6, "T_STRING"},
    {vxbase::T_ALERT, 7, "T_ALERT"},
    {vxbase::T_UNKNOWN, 8, "T_UNKNOWN"},
};

TEST(Type, TableHoldsTheNineTypesInOrder)
{
    // ASSERT, not EXPECT: if the sizes differ, the loop below would index TYPES out of range.
    ASSERT_EQ(std::size(vxbase::TYPES), TYPE_ROWS.size());
    for (std::size_t i = 0; i < TYPE_ROWS.size(); ++i) {
        SCOPED_TRACE(TYPE_ROWS[i].name);
        // Both the table entry and the enumerator itself must equal the row's number.
        EXPECT_EQ(static_cast<int>(vxbase::TYPES[i].value), TYPE_ROWS[i].number);
        EXPECT_EQ(static_cast<int>(TYPE_ROWS[i].type), TYPE_ROWS[i].number);
        EXPECT_STREQ(vxbase::TYPES[i].name, TYPE_ROWS[i].name);
    }
    // Both spellings name the same constant.
    EXPECT_EQ(Type::T_ULONGLONGHEX, vxbase::T_ULONGLONGHEX);
}

// All the name routes must agree: getTypeAsString, getTypeName and operator<< produce the row's
// spelling, and getTypeFromString and operator>> read it back.
TEST(Type, NamesAndStreamsAgreeBothWays)
{
    for (const TypeRow &row : TYPE_ROWS) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vxbase::getTypeAsString(row.type), row.name);
        EXPECT_STREQ(vxbase::getTypeName(row.type), row.name);
        EXPECT_EQ(vxbase::getTypeFromString(row.name), row.type);
        std::ostringstream out;
        out << row.type;
        EXPECT_EQ(out.str(), row.name);
        // The leading tab and space show that extraction skips white space. The second word shows
        // that extraction takes one word and leaves " T_INT" for the next read.
        std::string input = "\t ";
        input.append(row.name).append(" T_INT");
        std::istringstream in(input);
        Type read = vxbase::T_UNKNOWN;
        Type second = vxbase::T_UNKNOWN;
        in >> read >> second;
        EXPECT_EQ(read, row.type);
        EXPECT_EQ(second, vxbase::T_INT);
    }
}

struct WordRow {
    const char *text;
    Type expected;
};

TEST(Type, FromStringReadsTheFirstWord)
{
    // Only the first white-space-delimited word decides the type, and surrounding white space or
    // further words are ignored.
    const std::vector<WordRow> rows = {
        {" T_STRING ", vxbase::T_STRING},
        {"T_ALERT", vxbase::T_ALERT},
        {"\t\n\v\f\rT_UINTHEX\r\n", vxbase::T_UINTHEX},
        {"T_INT trailing words", vxbase::T_INT},
        {"T_LONGLONG\tT_STRING", vxbase::T_LONGLONG},
    };
    for (const WordRow &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(vxbase::getTypeFromString(row.text), row.expected);
        // The const char* and std::string overloads must give the same result.
        EXPECT_EQ(vxbase::getTypeFromString(std::string(row.text)), row.expected);
    }
}

// word is the input without its leading and trailing white space, as it appears after "Unknown
// string: ".
struct BadName {
    std::string text;
    std::string word; // as named in the error
};

TEST(Type, UnknownNamesAreRefusedByExactComparison)
{
    // Case, a suffix, a prefix and a trailing comma are all refused. "   " reports an empty word.
    // In the row with an embedded NUL, hasVxbaseForm compares only up to the NUL.
    const std::vector<BadName> rows = {
        {"t_string", "t_string"},
        {"T_FLOAT", "T_FLOAT"},
        {"T_INTX", "T_INTX"},
        {"T_IN", "T_IN"},
        {" T_UINT,", "T_UINT,"},
        {"", ""},
        {"   ", ""},
        {"T_INT\xC2\xA0", "T_INT\xC2\xA0"},
        {std::string("T_INT\0x", 7), std::string("T_INT\0x", 7)},
    };
    for (const BadName &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>([&] { vxbase::getTypeFromString(row.text); }, LEXICAL_UNIT,
                                                             "Unknown string: " + row.word));
    }
}

TEST(Type, InvalidValuesHaveNoName)
{
    // 9 is one past T_UNKNOWN. 1000 and -1 are far away and negative, and none of these values has
    // a name.
    for (const int number : {9, 10, -1, 1000}) {
        SCOPED_TRACE(number);
        const auto type = static_cast<Type>(number);
        const std::string text = "Unknown item: " + std::to_string(number);
        EXPECT_TRUE(
            throwsExactly<vxbase::ArgumentException>([&] { vxbase::getTypeAsString(type); }, LEXICAL_UNIT, text));
        EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>(
            [&] {
                std::ostringstream out;
                out << type;
            },
            LEXICAL_UNIT, text));
    }
}

TEST(Type, StreamReadingOfAnUnknownWordThrowsAndAnEmptyStreamFails)
{
    std::istringstream bad("T_DOUBLE");
    // type starts as T_INT, so the test can see that a failed read leaves it unchanged.
    Type type = vxbase::T_INT;
    EXPECT_TRUE(
        throwsExactly<vxbase::ArgumentException>([&] { bad >> type; }, LEXICAL_UNIT, "Unknown string: T_DOUBLE"));
    EXPECT_EQ(type, vxbase::T_INT);

    // A blank stream holds no word: extraction sets failbit instead of throwing, and type keeps
    // T_INT.
    std::istringstream empty("   ");
    empty >> type;
    EXPECT_TRUE(empty.fail());
    EXPECT_EQ(type, vxbase::T_INT);
}

TEST(Type, ExceptionsBelongToTheValueFamilyOnly)
{
    try {
        vxbase::getTypeFromString("nope");
        // The order of the catch clauses matters: if the exception derived from common::Exception,
        // the first handler would take it and fail.
        FAIL() << "no exception";
    } catch (const common::Exception &) {
        FAIL() << "vxbase exceptions are not common::Exception";
    } catch (const vxbase::Exception &e) {
        // The cast yields null only if the exception does not derive from std::runtime_error.
        EXPECT_NE(dynamic_cast<const std::runtime_error *>(&e), nullptr);
    }
}

} // namespace vezedtest
