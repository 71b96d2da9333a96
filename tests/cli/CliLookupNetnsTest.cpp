// vezed-cli looking up a host name through a name server the test runs: one that never
// answers, and one that says "no such name". Binds over /etc/resolv.conf, so only run through
// run-in-netns and run-in-mountns together: every query stays inside the private namespaces.
#include "CliProcess.h"
#include "SilentNameServer.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct LookupCase {
    const char *name;
    vezedtest::NameServerAnswer answer;
    std::vector<std::string> arguments;
    int exitCode;
    // An ECMAScript pattern searched in standard error.
    std::string err;
    // The resolver alone would wait 2 s a query, twice (IPv4 and IPv6).
    long long withinMs;
};

std::ostream &operator<<(std::ostream &out, const LookupCase &c)
{
    return out << c.name;
}

const LookupCase CASES[] = {
    {"name_server_never_answers",
     vezedtest::NameServerAnswer::None,
     {"get", "plant.invalid:3001", "Tank.level", "--timeout", "400"},
     1,
     "^vezed-cli: cannot look up host \"plant\\.invalid\": no answer within 400 ms\n$",
     1500},
    // An unknown host is a usage error, refused before anything is sent to a server.
    {"unknown_host",
     vezedtest::NameServerAnswer::NoSuchName,
     {"get", "no-such-host.invalid", "T1"},
     2,
     "^vezed-cli: unknown host \"no-such-host\\.invalid\": .*\n$",
     1500},
};

class CliLookupNetns : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CliLookupNetns, EndsAsDocumentedWithinItsTime)
{
    const LookupCase &c = GetParam();
    vezedtest::SilentNameServer server(c.answer);
    ASSERT_TRUE(server.isValid()) << server.error();
    const auto start = std::chrono::steady_clock::now();
    const clitest::CliResult result = clitest::runCli(c.arguments, {}, std::nullopt, std::chrono::seconds(20));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << result.err;
    EXPECT_LT(elapsed, c.withinMs);
    EXPECT_GT(server.queries(), 0) << "the lookup did not ask the test's name server";
}

INSTANTIATE_TEST_SUITE_P(Table, CliLookupNetns, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<LookupCase> &row) { return std::string(row.param.name); });

} // namespace
