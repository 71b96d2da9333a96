// GCC 12 at -O2 warns that the variant inside an optional<Variant> "may be used
// uninitialized" when tables of such optionals are copied (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "vxbase/VariableInfo.h"
#include "vxbase/Exceptions.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace vezedtest {

using vxbase::OptionalStringValue;
using vxbase::OptionalVariantValue;
using vxbase::Type;
using vxbase::VariableInfo;
using vxbase::Variant;
using vxbase::types::Alert;

// Every copy, move and default operation must be noexcept.
static_assert(std::is_nothrow_copy_constructible_v<VariableInfo>);
static_assert(std::is_nothrow_move_constructible_v<VariableInfo>);
static_assert(std::is_nothrow_copy_assignable_v<VariableInfo>);
static_assert(std::is_nothrow_move_assignable_v<VariableInfo>);
static_assert(std::is_nothrow_default_constructible_v<VariableInfo>);
// The object is one pointer wide; CopiesShareUntilOneIsWritten shows that copies share the fields
// behind that pointer.
static_assert(sizeof(VariableInfo) == sizeof(void *));

// A checked description with every field chosen; tweak one field per case.
struct Args {
    std::string name = "Temp1";
    Type type = vxbase::T_INT;
    bool readable = true;
    bool writable = true;
    bool externalReadable = true;
    bool externalWritable = true;
    // The three values start empty, which the checks accept for every type.
    OptionalVariantValue min;
    OptionalVariantValue max;
    OptionalVariantValue def;
    std::string group = "hall";
    bool flag = false;
    // 0 sets neither of the two low bits, so a default Args describes no parameter.
    vxbase::VariableInfoFlags flags = 0;

    // Passes the fields in constructor order. The constructor runs the checks, so in the table
    // test make() is the call that throws.
    VariableInfo make() const
    {
        return VariableInfo(name, type, readable, writable, externalReadable, externalWritable, min, max, def, group,
                            flag, flags);
    }
};

TEST(VariableInfo, ConstructorStoresEveryFieldInItsPlace)
{
    // Each field gets a value that differs from Args' default where possible, so two swapped
    // arguments would show up.
    Args a;
    a.type = vxbase::T_UINTHEX;
    a.readable = true;
    a.writable = false;
    a.externalReadable = false;
    a.externalWritable = true;
    a.min.emplace(std::uint32_t{1});
    a.max.emplace(std::uint32_t{200});
    a.def.emplace(std::uint32_t{20});
    a.flag = true;
    // 0xF0 sets neither low bit, so isParameter() stays false even though the flags are nonzero.
    a.flags = 0xF0u;
    const VariableInfo info = a.make();
    EXPECT_EQ(info.getName(), "Temp1");
    EXPECT_EQ(info.getType(), vxbase::T_UINTHEX);
    EXPECT_TRUE(info.isReadable());
    EXPECT_FALSE(info.isWritable());
    EXPECT_FALSE(info.isExternalReadable());
    EXPECT_TRUE(info.isExternalWritable());
    EXPECT_EQ(info.getMinValue(), OptionalVariantValue(std::uint32_t{1}));
    EXPECT_EQ(info.getMaxValue(), OptionalVariantValue(std::uint32_t{200}));
    EXPECT_EQ(info.getDefaultValue(), OptionalVariantValue(std::uint32_t{20}));
    EXPECT_EQ(info.getGroup(), "hall");
    EXPECT_TRUE(info.getFlag());
    EXPECT_EQ(info.getFlags(), 0xF0u);
    EXPECT_FALSE(info.isParameter());
}

// tweak changes one or two fields of a fresh Args, and kind picks the exception class and source
// unit to expect.
struct CheckRow {
    const char *label;
    std::function<void(Args &)> tweak;
    // Empty: accepted.
    std::string error;
    // NONE means construction must succeed.
    enum { NONE, BAD_TYPE, ARGUMENT, NOT_FOUND } kind = NONE;
};

TEST(VariableInfo, ConstructionChecksInTheSpecOrder)
{
    // Both hold the number 1, but in alternatives 1 and 0, which is exactly what the step 3 type
    // check compares.
    const Variant u32 = std::uint32_t{1};
    const Variant i32 = std::int32_t{1};
    const std::vector<CheckRow> rows = {
        {"plain T_INT", [](Args &) {}, "", CheckRow::NONE},
        {"all three matching", [&](Args &a) { a.min = a.max = a.def = i32; }, "", CheckRow::NONE},
        {"limits not compared",
         [&](Args &a) {
             // A minimum above the maximum is accepted: the limits are never compared with each
             // other.
             a.min = Variant(std::int32_t{9});
             a.max = Variant(std::int32_t{1});
         },
         "", CheckRow::NONE},
        {"hex shares the alternative",
         [&](Args &a) {
             // T_UINTHEX maps to the uint32 alternative, so a u32 default matches it.
             a.type = vxbase::T_UINTHEX;
             a.def = u32;
         },
         "", CheckRow::NONE},
        {"alert default",
         [](Args &a) {
             a.type = vxbase::T_ALERT;
             a.def = Variant(Alert());
         },
         "", CheckRow::NONE},
        {"T_UNKNOWN without values", [](Args &a) { a.type = vxbase::T_UNKNOWN; }, "", CheckRow::NONE},
        // Step 2.
        {"T_UNKNOWN default first",
         [&](Args &a) {
             // Under T_UNKNOWN, any set value fails. The three rows remove one value at a time to
             // show that default is reported before min, and min before max.
             a.type = vxbase::T_UNKNOWN;
             a.min = a.max = a.def = i32;
         },
         "Initialized default value for type T_UNKNOWN", CheckRow::BAD_TYPE},
        {"T_UNKNOWN min next",
         [&](Args &a) {
             a.type = vxbase::T_UNKNOWN;
             a.min = a.max = i32;
         },
         "Initialized min value for type T_UNKNOWN", CheckRow::BAD_TYPE},
        {"T_UNKNOWN max last",
         [&](Args &a) {
             a.type = vxbase::T_UNKNOWN;
             a.max = i32;
         },
         "Initialized max value for type T_UNKNOWN", CheckRow::BAD_TYPE},
        // Step 3.
        {"T_INT with an unsigned minimum", [&](Args &a) { a.min = u32; },
         "Variable Variant type discrepancy, required type is 0, but min value is initialized to 1",
         CheckRow::BAD_TYPE},
        {"default checked before min",
         [&](Args &a) {
             // Both min and default mismatch, and the message names the default, so it is checked
             // first. Index 4 is std::string.
             a.min = u32;
             a.def = Variant(std::string("x"));
         },
         "Variable Variant type discrepancy, required type is 0, but default value is initialized to 4",
         CheckRow::BAD_TYPE},
        {"max",
         [&](Args &a) {
             // T_ULONGLONGHEX requires index 3 (uint64), while an int64 is index 2.
             a.type = vxbase::T_ULONGLONGHEX;
             a.max = Variant(std::int64_t{1});
         },
         "Variable Variant type discrepancy, required type is 3, but max value is initialized to 2",
         CheckRow::BAD_TYPE},
        {"string type, alert default",
         [](Args &a) {
             a.type = vxbase::T_STRING;
             // T_STRING requires index 4, and an Alert is index 5.
             a.def = Variant(Alert());
         },
         "Variable Variant type discrepancy, required type is 4, but default value is initialized to 5",
         CheckRow::BAD_TYPE},
        {"values before parameter rules",
         [&](Args &a) {
             // Flags 1 with externalReadable left true would break a parameter rule, but the type
             // error on max is raised first, so step 3 runs before step 4.
             a.flags = 1;
             a.max = u32;
         },
         "Variable Variant type discrepancy, required type is 0, but max value is initialized to 1",
         CheckRow::BAD_TYPE},
        // Step 4.
        {"flags 2 accepted",
         [](Args &a) {
             // Flags 2 and 3 make the variable a parameter. It is accepted with externalReadable
             // false and externalWritable true.
             a.flags = 2;
             a.externalReadable = false;
         },
         "", CheckRow::NONE},
        {"flags 3 accepted",
         [](Args &a) {
             a.flags = 3;
             a.externalReadable = false;
         },
         "", CheckRow::NONE},
        {"flags 1, not external writable",
         [](Args &a) {
             a.flags = 1;
             a.externalReadable = false;
             a.externalWritable = false;
         },
         "parameter variable must be external writable", CheckRow::ARGUMENT},
        {"external readable checked first",
         [](Args &a) {
             // Both parameter rules are broken, and the message shows that the external-readable
             // rule is checked first.
             a.flags = 2;
             a.externalWritable = false;
         },
         "parameter variable can not be external readable", CheckRow::ARGUMENT},
        {"other bits are no parameter",
         [](Args &a) {
             // Every bit is set except the two low ones, so this is no parameter and the external
             // flags are not checked.
             a.flags = 0xFFFFFFFCu;
             a.externalWritable = false;
         },
         "", CheckRow::NONE},
        // An invalid type value fails where F does.
        {"invalid type", [](Args &a) { a.type = static_cast<Type>(9); },
         "string to vxbase::Variant conversion problem. unknown type: 9", CheckRow::NOT_FOUND},
    };
    // Each row starts from a fresh Args, so tweaks never leak from one row into the next.
    for (const CheckRow &row : rows) {
        SCOPED_TRACE(row.label);
        Args args;
        row.tweak(args);
        switch (row.kind) {
        case CheckRow::NONE:
            EXPECT_NO_THROW(args.make());
            break;
        case CheckRow::BAD_TYPE:
            EXPECT_TRUE(throwsExactly<vxbase::BadTypeException>([&] { args.make(); }, VARIABLEINFO_UNIT, row.error));
            break;
        case CheckRow::ARGUMENT:
            EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>([&] { args.make(); }, VARIABLEINFO_UNIT, row.error));
            break;
        case CheckRow::NOT_FOUND:
            // The invalid type passes the earlier steps and fails inside the Variant unit, with
            // the same error text that getVariantFromString gives.
            EXPECT_TRUE(throwsExactly<vxbase::TypeNotFoundException>([&] { args.make(); }, VARIANT_UNIT, row.error));
            break;
        }
    }
}

TEST(VariableInfo, DefaultHoldsTheDescribeParsersStartValues)
{
    // These are the values that a description is filled from before any setter runs.
    const VariableInfo info;
    EXPECT_EQ(info.getName(), "");
    EXPECT_EQ(info.getType(), vxbase::T_UNKNOWN);
    EXPECT_TRUE(info.isReadable());
    EXPECT_TRUE(info.isWritable());
    EXPECT_TRUE(info.isExternalReadable());
    EXPECT_TRUE(info.isExternalWritable());
    EXPECT_FALSE(info.getDefaultValue());
    EXPECT_FALSE(info.getMinValue());
    EXPECT_FALSE(info.getMaxValue());
    EXPECT_EQ(info.getGroup(), "");
    EXPECT_FALSE(info.getFlag());
    EXPECT_EQ(info.getFlags(), 0u);
    // The defaults pass the checks: T_UNKNOWN with no values set and flags 0.
    EXPECT_NO_THROW(info.checkConsistency());
}

TEST(VariableInfo, SettersFillFieldByFieldWithoutChecks)
{
    // Setters store values as they are, so an inconsistent state can be built and only
    // checkConsistency reports it.
    VariableInfo info;
    info.setName("T1");
    info.setType(vxbase::T_INT);
    info.setReadable(false);
    info.setWritable(false);
    info.setExternalReadable(true);
    info.setExternalWritable(false);
    info.setMinValue(Variant(std::uint32_t{5})); // would fail V.3
    info.setMaxValue(Variant(std::int32_t{6}));
    info.setDefaultValue(Variant(std::int32_t{7}));
    info.setGroup("g");
    info.setFlag(true);
    info.setFlags(1); // would fail V.4
    EXPECT_EQ(info.getName(), "T1");
    EXPECT_EQ(info.getType(), vxbase::T_INT);
    EXPECT_FALSE(info.isReadable());
    EXPECT_FALSE(info.isWritable());
    EXPECT_TRUE(info.isExternalReadable());
    EXPECT_FALSE(info.isExternalWritable());
    EXPECT_EQ(info.getMinValue(), OptionalVariantValue(std::uint32_t{5}));
    EXPECT_EQ(info.getMaxValue(), OptionalVariantValue(std::int32_t{6}));
    EXPECT_EQ(info.getDefaultValue(), OptionalVariantValue(std::int32_t{7}));
    EXPECT_EQ(info.getGroup(), "g");
    EXPECT_TRUE(info.getFlag());
    EXPECT_EQ(info.getFlags(), 1u);
    EXPECT_TRUE(info.isParameter());
    // checkConsistency applies the constructor's checks in the same order, so the unsigned minimum
    // under T_INT fails first.
    EXPECT_TRUE(throwsExactly<vxbase::BadTypeException>(
        [&] { info.checkConsistency(); }, VARIABLEINFO_UNIT,
        "Variable Variant type discrepancy, required type is 0, but min value is initialized to 1"));
    // Clearing min removes the type error and exposes the parameter rule, where the
    // external-readable rule is reported first.
    info.setMinValue(std::nullopt);
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>([&] { info.checkConsistency(); }, VARIABLEINFO_UNIT,
                                                         "parameter variable can not be external readable"));
}

TEST(VariableInfo, CopiesShareUntilOneIsWritten)
{
    Args a;
    a.def.emplace(std::int32_t{20});
    const VariableInfo original = a.make();
    VariableInfo copy = original;
    EXPECT_EQ(copy, original);
    // getName returns a reference, so the same address shows that the copy reads the original's
    // block.
    EXPECT_EQ(&copy.getName(), &original.getName()); // shared block

    // Writing through the copy separates it: the original keeps its name and default, and the copy
    // keeps the fields it did not write, such as group.
    copy.setName("Other");
    copy.setDefaultValue(Variant(std::int32_t{21}));
    EXPECT_EQ(original.getName(), "Temp1");
    EXPECT_EQ(original.getDefaultValue(), OptionalVariantValue(std::int32_t{20}));
    EXPECT_EQ(copy.getName(), "Other");
    EXPECT_EQ(copy.getGroup(), "hall");
    EXPECT_FALSE(copy == original);

    // Assignment, self-assignment and moves.
    VariableInfo assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
    // Self-assignment must leave the fields intact.
    assigned = *&assigned;
    EXPECT_EQ(assigned.getName(), "Temp1");
    VariableInfo moved = std::move(assigned);
    EXPECT_EQ(moved, original);
    // After a move, the moved-from object must equal a default-constructed one.
    EXPECT_EQ(assigned, VariableInfo()); // NOLINT(bugprone-use-after-move): moved-from reads the defaults
    assigned = std::move(moved);
    EXPECT_EQ(assigned, original);
    // assigned got its block from original through a chain of copies and moves, and writing to it
    // must still leave original unchanged.
    assigned.setGroup("new");
    EXPECT_EQ(original.getGroup(), "hall");

    // Equal fields in different blocks compare equal.
    EXPECT_EQ(a.make(), original);
    // Only the fields that differ from the defaults are set; everything else in Args already
    // matches a default VariableInfo.
    VariableInfo built;
    built.setName("Temp1");
    built.setType(vxbase::T_INT);
    built.setDefaultValue(Variant(std::int32_t{20}));
    built.setGroup("hall");
    EXPECT_EQ(built, original);
}

TEST(VariableInfo, CopiesAreSafeAcrossThreads)
{
    Args a;
    a.def.emplace(std::int32_t{20});
    const VariableInfo shared = a.make();
    std::vector<std::thread> threads;
    // Four threads copy the same object 2000 times each, and every second copy is written, which
    // separates it from the shared block.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 2000; ++i) {
                VariableInfo mine = shared;
                if (i % 2 == 0) {
                    mine.setFlags(static_cast<vxbase::VariableInfoFlags>(t));
                }
                if (mine.getName() != "Temp1") {
                    // Abort ends the run from inside the worker thread as soon as a copy reads a
                    // wrong name.
                    std::abort();
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    // Writes made to the copies must never reach the shared original.
    EXPECT_EQ(shared.getFlags(), 0u);
}

TEST(MakeVariableInfo, ConvertsTheTypeNameAndTheValueTexts)
{
    // The type name is read after trimming white space, "0x10" converts to 16, and no default is
    // given.
    const VariableInfo info =
        vxbase::makeVariableInfo("V", " T_UINTHEX ", true, false, false, true, OptionalStringValue("0x10"),
                                 OptionalStringValue("255"), std::nullopt, "grp", false, 2);
    EXPECT_EQ(info.getType(), vxbase::T_UINTHEX);
    EXPECT_EQ(info.getMinValue(), OptionalVariantValue(std::uint32_t{16}));
    EXPECT_EQ(info.getMaxValue(), OptionalVariantValue(std::uint32_t{255}));
    EXPECT_FALSE(info.getDefaultValue());
    // Flags 2 makes a parameter, and externalReadable false with externalWritable true passes the
    // rules.
    EXPECT_TRUE(info.isParameter());

    const VariableInfo alert = vxbase::makeVariableInfo(
        "A", "T_ALERT", true, true, true, true, std::nullopt, std::nullopt,
        OptionalStringValue(R"({"nm":"NM_SMS","rcp":"op","txt":"x","uuid":"1","prio":2})"), "", false, 0);
    // Here the priority is a JSON number, not a string.
    EXPECT_EQ(alert.getDefaultValue(), OptionalVariantValue(Alert(vxbase::types::NM_SMS, "op", "x", "1", 2)));
}

TEST(MakeVariableInfo, FailuresOfEachStep)
{
    // Each call fails at a different stage: the type name, a value text, the conversion, and
    // finally the constructor's checks.
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>(
        [] {
            vxbase::makeVariableInfo("V", "t_int", true, true, true, true, std::nullopt, std::nullopt, std::nullopt, "",
                                     false, 0);
        },
        LEXICAL_UNIT, "Unknown string: t_int"));
    // min "1" converts, so the failure comes from max "abc".
    EXPECT_TRUE(throwsExactly<vxbase::ValueLexicalCastException>(
        [] {
            vxbase::makeVariableInfo("V", "T_INT", true, true, true, true, OptionalStringValue("1"),
                                     OptionalStringValue("abc"), std::nullopt, "", false, 0);
        },
        LEXICAL_UNIT, "casting problem from string: abc to vxbase::Variant"));
    // T_UNKNOWN with a value text fails in the conversion, before the constructor's check.
    EXPECT_TRUE(throwsExactly<vxbase::TypeNotFoundException>(
        [] {
            // T_UNKNOWN is type 8, and the error comes from the Variant unit.
            vxbase::makeVariableInfo("V", "T_UNKNOWN", true, true, true, true, std::nullopt, std::nullopt,
                                     OptionalStringValue("1"), "", false, 0);
        },
        VARIANT_UNIT, "string to vxbase::Variant conversion problem. unknown type: 8"));
    // Flags 1 with externalWritable false breaks the parameter rule, and externalReadable is
    // already false, so this message is the one raised.
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>(
        [] {
            vxbase::makeVariableInfo("V", "T_INT", true, true, false, false, std::nullopt, std::nullopt, std::nullopt,
                                     "", false, 1);
        },
        VARIABLEINFO_UNIT, "parameter variable must be external writable"));
}

} // namespace vezedtest
