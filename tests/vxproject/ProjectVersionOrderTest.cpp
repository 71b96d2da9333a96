#include "vxproject/ProjectVersionOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProjectVersionOrder, NumericWhenBothAreVersionsOtherwiseBytewise)
{
    // Both directions are checked, so a pair that ranks equal expects false twice; "2" before "10"
    // exercises the numeric path and "beta" after "10" the byte path.
    struct Case {
        std::string a;
        std::string b;
        bool aBeforeB;
        bool bBeforeA;
    };
    const std::vector<Case> cases = {
        {"5.1.9.0", "5.1.10.0", true, false},
        {"5.1.2", "5.1.2.0", false, false},
        {"5.1", "5.1.0.0", false, false},
        {"1.2.3.4", "1.2.3.5", true, false},
        {"2", "10", true, false},
        {"4294967295", "1.0", false, true},
        {"alpha", "beta", true, false},
        {"beta", "10", false, true},
        {"5.1x", "5.1.0.1", true, false},
        {"abc", "abcd", true, false},
        {"\xE4", "a", false, true}, // bytes compare unsigned
        {"", "", false, false},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(vxproject::isVersionBefore(test.a, test.b), test.aBeforeB) << test.a << " < " << test.b;
        EXPECT_EQ(vxproject::isVersionBefore(test.b, test.a), test.bBeforeA) << test.b << " < " << test.a;
    }
}

} // namespace
