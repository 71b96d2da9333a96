#pragma once

// Checks for the value library's exceptions: the exact class, the "[line]: file signature "
// prefix naming the raising source unit, and the fixed text after it.

#include <gtest/gtest.h>

#include <cctype>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

namespace vezedtest {

// "[<digits>]: <...><unit>.cpp <signature> <text>", `text` exactly at the end.
// what() is a C string: a text holding a NUL byte is compared up to that byte.
inline ::testing::AssertionResult hasVxbaseForm(const std::string &what, std::string_view unit, std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::size_t i = 0;
    if (what.empty() || what[0] != '[') {
        return ::testing::AssertionFailure() << "no '[' at the start of: " << what;
    }
    for (i = 1; i < what.size() && std::isdigit(static_cast<unsigned char>(what[i])); ++i) {
    }
    if (i == 1 || what.compare(i, 3, "]: ") != 0) {
        return ::testing::AssertionFailure() << "no line number prefix in: " << what;
    }
    const std::string unitFile = std::string(unit) + ".cpp ";
    const std::size_t unitAt = what.find(unitFile, i);
    if (unitAt == std::string::npos) {
        return ::testing::AssertionFailure() << "source unit " << unit << " not named in: " << what;
    }
    const std::string tail = " " + std::string(text);
    if (what.size() < tail.size() || what.compare(what.size() - tail.size(), tail.size(), tail) != 0 ||
        what.size() - tail.size() < unitAt + unitFile.size()) {
        return ::testing::AssertionFailure() << "text \"" << text << "\" not at the end of: " << what;
    }
    return ::testing::AssertionSuccess();
}

// Runs `call`, which must throw exactly `Expected` (not a subclass, not a base) with the
// given unit and text.
template <typename Expected, typename Call>
::testing::AssertionResult throwsExactly(Call &&call, std::string_view unit, std::string_view text)
{
    try {
        call();
    } catch (const Expected &e) {
        if (typeid(e) != typeid(Expected)) {
            return ::testing::AssertionFailure() << "threw a subclass " << typeid(e).name() << ": " << e.what();
        }
        return hasVxbaseForm(e.what(), unit, text);
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << "threw " << typeid(e).name() << ": " << e.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "threw a non-exception";
    }
    return ::testing::AssertionFailure() << "did not throw";
}

inline constexpr std::string_view VARIANT_UNIT = "vxbase/src/Variant";
inline constexpr std::string_view VARIABLEINFO_UNIT = "vxbase/src/VariableInfo";
inline constexpr std::string_view LEXICAL_UNIT = "vxbase/src/LexicalCastHelpers";
inline constexpr std::string_view ALERT_UNIT = "vxbase/src/types/Alert";

} // namespace vezedtest
