// The connection worker against a server that answers in bad faith: a frame claiming a
// gibibyte, an answer trickled out a byte at a time. The worker must stay up, keep its
// memory, report each failed exchange, and take values again from the first cycle after the
// server comes back sound.
#include "ConnectionTestSupport.h"

#include "LogCapture.h"
#include "ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

using namespace std::chrono_literals;
using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;
using vezedtest::ConnectionSettings;
using vezedtest::WatchedServer;

namespace {

constexpr auto DESC = ConnectionOperation::OPERATION_DESC;
constexpr auto GET = ConnectionOperation::OPERATION_GET;

const char *const PLANT = R"({"demo": false, "variables": [
    {"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"}]})";

struct BadServerCase {
    const char *name;
    vezudesim::Fault fault;
    int timeoutMs;
    const char *complaint; // in the worker's record of the failed exchange
};

void PrintTo(const BadServerCase &c, std::ostream *out)
{
    *out << c.name << ", time-out " << c.timeoutMs << " ms";
}

class ConnectionBadServerTest : public ::testing::TestWithParam<BadServerCase> {
protected:
    vezedtest::LogCapture m_log{common::LogLevel::Warning};
};

TEST_P(ConnectionBadServerTest, WorkerKeepsItsMemoryReportsFailuresAndRecoversWhenTheServerHeals)
{
    const BadServerCase &c = GetParam();
    WatchedServer server(PLANT, c.fault);
    ConnectionSettings settings;
    settings.port = server.portText();
    settings.timeoutMs = c.timeoutMs;
    settings.intervalMs = 100;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");

    const bool peakReset = vezedtest::resetPeakResidentSize();
    const std::int64_t rssBefore = vezedtest::processMemoryBytes("VmRSS");
    ASSERT_GE(rssBefore, 0);
    connection->start();

    // Two failed cycles in a row: the first exchange of each is the description.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(DESC, false) >= 2; }, 15s));
    recorder.read([](const ConnectionRecorder &r) {
        EXPECT_EQ(r.countStatus(DESC, true), 0u);
        EXPECT_TRUE(r.values("Tank.Level").empty());
        return 0;
    });
    EXPECT_TRUE(m_log.contains("caught error in Connection (operation: describe): "));
    EXPECT_TRUE(m_log.contains(c.complaint)) << c.complaint;

    const std::int64_t peak = vezedtest::processMemoryBytes(peakReset ? "VmHWM" : "VmRSS");
    const std::int64_t rssAfter = vezedtest::processMemoryBytes("VmRSS");
    ASSERT_TRUE(peak >= 0 && rssAfter >= 0);
    // The receive limit and a few MiB of everything else; never the claimed gibibyte.
    const std::int64_t cap = static_cast<std::int64_t>(vxprotocol::Frame::MAX_RECEIVED_PAYLOAD) + 8 * 1024 * 1024;
    EXPECT_LT(peak - rssBefore, cap) << "peak " << peak << " bytes, before " << rssBefore << " bytes";
    EXPECT_LT(rssAfter - rssBefore, cap) << "after " << rssAfter << " bytes, before " << rssBefore << " bytes";

    // The same port, sound again: values come back, after at most the cycle under way.
    server.stop();
    const std::size_t reportsBefore = recorder.read([](const ConnectionRecorder &r) { return r.status().size(); });
    server.restart();
    ASSERT_TRUE(
        recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }, 15s));
    connection->stop();
    recorder.read([&](const ConnectionRecorder &r) {
        std::size_t failuresAfterHeal = 0;
        for (std::size_t i = reportsBefore; i < r.status().size() && !r.status()[i].success; ++i) {
            ++failuresAfterHeal;
        }
        EXPECT_LE(failuresAfterHeal, 1u) << "only a cycle begun before the server came back may fail";
        EXPECT_EQ(r.countStatus(DESC, true), 1u);
        EXPECT_GE(r.countStatus(GET, true), 1u);
        return 0;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConnectionBadServerTest,
    ::testing::Values(
        // The header claims 1 GiB and filler follows for seconds: refused on the header.
        BadServerCase{"huge", vezudesim::Fault::HUGE, 1000,
                      "frame header announces a payload of 1073741824 bytes, more than the limit of 67108864 bytes"},
        // A byte every 200 ms, each well within a 400 ms wait, would finish even the shortest
        // answer only after seconds; the exchange as a whole is cut off at 400 ms.
        BadServerCase{"trickle", vezudesim::Fault::TRICKLE, 400,
                      ": no complete answer within the 400 ms the exchange may take ("}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
