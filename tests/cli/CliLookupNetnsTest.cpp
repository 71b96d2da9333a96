// vezed-cli against a name server that never answers: the command ends within its --timeout.
// Binds over /etc/resolv.conf, so only run through run-in-netns and run-in-mountns together.
#include "CliProcess.h"
#include "SilentNameServer.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(CliLookupNetns, ANameWhoseServerNeverAnswersEndsTheCommandWithinItsTimeOut)
{
    vezedtest::SilentNameServer server;
    ASSERT_TRUE(server.isValid()) << server.error();
    const auto start = std::chrono::steady_clock::now();
    const clitest::CliResult result = clitest::runCli({"get", "plant.invalid:3001", "Tank.level", "--timeout", "400"},
                                                      {}, std::nullopt, std::chrono::seconds(20));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(clitest::containsPattern(
        result.err, "^vezed-cli: cannot look up host \"plant\\.invalid\": no answer within 400 ms\n$"))
        << result.err;
    // The resolver alone would wait 2 s a query, twice (IPv4 and IPv6).
    EXPECT_LT(elapsed, 1500);
    EXPECT_GT(server.queries(), 0) << "the lookup did not ask the silent name server";
}

} // namespace
