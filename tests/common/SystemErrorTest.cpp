/*
 * Checks that getSystemErrorStr and getSocketErrorStr format a code the same way: its decimal
 * value in brackets, a space, then the system's message, or nothing when the system has no message
 * for it.
 */
#include "common/helpers/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>
#include <vector>

namespace vezedtest {

struct ErrorCase {
    std::uint32_t code;
    const char *expected;
};

TEST(SystemErrorText, BracketedCodeThenTheSystemsText)
{
    // The C locale keeps the system messages in the English wording the cases expect.
    std::setlocale(LC_ALL, "C");
    const std::vector<ErrorCase> cases = {
        {ENOENT, "[2] No such file or directory"},
        {ECONNREFUSED, "[111] Connection refused"},
        {0, "[0] Success"},
        {123456, "[123456] "},          // no text for this code
        {4294967295u, "[4294967295] "}, // beyond every error number
    };
    for (const ErrorCase &c : cases) {
        EXPECT_EQ(common::helpers::getSystemErrorStr(c.code), c.expected);
        EXPECT_EQ(common::helpers::getSocketErrorStr(c.code), c.expected);
    }
}

} // namespace vezedtest
