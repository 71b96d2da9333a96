/*
 * Tests the vxbase value conversions: text to Variant for each declared Type (section F), Variant
 * to text with and without a type (S1, S2), Variant to an integer with and without a type (D1,
 * D2), and the mapping from Type to variant alternative. The integer reader is held against three
 * references: fixed rows, glibc's sscanf on texts whose value fits, and a strtoll/strtoull model
 * with saturation, run on random texts. The global operator new is replaced with a counting one,
 * so one test can show that integer reading allocates nothing; the counter is shared by every test
 * but is only read as a difference around the calls. Failures are checked with throwsExactly for
 * the exact class, the raising source unit and the message.
 */
#include "vxbase/Variant.h"
#include "vxbase/Exceptions.h"
#include "vxbase/LexicalCastHelpers.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Counts heap allocations made by this program, so that the integer conversions can be
// shown to need none. Replacing the global allocation functions is allowed in a program;
// GCC cannot see that the replaced new and delete pair malloc with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Relaxed ordering is enough: the counter is only read as a total, and no other data depends on
// it.
std::atomic<long> g_allocations{0};
}

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request of zero bytes is rounded up to one, because malloc(0) may return null, which would
    // then be reported as bad_alloc.
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    // Forwarding means array allocations are counted as well.
    return operator new(size);
}

// Every replaced new gets its memory from malloc, so every delete form, sized or not, hands it to
// free and ignores the size.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace vxbase::types {
// Readable failures for gtest.
void PrintTo(const Alert &alert, std::ostream *out)
{
    *out << "Alert(" << static_cast<int>(alert.getMethod()) << ",\"" << alert.getRecipient() << "\",\""
         << alert.getText() << "\",\"" << alert.getUuid() << "\"," << alert.getPriority() << ")";
}
} // namespace vxbase::types

namespace vezedtest {

using vxbase::Type;
using vxbase::Variant;
using vxbase::types::Alert;

constexpr std::int32_t I32MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t I32MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t U32MAX = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t I64MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t I64MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t U64MAX = std::numeric_limits<std::uint64_t>::max();

// Prints the alternative's index ahead of the value, so a failure shows which alternative was held
// when two values print alike, for example int32 5 and uint32 5. Alerts are printed through their
// own toString.
std::string describe(const Variant &value)
{
    std::ostringstream out;
    out << "index " << value.index() << " ";
    if (value.index() == vxbase::VARIANT_INDEX_ALERT) {
        out << std::get<Alert>(value).toString();
    } else {
        out << vxbase::getVariantAsString(value);
    }
    return out.str();
}

// ---------------------------------------------------------------------------------------
// F: text -> Variant

struct FromRow {
    Type type;
    std::string text;
    Variant expected;
};

TEST(VariantFromString, IntegerTextsFollowTheCConversionRules)
{
    // Worked cases: under T_INT, "0xFFFFFFFF" is read as the unsigned 4294967295 and stored as the
    // int32 -1. Under T_UINT, "-1" wraps to U32MAX. Under T_INT, "2147483648" saturates to I32MAX.
    // Under T_INT, "0x100000000" first saturates the unsigned read to U32MAX, and that value then
    // becomes -1.
    const std::vector<FromRow> rows = {
        // The documented examples.
        {vxbase::T_UINTHEX, "0x1F", std::uint32_t{31}},
        {vxbase::T_UINT, "0X1f", std::uint32_t{31}},
        {vxbase::T_INT, "-5", std::int32_t{-5}},
        {vxbase::T_INT, "12abc", std::int32_t{12}},
        // White space, sign, stop at the first misfit.
        {vxbase::T_INT, "  +7", std::int32_t{7}},
        {vxbase::T_INT, "\t\n\v\f\r-8x", std::int32_t{-8}},
        {vxbase::T_INT, "007", std::int32_t{7}},
        {vxbase::T_INT, "1 2", std::int32_t{1}},
        {vxbase::T_INT, "3.9", std::int32_t{3}},
        {vxbase::T_INT, "-0", std::int32_t{0}},
        {vxbase::T_INT,
         std::string("12\0"
                     "34",
                     5),
         std::int32_t{12}},
        // "0x" only counts at the very start; elsewhere decimal reading stops at the 'x'.
        {vxbase::T_INT, "0x1F", std::int32_t{31}},
        {vxbase::T_INT, " 0x1F", std::int32_t{0}},
        {vxbase::T_INT, "-0x1F", std::int32_t{0}},
        {vxbase::T_INT, "+0x1F", std::int32_t{0}},
        {vxbase::T_INT, "0x7fffffff", I32MAX},
        {vxbase::T_INT, "0xFFFFFFFF", std::int32_t{-1}}, // "%x" bits into the signed value
        {vxbase::T_INT, "0x80000000", I32MIN},
        {vxbase::T_UINT, "0x 1f", std::uint32_t{31}},     // "%x" skips white space too
        {vxbase::T_UINT, "0x-1", U32MAX},                 // and accepts a sign
        {vxbase::T_UINTHEX, "0x0x1F", std::uint32_t{31}}, // and its own optional prefix
        {vxbase::T_UINTHEX, "0x0xg", std::uint32_t{0}},   // a bare inner "0x" reads as 0
        {vxbase::T_UINTHEX, "0x0", std::uint32_t{0}},
        {vxbase::T_UINTHEX, "0xdeadBEEFzz", std::uint32_t{0xDEADBEEF}},
        {vxbase::T_UINTHEX, "255", std::uint32_t{255}}, // decimal accepted for hex types
        // Limits of each width.
        {vxbase::T_INT, "2147483647", I32MAX},
        {vxbase::T_INT, "-2147483648", I32MIN},
        {vxbase::T_UINT, "4294967295", U32MAX},
        {vxbase::T_UINT, "-1", U32MAX}, // wraps as glibc's "%u" does
        {vxbase::T_UINT, "-4294967295", std::uint32_t{1}},
        {vxbase::T_UINT, "+4294967295", U32MAX},
        {vxbase::T_LONGLONG, "9223372036854775807", I64MAX},
        {vxbase::T_LONGLONG, "-9223372036854775808", I64MIN},
        {vxbase::T_LONGLONG, "0x8000000000000000", I64MIN},
        {vxbase::T_LONGLONG, "0xffffffffffffffff", std::int64_t{-1}},
        {vxbase::T_ULONGLONG, "18446744073709551615", U64MAX},
        {vxbase::T_ULONGLONG, "-1", U64MAX},
        {vxbase::T_ULONGLONG, "-18446744073709551615", std::uint64_t{1}},
        {vxbase::T_ULONGLONG, "0x10", std::uint64_t{16}},
        {vxbase::T_ULONGLONGHEX, "0xFFFFFFFFFFFFFFFF", U64MAX},
        {vxbase::T_ULONGLONGHEX, "0x0000000000000001", std::uint64_t{1}},
        {vxbase::T_ULONGLONGHEX, "42", std::uint64_t{42}},
        // Out of range: our defined result saturates at the target's limits (see
        // LexicalCastHelpers.h); sscanf leaves these undefined.
        {vxbase::T_INT, "2147483648", I32MAX},
        {vxbase::T_INT, "4294967295", I32MAX},
        {vxbase::T_INT, "-2147483649", I32MIN},
        {vxbase::T_INT, "99999999999999999999999999", I32MAX},
        {vxbase::T_INT, "0x100000000", std::int32_t{-1}}, // "%x" saturates at UINT_MAX
        {vxbase::T_UINT, "4294967296", U32MAX},
        {vxbase::T_UINT, "-4294967296", U32MAX},
        {vxbase::T_UINTHEX, "0x100000000", U32MAX},
        {vxbase::T_LONGLONG, "9223372036854775808", I64MAX},
        {vxbase::T_LONGLONG, "-9223372036854775809", I64MIN},
        {vxbase::T_ULONGLONG, "18446744073709551616", U64MAX},
        {vxbase::T_ULONGLONG, "-18446744073709551616", U64MAX},
        {vxbase::T_ULONGLONGHEX, "0x1ffffffffffffffff", U64MAX},
        {vxbase::T_ULONGLONG, "000000000000000000000000000000000000000000000000000000000000000000000000000000005",
         std::uint64_t{5}},
    };
    for (const FromRow &row : rows) {
        SCOPED_TRACE(testing::Message() << vxbase::getTypeName(row.type) << " \"" << row.text << "\"");
        // The row with an embedded NUL reads 12, so reading stops at the NUL even though the
        // std::string goes on past it.
        const Variant got = vxbase::getVariantFromString(row.type, row.text);
        EXPECT_EQ(got, row.expected) << describe(got) << " vs " << describe(row.expected);
        // Every overload agrees.
        EXPECT_EQ(vxbase::getVariantFromString(row.type, std::string_view(row.text)), row.expected);
        EXPECT_EQ(vxbase::getVariantFromString(row.type, vxbase::OptionalStringValue(row.text)), row.expected);
    }
}

TEST(VariantFromString, InRangeResultsAreWhatGlibcSscanfGives)
{
    // Only texts whose value fits, so that calling sscanf is well defined.
    const std::vector<std::string> texts = {"0",           "-5",   "  +77", "12abc", "2147483647",
                                            "-2147483648", "\t-0", "0012",  "1e5",   "  -1x"};
    // Every text here must give exactly one conversion under all four formats. "-5" under "%u" and
    // "%llu" checks that the unsigned wrap matches glibc, and "1e5" checks that reading stops at
    // the 'e'.
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        int i = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%d", &i), 1);
        EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_INT, text), Variant(std::int32_t{i}));
        long long ll = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%lld", &ll), 1);
        EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_LONGLONG, text), Variant(std::int64_t{ll}));
        unsigned u = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%u", &u), 1);
        EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_UINT, text), Variant(std::uint32_t{u}));
        unsigned long long ull = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%llu", &ull), 1);
        EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_ULONGLONG, text), Variant(std::uint64_t{ull}));
    }
    const std::vector<std::string> hexTexts = {"0x1f", "0x 0x1F", "0xffffffff", "0x-1", "0x0xg", "0xABCdefZ", "0x+10"};
    for (const std::string &text : hexTexts) {
        SCOPED_TRACE(text);
        unsigned u = 0;
        // The two-character prefix is skipped before the text goes to sscanf, because the library
        // reads what follows "0x" the way "%x" does. "0x 0x1F" therefore shows "%x" skipping white
        // space and then its own optional prefix.
        ASSERT_EQ(std::sscanf(text.c_str() + 2, "%x", &u), 1);
        EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_UINTHEX, text), Variant(std::uint32_t{u}));
        unsigned long long ull = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + 2, "%llx", &ull), 1);
        EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_ULONGLONGHEX, text), Variant(std::uint64_t{ull}));
    }
}

// strto* on a NUL-terminated copy, then the documented narrowing for 32 bits.
std::optional<Variant> reference(Type type, const std::string &text)
{
    // A prefix is recognised only at position 0, matching the fixed rows where " 0x1F" and "-0x1F"
    // read as 0 under T_INT.
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // After the prefix, strtoll and strtoull skip white space, accept a sign and accept a second
    // "0x" of their own, which models "0x0x1F" and "0x -1".
    const std::string digits = hex ? text.substr(2) : text;
    const int base = hex ? 16 : 10;
    const char *begin = digits.c_str();
    char *end = nullptr;
    errno = 0;
    const bool is64 = type == vxbase::T_LONGLONG || type == vxbase::T_ULONGLONG || type == vxbase::T_ULONGLONGHEX;
    // Hex texts are never read as signed, even for T_INT and T_LONGLONG; they go through the
    // unsigned read, and the bits are then reinterpreted.
    const bool isSigned = !hex && (type == vxbase::T_INT || type == vxbase::T_LONGLONG);
    if (isSigned) {
        const long long v = std::strtoll(begin, &end, base);
        // When no character was consumed there is no number, so the real call is expected to raise
        // the casting error.
        if (end == begin) {
            return std::nullopt;
        }
        if (is64) {
            return Variant(std::int64_t{v});
        }
        // strtoll already saturates at the 64-bit limits, and this line clamps the result again to
        // 32 bits: "2147483648" becomes I32MAX and "-2147483649" becomes I32MIN.
        return Variant(static_cast<std::int32_t>(v < I32MIN ? I32MIN : (v > I32MAX ? I32MAX : v)));
    }
    const unsigned long long v = std::strtoull(begin, &end, base);
    // errno is captured at once because it is only tested further down, after the end check.
    const bool range = errno == ERANGE;
    if (end == begin) {
        return std::nullopt;
    }
    if (is64) {
        // In 64 bits the result of strtoull is kept as it is: overflow has already saturated to
        // U64MAX, a minus sign has already wrapped, and for T_LONGLONG hex the bits turn
        // "0x8000000000000000" into I64MIN.
        const auto u = static_cast<std::uint64_t>(v);
        return type == vxbase::T_LONGLONG ? Variant(static_cast<std::int64_t>(u)) : Variant(u);
    }
    // The sign is looked for after the leading white space, because strtoull negates a negative
    // text. For "-1", v is U64MAX while the magnitude is 1.
    std::size_t i = 0;
    while (i < digits.size() && vxbase::isCSpace(digits[i])) {
        ++i;
    }
    const bool negative = i < digits.size() && digits[i] == '-';
    const unsigned long long magnitude = negative ? 0ull - v : v;
    // Worked cases: "-1" gives a magnitude of 1, which fits, so the cast of v gives U32MAX.
    // "-4294967295" gives a magnitude that still fits, and v truncates to 1. "-4294967296" and
    // "4294967296" exceed U32MAX and saturate to U32MAX.
    const std::uint32_t u = (range || magnitude > U32MAX) ? U32MAX : static_cast<std::uint32_t>(v);
    // T_INT arrives here only for hex texts, and the 32 unsigned bits then become the signed
    // value.
    return type == vxbase::T_INT ? Variant(static_cast<std::int32_t>(u)) : Variant(u);
}

TEST(VariantFromString, RandomTextsAgreeWithStrtoAndTheDocumentedNarrowing)
{
    // A fixed seed makes any failing text reproducible on every run.
    std::mt19937 random(20240601u);
    // The alphabet mixes white space, both signs, hex digits of both cases, 'x' and 'X' for stray
    // prefixes, and 'g' as a character that stops every reading.
    const std::string alphabet = " \t+-0123456789abcdefxXABCDEFg";
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // Lengths run from 0 to 25, so the empty text is produced as well, along with texts longer
        // than any 64-bit number.
        const int length = static_cast<int>(random() % 26);
        // About one text in three starts with the prefix, so the hex path is exercised often.
        if (random() % 3 == 0) {
            text = "0x";
        }
        for (int i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        for (const Type type : {vxbase::T_INT, vxbase::T_UINT, vxbase::T_UINTHEX, vxbase::T_LONGLONG,
                                vxbase::T_ULONGLONG, vxbase::T_ULONGLONGHEX}) {
            const std::optional<Variant> expected = reference(type, text);
            // The model's nullopt must match exactly a casting exception. Any other exception
            // escapes and fails the test, and ASSERT stops at the first mismatch so thousands of
            // failures are not reported.
            try {
                const Variant got = vxbase::getVariantFromString(type, text);
                ASSERT_TRUE(expected.has_value()) << vxbase::getTypeName(type) << " \"" << text << "\"";
                ASSERT_EQ(got, *expected) << vxbase::getTypeName(type) << " \"" << text << "\" " << describe(got)
                                          << " vs " << describe(*expected);
            } catch (const vxbase::ValueLexicalCastException &) {
                ASSERT_FALSE(expected.has_value()) << vxbase::getTypeName(type) << " \"" << text << "\"";
            }
        }
    }
}

TEST(VariantFromString, TextsWithoutANumberRaiseTheCastingError)
{
    // Each text lacks a digit at the point where one is needed. "ff" fails under T_UINTHEX
    // because, without a prefix, it is read as decimal. "+ 1" fails because no space is allowed
    // after the sign. "0x " fails while "0x 1f" succeeds, because after skipping the space a digit
    // is still required.
    const std::vector<std::pair<Type, std::string>> rows = {
        {vxbase::T_INT, "abc"},
        {vxbase::T_INT, ""},
        {vxbase::T_INT, "   "},
        {vxbase::T_INT, "-"},
        {vxbase::T_INT, "+ 1"},
        {vxbase::T_INT, "--1"},
        {vxbase::T_UINT, "x1"},
        {vxbase::T_UINTHEX, "ff"},
        {vxbase::T_UINTHEX, "0x"},
        {vxbase::T_UINTHEX, "0xZZ"},
        {vxbase::T_UINTHEX, "0x "},
        {vxbase::T_UINTHEX, "0x-"},
        {vxbase::T_LONGLONG, "\x80"},
        {vxbase::T_ULONGLONG, "+"},
        {vxbase::T_ULONGLONGHEX, "0X"},
        {vxbase::T_INT, "\xC2\xA0"
                        "1"},
        {vxbase::T_INT, std::string("\0"
                                    "1",
                                    2)},
    };
    for (const auto &row : rows) {
        const Type type = row.first;
        const std::string &text = row.second;
        SCOPED_TRACE(testing::Message() << vxbase::getTypeName(type) << " \"" << text << "\"");
        // The error repeats the whole input text. For the NUL row, hasVxbaseForm compares only up
        // to the NUL.
        EXPECT_TRUE(throwsExactly<vxbase::ValueLexicalCastException>(
            [&] { vxbase::getVariantFromString(type, text); }, LEXICAL_UNIT,
            "casting problem from string: " + text + " to vxbase::Variant"));
    }
}

// Strings are stored verbatim, with white space and an embedded NUL kept. Alert text is parsed as
// JSON and the priority is given as the string "2", and both the std::string and std::string_view
// overloads are checked.
TEST(VariantFromString, StringsAndAlerts)
{
    EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_STRING, " a b\n"), Variant(std::string(" a b\n")));
    EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_STRING, ""), Variant(std::string()));
    EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_STRING, std::string("a\0b", 3)), Variant(std::string("a\0b", 3)));
    const std::string alertText = R"({"nm":"NM_SMS","rcp":"op","txt":"Pump 2 stopped","uuid":"a1","prio":"2"})";
    EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_ALERT, alertText),
              Variant(Alert(vxbase::types::NM_SMS, "op", "Pump 2 stopped", "a1", 2)));
    EXPECT_EQ(vxbase::getVariantFromString(vxbase::T_ALERT, std::string_view(alertText)),
              Variant(Alert(vxbase::types::NM_SMS, "op", "Pump 2 stopped", "a1", 2)));
    // The Alert's own errors pass through.
    EXPECT_TRUE(throwsExactly<vxbase::TypeMarshallingException>(
        [] { vxbase::getVariantFromString(vxbase::T_ALERT, "{}"); }, ALERT_UNIT,
        "unable to find mandatory item: nm in string describing Alert variable: {}"));
}

// An absent text gives the value-initialised zero of the type's alternative, and a default Alert
// for T_ALERT.
TEST(VariantFromString, AbsentTextGivesTheTypesZero)
{
    const std::vector<std::pair<Type, Variant>> rows = {
        {vxbase::T_INT, std::int32_t{0}},        {vxbase::T_UINT, std::uint32_t{0}},
        {vxbase::T_UINTHEX, std::uint32_t{0}},   {vxbase::T_LONGLONG, std::int64_t{0}},
        {vxbase::T_ULONGLONG, std::uint64_t{0}}, {vxbase::T_ULONGLONGHEX, std::uint64_t{0}},
        {vxbase::T_STRING, std::string()},       {vxbase::T_ALERT, Alert()},
    };
    for (const auto &[type, expected] : rows) {
        SCOPED_TRACE(vxbase::getTypeName(type));
        const Variant got = vxbase::getVariantFromString(type, std::nullopt);
        EXPECT_EQ(got, expected);
        // The result must hold exactly the alternative that getVariantIndex names for the type,
        // not merely an equal value.
        EXPECT_EQ(got.index(), vxbase::getVariantIndex(type));
        EXPECT_EQ(vxbase::getVariantFromString(type, vxbase::OptionalStringValue()), expected);
    }
}

TEST(VariantFromString, UnknownAndInvalidTypesRaiseTypeNotFound)
{
    // 8 is T_UNKNOWN, which has no alternative, so it fails in the same way as values outside the
    // enumeration. This holds with or without a text and for getVariantIndex.
    for (const int number : {8, 9, 100, -1}) {
        SCOPED_TRACE(number);
        const auto type = static_cast<Type>(number);
        const std::string text =
            "string to vxbase::Variant conversion problem. unknown type: " + std::to_string(number);
        EXPECT_TRUE(throwsExactly<vxbase::TypeNotFoundException>([&] { vxbase::getVariantFromString(type, "1"); },
                                                                 VARIANT_UNIT, text));
        EXPECT_TRUE(throwsExactly<vxbase::TypeNotFoundException>(
            [&] { vxbase::getVariantFromString(type, std::nullopt); }, VARIANT_UNIT, text));
        EXPECT_TRUE(
            throwsExactly<vxbase::TypeNotFoundException>([&] { vxbase::getVariantIndex(type); }, VARIANT_UNIT, text));
    }
}

TEST(VariantFromString, IntegerConversionsDoNotAllocate)
{
    // 200 spaces are longer than any short-string buffer, so any std::string copy of this text
    // would show up in the counter.
    const std::string longText(200, ' ');
    // The texts cover a sign before a prefix, an overflow followed by trailing letters, long
    // leading white space and a doubled prefix.
    const std::string texts[] = {"12345", "-0x7fffffff", "  +18446744073709551615zz", longText + "7", "0x0x1F"};
    long total = 0;
    for (const std::string &text : texts) {
        for (const Type type : {vxbase::T_INT, vxbase::T_UINT, vxbase::T_UINTHEX, vxbase::T_LONGLONG,
                                vxbase::T_ULONGLONG, vxbase::T_ULONGLONGHEX}) {
            // The count brackets only the two conversions. The EXPECT_EQ below may allocate when
            // it fails, and it lies outside the window.
            const long before = g_allocations.load();
            const Variant value = vxbase::getVariantFromString(type, std::string_view(text));
            const Variant same = vxbase::getVariantFromString(type, text);
            total += g_allocations.load() - before;
            EXPECT_EQ(value, same);
        }
    }
    EXPECT_EQ(total, 0);
}

// ---------------------------------------------------------------------------------------
// S1 and S2: Variant -> text

struct ToRow {
    Type type;
    Variant value;
    std::string expected;
};

// Hex is written only for T_UINTHEX and T_ULONGLONGHEX, and the width comes from the held
// alternative: 32-bit alternatives get 8 digits and 64-bit ones get 16, so an int32 -1 prints as
// ffffffff. Strings and Alerts ignore the type.
TEST(VariantAsString, DeclaredTypeChoosesDecimalOrHexByTheHeldAlternative)
{
    const Alert alert(vxbase::types::NM_EMAIL, "a@b", "t", "u", 1);
    const std::string alertText = R"({"nm":"NM_EMAIL","rcp":"a@b","txt":"t","uuid":"u","prio":"1"})";
    const std::vector<ToRow> rows = {
        // The documented examples.
        {vxbase::T_UINTHEX, std::uint32_t{255}, "0x000000ff"},
        {vxbase::T_UINT, std::uint32_t{255}, "255"},
        {vxbase::T_ULONGLONGHEX, std::uint64_t{1}, "0x0000000000000001"},
        // Hex width follows the held alternative, not the type.
        {vxbase::T_UINTHEX, std::int32_t{-1}, "0xffffffff"},
        {vxbase::T_UINTHEX, std::uint64_t{1}, "0x0000000000000001"},
        {vxbase::T_ULONGLONGHEX, std::uint32_t{0xABCDEFu}, "0x00abcdef"},
        {vxbase::T_ULONGLONGHEX, std::int64_t{-1}, "0xffffffffffffffff"},
        {vxbase::T_ULONGLONGHEX, U64MAX, "0xffffffffffffffff"},
        {vxbase::T_UINTHEX, std::uint32_t{0}, "0x00000000"},
        {vxbase::T_UINTHEX, std::string("text"), "text"},
        {vxbase::T_UINTHEX, alert, alertText},
        // Decimal for every other type, also when the held alternative is another one.
        {vxbase::T_INT, std::int32_t{-5}, "-5"},
        {vxbase::T_INT, I32MIN, "-2147483648"},
        {vxbase::T_INT, std::uint32_t{4294967295u}, "4294967295"},
        {vxbase::T_UINT, std::int32_t{-1}, "-1"},
        {vxbase::T_LONGLONG, I64MIN, "-9223372036854775808"},
        {vxbase::T_ULONGLONG, U64MAX, "18446744073709551615"},
        {vxbase::T_STRING, std::int64_t{42}, "42"},
        {vxbase::T_STRING, std::string(" as is \n"), " as is \n"},
        {vxbase::T_STRING, std::string(), ""},
        {vxbase::T_ALERT, alert, alertText},
        {vxbase::T_ALERT, std::uint64_t{7}, "7"},
        {vxbase::T_INT, alert, alertText},
    };
    for (const ToRow &row : rows) {
        SCOPED_TRACE(testing::Message() << vxbase::getTypeName(row.type) << " " << row.expected);
        EXPECT_EQ(vxbase::getVariantAsString(row.type, row.value), row.expected);
    }
}

// Writing and then reading back must keep the value: for example, T_UINTHEX 16 is written as
// "0x00000010", which reads back as 16.
TEST(VariantAsString, WrittenIntegersReadBackUnchanged)
{
    const std::vector<std::pair<Type, Variant>> rows = {
        {vxbase::T_INT, I32MIN},
        {vxbase::T_INT, I32MAX},
        {vxbase::T_UINT, U32MAX},
        {vxbase::T_UINTHEX, U32MAX},
        {vxbase::T_UINTHEX, std::uint32_t{16}},
        {vxbase::T_LONGLONG, I64MIN},
        {vxbase::T_ULONGLONG, U64MAX},
        {vxbase::T_ULONGLONGHEX, U64MAX},
        {vxbase::T_ULONGLONGHEX, std::uint64_t{0}},
    };
    for (const auto &[type, value] : rows) {
        SCOPED_TRACE(vxbase::getTypeName(type));
        EXPECT_EQ(vxbase::getVariantFromString(type, vxbase::getVariantAsString(type, value)), value);
    }
}

// T_UNKNOWN (8) and values outside the enumeration cannot be written, and the message repeats the
// number.
TEST(VariantAsString, UnsupportedTypesRaiseTypeNotSupported)
{
    for (const int number : {8, 9, -3}) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(throwsExactly<vxbase::TypeNotSupportedException>(
            [&] { vxbase::getVariantAsString(static_cast<Type>(number), Variant(std::int32_t{1})); }, VARIANT_UNIT,
            "vxbase::Variant to string conversion problem. not supported type type: " + std::to_string(number)));
    }
}

TEST(VariantAsString, WithoutTypeWritesDecimal)
{
    // Without a type, every integer is written in decimal, and a default Alert prints its priority
    // as 4294967295.
    const std::vector<std::pair<Variant, std::string>> rows = {
        {std::int32_t{-7}, "-7"},
        {std::uint32_t{4294967295u}, "4294967295"},
        {I64MIN, "-9223372036854775808"},
        {U64MAX, "18446744073709551615"},
        {std::string("x y"), "x y"},
        {Alert(), R"({"nm":"NM_UNKNOWN","rcp":"","txt":"","uuid":"","prio":"4294967295"})"},
    };
    for (const auto &[value, expected] : rows) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(vxbase::getVariantAsString(value), expected);
    }
}

TEST(VariantAsString, WithoutTypeTurnsStandardExceptionsIntoBadType)
{
    // Notification method 7 has no name, so writing this Alert raises ArgumentException inside
    // LexicalCastHelpers.
    const Variant broken = Alert(static_cast<vxbase::types::NotificationMethod>(7), "r", "t", "u", 1);
    try {
        vxbase::getVariantAsString(broken);
        FAIL() << "no exception";
    } catch (const vxbase::BadTypeException &e) {
        const std::string what = e.what();
        const std::string head =
            "vxbase::Variant to string conversion problem. is not a string: vxbase::types::Alert(error: [";
        // The typeless writer wraps the inner exception: the whole inner message, with its own
        // unit prefix, is embedded after "(error: ".
        EXPECT_NE(what.find(head), std::string::npos) << what;
        EXPECT_NE(what.find("LexicalCastHelpers.cpp"), std::string::npos) << what;
        // The message must end with the inner text, "Unknown item: 7", followed by the closing
        // parenthesis.
        EXPECT_TRUE(what.size() > 16 && what.compare(what.size() - 16, 16, "Unknown item: 7)") == 0) << what;
        // With the text from head onwards, this checks that the outer prefix names the Variant
        // unit.
        EXPECT_TRUE(hasVxbaseForm(what, VARIANT_UNIT, what.substr(what.find(head))));
    }
    // The typed writer catches nothing.
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>([&] { vxbase::getVariantAsString(vxbase::T_ALERT, broken); },
                                                         LEXICAL_UNIT, "Unknown item: 7"));
}

// ---------------------------------------------------------------------------------------
// D1 and D2: Variant -> digits

TEST(VariantAsDigit, EveryAlternative)
{
    // D1 returns int64. A uint64 above I64MAX wraps, so U64MAX gives -1. Strings are read like
    // "%lld": reading stops at an 'x' and too many digits saturate to I64MAX.
    const std::vector<std::pair<Variant, std::int64_t>> rows = {
        {std::int32_t{-5}, -5},
        {std::uint32_t{4294967295u}, 4294967295},
        {I64MIN, I64MIN},
        {std::uint64_t{9223372036854775807u}, I64MAX},
        {U64MAX, -1}, // wraps
        {std::uint64_t{9223372036854775808u}, I64MIN},
        {std::string("  -42abc"), -42},
        {std::string("0x1F"), 0}, // plain "%lld": stops at the 'x'
        {std::string("99999999999999999999"), I64MAX},
    };
    for (const auto &[value, expected] : rows) {
        SCOPED_TRACE(describe(value));
        EXPECT_EQ(vxbase::getVariantAsDigit(value), expected);
    }
    // A string without a number, an empty string and an Alert all raise TypeNotSupportedException,
    // and only the Alert gets the "not supported type" text.
    EXPECT_TRUE(throwsExactly<vxbase::TypeNotSupportedException>(
        [] { vxbase::getVariantAsDigit(Variant(std::string("abc"))); }, VARIANT_UNIT,
        "vxbase::Variant to digit conversion problem: abc"));
    EXPECT_TRUE(throwsExactly<vxbase::TypeNotSupportedException>(
        [] { vxbase::getVariantAsDigit(Variant(std::string())); }, VARIANT_UNIT,
        "vxbase::Variant to digit conversion problem: "));
    EXPECT_TRUE(throwsExactly<vxbase::TypeNotSupportedException>(
        [] { vxbase::getVariantAsDigit(Variant(Alert())); }, VARIANT_UNIT,
        "vxbase::Variant to digit conversion problem. not supported type type: vxbase::types::Alert"));
}

TEST(VariantAsDigit, ForATypeTruncatesToItsAlternative)
{
    struct Row {
        Type type;
        Variant value;
        Variant expected;
    };
    // D2 truncates to the type's alternative instead of saturating. The int64 4294967297 keeps its
    // low 32 bits, giving 1, and the text "4294967296" reads to an int64 whose low bits are 0.
    const std::vector<Row> rows = {
        {vxbase::T_INT, std::int64_t{4294967297}, std::int32_t{1}},
        {vxbase::T_INT, std::uint32_t{4294967295u}, std::int32_t{-1}},
        {vxbase::T_UINT, std::int32_t{-1}, std::uint32_t{4294967295u}},
        {vxbase::T_UINTHEX, std::string("4294967296"), std::uint32_t{0}},
        {vxbase::T_LONGLONG, U64MAX, std::int64_t{-1}},
        {vxbase::T_ULONGLONG, std::int32_t{-1}, U64MAX},
        {vxbase::T_ULONGLONGHEX, std::string(" 17"), std::uint64_t{17}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(vxbase::getTypeName(row.type));
        EXPECT_EQ(vxbase::getVariantAsDigit(row.type, row.value), row.expected);
    }
    // Non-integer types are refused, with the type name in the message. An invalid value such as 9
    // fails earlier, while the name is being looked up, so it raises ArgumentException from
    // LexicalCastHelpers.
    for (const Type type : {vxbase::T_STRING, vxbase::T_ALERT, vxbase::T_UNKNOWN}) {
        SCOPED_TRACE(vxbase::getTypeName(type));
        EXPECT_TRUE(throwsExactly<vxbase::TypeNotSupportedException>(
            [&] { vxbase::getVariantAsDigit(type, Variant(std::int32_t{1})); }, VARIANT_UNIT,
            std::string(vxbase::getTypeName(type)) + " is not digit type"));
    }
    // D1 runs first: an Alert fails with D1's text whatever the type.
    EXPECT_TRUE(throwsExactly<vxbase::TypeNotSupportedException>(
        [] { vxbase::getVariantAsDigit(vxbase::T_STRING, Variant(Alert())); }, VARIANT_UNIT,
        "vxbase::Variant to digit conversion problem. not supported type type: vxbase::types::Alert"));
    // An invalid type value has no name to put in the text.
    EXPECT_TRUE(throwsExactly<vxbase::ArgumentException>(
        [] { vxbase::getVariantAsDigit(static_cast<Type>(9), Variant(std::int32_t{1})); }, LEXICAL_UNIT,
        "Unknown item: 9"));
}

TEST(Variant, AlternativesAndNames)
{
    // The order of alternatives is fixed, because VariableInfo's discrepancy messages and
    // getVariantIndex report these index numbers.
    static_assert(std::variant_size_v<Variant> == 6);
    static_assert(std::is_same_v<std::variant_alternative_t<0, Variant>, std::int32_t>);
    static_assert(std::is_same_v<std::variant_alternative_t<1, Variant>, std::uint32_t>);
    static_assert(std::is_same_v<std::variant_alternative_t<2, Variant>, std::int64_t>);
    static_assert(std::is_same_v<std::variant_alternative_t<3, Variant>, std::uint64_t>);
    static_assert(std::is_same_v<std::variant_alternative_t<4, Variant>, std::string>);
    static_assert(std::is_same_v<std::variant_alternative_t<5, Variant>, Alert>);
    // The hex types share their alternative with their decimal twins, so the index alone cannot
    // tell T_UINT from T_UINTHEX.
    const std::vector<std::pair<Type, std::size_t>> indexes = {
        {vxbase::T_INT, 0},       {vxbase::T_UINT, 1},         {vxbase::T_UINTHEX, 1}, {vxbase::T_LONGLONG, 2},
        {vxbase::T_ULONGLONG, 3}, {vxbase::T_ULONGLONGHEX, 3}, {vxbase::T_STRING, 4},  {vxbase::T_ALERT, 5},
    };
    for (const auto &[type, index] : indexes) {
        EXPECT_EQ(vxbase::getVariantIndex(type), index) << vxbase::getTypeName(type);
    }
    EXPECT_STREQ(vxbase::getVariantTypeName(Variant(std::uint64_t{1})), "std::uint64_t");
    EXPECT_STREQ(vxbase::getVariantTypeName(Variant(std::string())), "std::string");
}

} // namespace vezedtest
