// The connection worker against the simulator's protocol service on loopback: the road of a
// variable from registration to the server and back, credentials, and faults.
#include "ConnectionTestSupport.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace std::chrono_literals;
using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;
using vezedtest::ConnectionSettings;
using vezedtest::WatchedServer;

namespace {

// Short names for the operation values that the recorder counts by; NUM also stands for "no
// operation" in the login cases, and countAccess(NUM, false) counts the refusals the recorder
// files under it, such as the first salt fetch of a run.
constexpr auto DESC = ConnectionOperation::OPERATION_DESC;
constexpr auto GET = ConnectionOperation::OPERATION_GET;
constexpr auto SET = ConnectionOperation::OPERATION_SET;
constexpr auto NUM = ConnectionOperation::OPERATION_NUM;

// The plant that most tests serve. Tank.Level defaults to 20, Tank.Name's default holds a
// semicolon and quotes, and Tank.Mask is a hex 0x10. The tests expect these back as the int 20,
// the same text, and the unsigned 16.
const char *const PLANT = R"({"demo": false, "variables": [
    {"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"},
    {"name": "Tank.Name", "type": "T_STRING", "default": "north; \"big\""},
    {"name": "Tank.Mask", "type": "T_UINTHEX", "default": "0x10"}]})";

// Two users: "op" carries no read or write flags and is granted everything in the tests, while
// "viewer" may read but not write. The login cases use them for a full grant, a wrong password and
// a refused write.
const char *const PLANT_WITH_USERS = R"({"demo": false,
    "users": [{"name": "op", "password": "secret"},
              {"name": "viewer", "password": "look", "read": true, "write": false}],
    "variables": [{"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"}]})";

// Compares only the first prefix.size() characters. A text shorter than the prefix compares
// unequal, so "get" does not start with "get(".
bool startsWith(const std::string &text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Requests after the salt fetches and credentials, by their operation command.
std::vector<std::string> operationsOf(const std::vector<std::string> &requests)
{
    // Each recorded request may begin with a "credentials(...);" part; everything up to and
    // including its first ");" is cut off. A bare salt fetch "credentials(username=op;);" leaves
    // an empty rest and is dropped, and a request without credentials stays whole.
    std::vector<std::string> operations;
    for (const std::string &request : requests) {
        std::string text = request;
        if (startsWith(text, "credentials(")) {
            const auto end = text.find(");");
            text = text.substr(end + 2);
        }
        // An empty rest means the request carried credentials only, which is no variable
        // operation, so it is kept out of the list the tests compare.
        if (!text.empty()) {
            operations.push_back(text);
        }
    }
    return operations;
}

// Fixture shared by the tests that run against a WatchedServer. The fixture's capture lets a test
// check a warning the worker logged, by its text, after the run.
class ConnectionTest : public ::testing::Test {
protected:
    // Records at Warning level for the whole test, so both the worker's and the test's warnings
    // are there to search.
    vezedtest::LogCapture m_log{common::LogLevel::Warning};
};

// A fresh registration is described and read in the same cycle. A name the server does not know is
// left out of the get, and the test checks that it has no type.
TEST_F(ConnectionTest, UndescribedVariableIsDescribedAndReadInTheSameCycle)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    settings.intervalMs = 5000; // one cycle within the test's view
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->addedVariable("Tank.Name");
    connection->addedVariable("Tank.Mask");
    connection->addedVariable("Not.There");
    // All four names are registered before start, so the first cycle sees them all as undescribed
    // and asks for them in one describe.
    connection->start();

    // The first successful get ends the first cycle. With the 5 s interval, no second cycle starts
    // before the stop.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) == 1; }));
    connection->stop();

    const auto requests = server.requests();
    // Exactly two requests, one describe and one get, prove that the description and the read both
    // fell in one cycle.
    ASSERT_EQ(requests.size(), 2u);
    // The names go out sorted, so Not.There comes before the Tank names, whatever the order of
    // registration was.
    EXPECT_EQ(requests[0], "describe(Not.There;Tank.Level;Tank.Mask;Tank.Name;);");
    // The unknown name got no description, so it is not asked for.
    EXPECT_EQ(requests[1], "get(Tank.Level;Tank.Mask;Tank.Name;);");
    recorder.read([](const ConnectionRecorder &r) {
        // Each value arrives once, converted by its described type: the int 20, the string with
        // its semicolon and quotes intact, and 0x10 as the unsigned 16.
        EXPECT_EQ(r.values("Tank.Level"), std::vector<QVariant>{QVariant(20)});
        EXPECT_EQ(r.values("Tank.Name"), std::vector<QVariant>{QVariant(QString("north; \"big\""))});
        EXPECT_EQ(r.values("Tank.Mask"), std::vector<QVariant>{QVariant(16u)});
        // QVariant equality alone could let an int 16 pass, so the type id is checked as well: a
        // T_UINTHEX value must arrive as UInt.
        EXPECT_EQ(r.values("Tank.Mask").front().typeId(), QMetaType::UInt);
        EXPECT_TRUE(r.values("Not.There").empty());
        EXPECT_EQ(r.countStatus(DESC, true), 1u);
        return 0;
    });
    // getType reports the described type, and T_UNKNOWN for the name the server did not describe.
    EXPECT_EQ(connection->getType("Tank.Level"), vxbase::T_INT);
    EXPECT_EQ(connection->getType("Not.There"), vxbase::T_UNKNOWN);
}

// A write waiting to go out keeps its variable out of the get in the same cycle, so the server's
// old value does not come back over the operator's change. The write then goes out as a set.
TEST_F(ConnectionTest, PendingValueIsLeftOutOfGetAndWrittenBySet)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    // Atomic because the rewrite callback runs on the server's thread while the test thread reads
    // the flag afterwards.
    std::atomic<bool> changedDuringDescribe{false};
    // The operator's change lands while the server answers the first cycle's describe, so the
    // get and the set after it both find the value pending.
    server.rewriteResponses([&](std::string_view request, std::string &) {
        // Only the first describe triggers the change. Later requests leave the pending state to
        // the connection alone.
        if (!changedDuringDescribe && request.find("describe(") != std::string_view::npos) {
            changedDuringDescribe = true;
            // QML numbers are doubles; the integer variable is written with the fraction dropped.
            connection->changedVariable("Tank.Level", QVariant(371.9));
        }
    });
    connection->addedVariable("Tank.Level");
    connection->addedVariable("Tank.Name");
    connection->start();
    // Two successful gets cover the cycle that wrote and the next one, which reads both variables
    // again.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= 2; }));
    connection->stop();

    EXPECT_TRUE(changedDuringDescribe);
    // The server holds 371: the double 371.9 went out with its fraction dropped, and it was not
    // rounded to 372.
    EXPECT_EQ(server.variables().read("Tank.Level"), "371");
    const auto operations = operationsOf(server.requests());
    // Here the first cycle's get asks only for Tank.Name, because Tank.Level is pending, and its
    // set follows. The second cycle reads both.
    const std::vector<std::string> expected = {
        "describe(Tank.Level;Tank.Name;);", "get(Tank.Name;);", "set(Tank.Level=371;);", // the write's cycle
        "get(Tank.Level;Tank.Name;);",                                                   // then both again
    };
    EXPECT_EQ(operations, expected);
    // The written value comes back to the recorder as an int from the next cycle's get.
    EXPECT_TRUE(recorder.read([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(371)); }));
}

// When a second change lands while the first write is on the wire, the second is kept pending and
// written in a later cycle. The first write's completion does not clear it.
TEST_F(ConnectionTest, ValueChangedWhileItsWriteIsInFlightIsWrittenNextCycle)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    std::atomic<bool> changedInFlight{false};
    // The operator's second change lands while the server is handling the first write.
    server.rewriteResponses([&](std::string_view request, std::string &) {
        // The exact request text makes sure the change lands during the write of 1 and during no
        // other exchange.
        if (!changedInFlight && request == "set(Tank.Level=1;);") {
            changedInFlight = true;
            connection->changedVariable("Tank.Level", QVariant(2));
        }
    });
    connection->addedVariable("Tank.Level");
    // Changed before start, so the first cycle already has the value 1 to write.
    connection->changedVariable("Tank.Level", QVariant(1));
    connection->start();
    // Two successful sets: one for 1 and a later one for 2.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(SET, true) >= 2; }));
    connection->stop();

    EXPECT_TRUE(changedInFlight);
    // The server ends with 2, so the second change was neither lost nor overwritten by the first.
    EXPECT_EQ(server.variables().read("Tank.Level"), "2");
    const auto operations = operationsOf(server.requests());
    // The value 2 goes out exactly once; after its set succeeds it is no longer pending.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), std::string("set(Tank.Level=2;);")), 1);
}

// A name that cannot be written into a request is skipped with a warning at registration or use.
// The other names are still described and read, and no describe fails because of it.
TEST_F(ConnectionTest, NameTheWireCannotCarryIsIgnoredAndTheOthersGoOn)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    // The name holds a hyphen and a space, and the logged warning marks it not usable on the wire.
    connection->addedVariable("Pump-1 out");
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }));
    connection->stop();
    // Zero failed describes: the unusable name never made it into a request that the server could
    // refuse.
    EXPECT_EQ(recorder.read([](const ConnectionRecorder &r) { return r.countStatus(DESC, false); }), 0u);
    EXPECT_TRUE(m_log.contains("variable name not usable on the wire, ignored: Pump-1 out"));
    // The very first request describes only Tank.Level.
    EXPECT_EQ(server.requests().front(), "describe(Tank.Level;);");
}

// A value ending in a backslash would escape the delimiter after it and spoil the whole
// "set"; it is refused alone, and the other write of the same cycle reaches the server.
struct UncarriedWriteCase {
    // The value's label names the generated test.
    const char *label;
    // The text written to Tank.Name before start.
    const char *name;
    // Whether the server is expected to receive that text unchanged.
    bool carried;
};

// Parameterised over the write cases; it inherits the fixture's warning capture.
class ConnectionWriteTest : public ConnectionTest, public ::testing::WithParamInterface<UncarriedWriteCase> {};

TEST_P(ConnectionWriteTest, ValueTheWireCannotCarryIsRefusedAloneAndTheOtherWriteGoesOn)
{
    const UncarriedWriteCase &c = GetParam();
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->addedVariable("Tank.Name");
    // Both writes are pending before start, so they fall in the same cycle's set.
    connection->changedVariable("Tank.Name", QVariant(QString::fromUtf8(c.name)));
    connection->changedVariable("Tank.Level", QVariant(640));
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(SET, true) >= 1; }));
    connection->stop();

    EXPECT_EQ(server.variables().read("Tank.Level"), "640");
    // A refused value leaves the server on Tank.Name's default, while a carried one must arrive
    // byte for byte.
    EXPECT_EQ(server.variables().read("Tank.Name"), c.carried ? std::string(c.name) : std::string("north; \"big\""));
    // Refusing one value is no failed set: the exchange itself succeeds.
    EXPECT_EQ(recorder.read([](const ConnectionRecorder &r) { return r.countStatus(SET, false); }), 0u);
    // The warning appears exactly when the value was refused.
    EXPECT_EQ(m_log.contains("value for Tank.Name not written: a value ending in a backslash"), !c.carried);
}

// In C++ source, "C:\\" is C: with one trailing backslash, "C:\\\\" ends in two, and "\\" is a
// lone backslash. All three are refused. The last case has a backslash inside plus the characters
// ; ) = and must arrive intact.
INSTANTIATE_TEST_SUITE_P(Values, ConnectionWriteTest,
                         ::testing::Values(UncarriedWriteCase{"TrailingBackslash", "C:\\", false},
                                           UncarriedWriteCase{"TwoTrailingBackslashes", "C:\\\\", false},
                                           UncarriedWriteCase{"BackslashAlone", "\\", false},
                                           UncarriedWriteCase{"InnerBackslashAndSpecials", "a\\b;c)d=e", true}),
                         [](const auto &testCase) { return std::string(testCase.param.label); });

// With getAll, the variable is read every cycle. A get answered before the pending write reached
// the server must not hand the old value back after the operator's change.
TEST_F(ConnectionTest, ServerValueDoesNotOverwriteAWriteStillToBeSent)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    settings.getAll = true; // the variable is read in every cycle, pending or not
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }));
    // The number of values received before the change marks where the values after it start.
    const std::size_t before = recorder.read([](const ConnectionRecorder &r) { return r.values("Tank.Level").size(); });
    // Changed while the worker runs, so the write competes with the gets of the running cycles.
    connection->changedVariable("Tank.Level", QVariant(77));
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(77)); }));
    connection->stop();
    recorder.read([&](const ConnectionRecorder &r) {
        const auto &values = r.values("Tank.Level");
        // Every value from index before onward must be 77. A 20 here would mean a server value
        // overwrote the change still waiting to be sent.
        for (std::size_t i = before; i < values.size(); ++i) {
            EXPECT_EQ(values[i], QVariant(77)) << "value " << i << " after the operator's change";
        }
        return 0;
    });
}

// One variable's answer cannot be converted. That value is dropped and logged, while the other
// variable of the same answer is still handed on and the get still counts as a success.
TEST_F(ConnectionTest, ValueOfTheWrongFormIsDroppedAndTheCycleGoesOn)
{
    WatchedServer server(PLANT);
    // Each response holding Tank.Level=20; is rewritten to say "lots", so Tank.Level never
    // converts.
    server.rewriteResponses([](std::string_view, std::string &response) {
        const std::string good = "Tank.Level=20;";
        const auto at = response.find(good);
        if (at != std::string::npos) {
            response.replace(at, good.size(), "Tank.Level=lots;");
        }
    });
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->addedVariable("Tank.Name");
    connection->start();
    // Three successful gets show the cycles go on after the bad value.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= 3; }));
    connection->stop();

    recorder.read([](const ConnectionRecorder &r) {
        // Tank.Level gets no value at all, while Tank.Name gets one per get, at least three, and
        // no get is reported failed.
        EXPECT_TRUE(r.values("Tank.Level").empty());
        EXPECT_GE(r.values("Tank.Name").size(), 3u);
        EXPECT_EQ(r.countStatus(GET, false), 0u);
        return 0;
    });
    // The dropped value is logged under getValue.
    EXPECT_TRUE(m_log.contains("caught error in getValue: "));
}

// Every exchange succeeds, but one value stops being renewed (its answers no longer read as a
// number): after the interval plus the time-out it is stale, while the others stay good.
TEST_F(ConnectionTest, ValueNotRenewedTurnsStaleWithoutAFailedExchange)
{
    // Staleness follows from the age of a value, not from failed exchanges. Once one value stops
    // converting, the recorder is told it is stale, while Tank.Name keeps being renewed.
    WatchedServer server(PLANT);
    // Atomic because the server thread reads it inside the rewrite while the test thread sets it.
    std::atomic<bool> spoilt{false};
    server.rewriteResponses([&spoilt](std::string_view, std::string &response) {
        const std::string good = "Tank.Level=20;";
        const auto at = response.find(good);
        if (spoilt && at != std::string::npos) {
            response.replace(at, good.size(), "Tank.Level=lots;");
        }
    });
    ConnectionSettings settings;
    settings.port = server.portText();
    // A short interval gives many cycles. Together with the 1000 ms time-out it gives the 1.1 s
    // lifetime named below.
    settings.intervalMs = 100;
    // Generous, so that no exchange fails on a loaded machine: the value's lifetime is 1.1 s.
    settings.timeoutMs = 1000;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->addedVariable("Tank.Name");
    connection->start();
    // Two good values first, so the variable is known to be renewed before spoiling starts.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.values("Tank.Level").size() >= 2; }));
    spoilt = true;
    // The result is held rather than asserted, so the stop runs before a failing ASSERT leaves the
    // test.
    const bool stale = recorder.waitFor(
        [](const ConnectionRecorder &r) { return r.reported("Tank.Level", vezed::Variable::QUALITY_STALE); });
    connection->stop();

    ASSERT_TRUE(stale) << "a value not renewed for the interval plus the time-out is stale";
    recorder.read([&](const ConnectionRecorder &r) {
        EXPECT_EQ(r.countStatus(GET, false), 0u) << "no exchange failed";
        EXPECT_FALSE(r.reported("Tank.Name", vezed::Variable::QUALITY_STALE)) << "renewed values stay good";
        // The last good value was taken a little before it reached the recorder.
        const auto lastGood = r.lastReceived("Tank.Level");
        for (const auto &report : r.qualities("Tank.Level")) {
            if (report.quality == vezed::Variable::QUALITY_STALE) {
                // The bound is the 1000 ms time-out, less than the 1.1 s lifetime. The margin
                // allows for the gap between the value being taken and it reaching the recorder.
                EXPECT_GE(report.at - lastGood, std::chrono::milliseconds(1000)) << "not before its lifetime ran out";
            }
        }
        return 0;
    });
}

// getAll turns each cycle's work into one get_all(), even with nothing registered. It also
// produces a single describe_all() at most, once something is registered.
TEST_F(ConnectionTest, DescribeAndGetAllAsksForEverythingEveryCycle)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    settings.getAll = true;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    // Started with no registration: the waits below prove that get_all() still runs every cycle.
    connection->start();
    // Nothing registered: still one get_all() per cycle, and never a describe.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= 2; }));
    // Registering after start leads to its description and then to a value carried by get_all.
    connection->addedVariable("Tank.Level");
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }));
    // The count of gets so far, so that two further full cycles can be awaited.
    const std::size_t gets = recorder.read([](const ConnectionRecorder &r) { return r.countStatus(GET, true); });
    ASSERT_TRUE(recorder.waitFor([&](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= gets + 2; }));
    connection->stop();

    const auto requests = server.requests();
    // One describe_all() across the whole run, though several cycles followed the registration.
    const auto describes = std::count(requests.begin(), requests.end(), std::string("describe_all();"));
    EXPECT_EQ(describes, 1);
    const auto gets_all = std::count(requests.begin(), requests.end(), std::string("get_all();"));
    // Every request except the one describe_all() was a get_all(), so no get(...) or credentials
    // request was sent.
    EXPECT_EQ(static_cast<std::size_t>(gets_all) + 1, requests.size());
    // A described variable's value arrives with get_all; the others of the server are not
    // registered and convert to nothing.
    recorder.read([](const ConnectionRecorder &r) {
        // Tank.Name is in each get_all answer but was never registered, so nothing is handed on
        // for it.
        EXPECT_TRUE(r.values("Tank.Name").empty());
        return 0;
    });
}

// A "get" answer is matched to the registry by name, whatever its order, and a variable
// removed while its "get" is in flight takes no value.
struct AnswerCase {
    // Names the generated test.
    const char *name;
    // Runs on the server's thread for every "get" request, with the connection at hand.
    std::function<void(vezed::Connection &, std::string &response)> rewrite;
    std::vector<QVariant> level; // values of Tank.Level the test expects, in any number
    // Whether the last get is expected to leave Tank.Level out, because it was removed.
    bool levelRemoved;
};

// Parameterised over the answer cases; it inherits the fixture's warning capture.
class ConnectionAnswerTest : public ConnectionTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConnectionAnswerTest, GetAnswerIsMatchedByName)
{
    const AnswerCase &c = GetParam();
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    // The callback captures c by reference, which is safe since GetParam's value lives through the
    // test. Only get requests are rewritten, so describes are answered unchanged.
    server.rewriteResponses([&c, &connection](std::string_view request, std::string &response) {
        if (startsWith(std::string(request), "get(")) {
            c.rewrite(*connection, response);
        }
    });
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->addedVariable("Tank.Mask");
    connection->start();
    // Three successful gets leave room for the answers after the rewrite, including gets made
    // after a removal.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= 3; }));
    connection->stop();

    recorder.read([&c](const ConnectionRecorder &r) {
        // Each received value must be one the case allows. How many there are is left open, since
        // the number of cycles varies.
        for (const QVariant &value : r.values("Tank.Level")) {
            EXPECT_NE(std::find(c.level.begin(), c.level.end(), value), c.level.end())
                << value.toString().toStdString();
        }
        // No value at all exactly when the case allows none.
        EXPECT_EQ(r.values("Tank.Level").empty(), c.level.empty());
        // In every case Tank.Mask is answered 0x11, and it must arrive as the unsigned 17.
        EXPECT_TRUE(r.received("Tank.Mask", QVariant(17u)));
        // Tank.Other was never asked for or registered, so an answer naming it hands on nothing.
        EXPECT_TRUE(r.values("Tank.Other").empty());
        EXPECT_EQ(r.countStatus(GET, false), 0u);
        return 0;
    });
    const auto operations = operationsOf(server.requests());
    // The last get names what the registry still holds: both variables, or only Tank.Mask after
    // the removal.
    EXPECT_EQ(operations.back(), c.levelRemoved ? "get(Tank.Mask;);" : "get(Tank.Level;Tank.Mask;);");
}

INSTANTIATE_TEST_SUITE_P(Orders, ConnectionAnswerTest,
                         ::testing::Values(AnswerCase{"Reversed",
                                                      [](vezed::Connection &, std::string &response) {
                                                          // The same two names in reverse order must still
                                                          // reach their own variables.
                                                          response = "get_resp(Tank.Mask=0x11;Tank.Level=21;);";
                                                      },
                                                      {QVariant(21)},
                                                      false},
                                           AnswerCase{"UnaskedNameInsteadOfAnAskedOne",
                                                      [](vezed::Connection &, std::string &response) {
                                                          // Tank.Level is not answered and an unasked name
                                                          // takes its place. Tank.Level therefore gets
                                                          // nothing, yet the get still succeeds.
                                                          response = "get_resp(Tank.Other=5;Tank.Mask=0x11;);";
                                                      },
                                                      {},
                                                      false},
                                           AnswerCase{"NameAnsweredTwice",
                                                      [](vezed::Connection &, std::string &response) {
                                                          // Both values for the repeated name are handed on,
                                                          // so Tank.Level may see 21 and 22.
                                                          response =
                                                              "get_resp(Tank.Level=21;Tank.Level=22;Tank.Mask=0x11;);";
                                                      },
                                                      {QVariant(21), QVariant(22)},
                                                      false},
                                           AnswerCase{"RemovedWhileInFlight",
                                                      [](vezed::Connection &connection, std::string &response) {
                                                          // The element goes while the answer naming it is on its way.
                                                          connection.removedVariable("Tank.Level");
                                                          // The answer still names Tank.Level, but the removal
                                                          // happened before it arrived, so no value is handed
                                                          // on, and later gets ask for Tank.Mask alone.
                                                          response = "get_resp(Tank.Level=21;Tank.Mask=0x11;);";
                                                      },
                                                      {},
                                                      true}),
                         [](const ::testing::TestParamInfo<AnswerCase> &param) {
                             // The case name becomes the test's suffix.
                             return std::string(param.param.name);
                         });

// Values are handed on in runs with the registry's lock released, so a receiver may change
// the registry meanwhile: removing a name the rest of the answer still carries.
TEST_F(ConnectionTest, ReceiverMayChangeTheRegistryWhileAnAnswerIsHandedOn)
{
    // Three times as many variables as values handed on per lock, so one answer is handed on in at
    // least three runs, with the lock released between them.
    const int count = static_cast<int>(vezed::Connection::VALUES_PER_LOCK) * 3;
    std::string json = R"({"demo": false, "variables": [)";
    for (int i = 0; i < count; ++i) {
        json += (i == 0 ? "" : ",");
        // Builds entries such as {"name": "V1000", "type": "T_INT", "default": "0"}, so each
        // variable's default equals its index i.
        json += R"({"name": "V)" + std::to_string(1000 + i) + R"(", "type": "T_INT", "default": ")" +
                std::to_string(i) + R"("})";
    }
    json += "]}";
    WatchedServer server(json);
    ConnectionSettings settings;
    settings.port = server.portText();
    auto connection = vezedtest::makeConnection(settings);
    // The last name in the answer, handed on in the final run, after the receiver has had a chance
    // to act.
    const QString last = QString("V%1").arg(1000 + count - 1);
    std::atomic<bool> removed{false};
    // A direct connection runs the lambda on the worker's thread while it hands on the answer. The
    // registry therefore changes between runs and not after the answer is done.
    QObject::connect(
        connection.get(), &vezed::Connection::variableReceived, connection.get(),
        [&](const QString &name, const QVariant &) {
            // exchange(true) makes only the first V1000 value act, even though the lambda runs
            // again in later cycles.
            if (name == "V1000" && !removed.exchange(true)) {
                // Removes a name the rest of this answer still carries, and adds a new undescribed
                // name, both from inside the receiver.
                connection->removedVariable(last);
                connection->addedVariable("V9999");
            }
        },
        Qt::DirectConnection);
    ConnectionRecorder recorder(*connection);
    for (int i = 0; i < count; ++i) {
        connection->addedVariable(QString("V%1").arg(1000 + i));
    }
    connection->start();
    // Two successful gets: the one changed mid-answer, and one after it with the new registry.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(GET, true) >= 2; }));
    connection->stop();

    EXPECT_TRUE(removed.load());
    recorder.read([&](const ConnectionRecorder &r) {
        // The removed name receives nothing, either from the answer under way or from later gets.
        EXPECT_TRUE(r.values(last).empty());
        // The neighbour before it still receives its default count-2, so the rest of the answer
        // went on after the registry changed.
        EXPECT_TRUE(r.received(QString("V%1").arg(1000 + count - 2), QVariant(count - 2)));
        // No get failed even though the registry changed while an answer was handed on.
        EXPECT_EQ(r.countStatus(GET, false), 0u);
        return 0;
    });
}

struct LoginCase {
    const char *name;
    const char *user;
    const char *password;
    bool write;                              // the test changes a value
    bool expectAuthorized;                   // the last authorized() value
    ConnectionOperation::Operation deniedOp; // an operation refused, or NUM for none
};

// Parameterised over the three users; it inherits the fixture's warning capture.
class ConnectionLoginTest : public ConnectionTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(ConnectionLoginTest, CredentialsDecideWhatTheOperatorMayDo)
{
    const LoginCase &c = GetParam();
    WatchedServer server(PLANT_WITH_USERS);
    ConnectionSettings settings;
    settings.port = server.portText();
    // Sets the credentials the worker sends. Every request after a salt fetch carries a proof made
    // from the password.
    settings.userName = c.user;
    settings.password = c.password;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();

    // A granted login is shown by the value arriving. A refused one is shown by three refusals,
    // which means three cycles, each one starting over with a new salt.
    if (c.expectAuthorized) {
        ASSERT_TRUE(
            recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }));
    } else {
        // Every cycle fetches a new salt and is refused again.
        ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countAccess(NUM, false) >= 3; }));
    }
    // Only cases with write set change a value and wait for the set to be either granted or
    // refused.
    if (c.write) {
        connection->changedVariable("Tank.Level", QVariant(99));
        // Any verdict on SET will do: the case decides later whether it was a grant or a refusal.
        ASSERT_TRUE(recorder.waitFor(
            [](const ConnectionRecorder &r) { return r.countAccess(SET, true) + r.countAccess(SET, false) >= 1; }));
    }
    connection->stop();

    recorder.read([&](const ConnectionRecorder &r) {
        // At least one authorized() report is made, and the last one matches the case: true for op
        // and viewer, false for the wrong password.
        EXPECT_FALSE(r.authorizations().empty());
        EXPECT_EQ(!r.authorizations().empty() && r.authorizations().back(), c.expectAuthorized);
        // The first exchange of a run fetches the salt, which proves nothing yet.
        EXPECT_GE(r.countAccess(NUM, false), 1u);
        // A case that names a refused operation must see it refused at least once; for viewer this
        // is SET.
        if (c.deniedOp != NUM) {
            EXPECT_GE(r.countAccess(c.deniedOp, false), 1u);
        }
        if (c.expectAuthorized) {
            EXPECT_GE(r.countAccess(GET, true), 1u);
        } else {
            // A refused login never gets a granted read, and no value reaches the recorder.
            EXPECT_EQ(r.countAccess(GET, true), 0u);
            EXPECT_TRUE(r.values("Tank.Level").empty());
        }
        return 0;
    });
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // The run opens with a bare salt fetch naming only the user.
    EXPECT_EQ(requests.front(), std::string("credentials(username=") + c.user + ";);");
    // Each salt serves one request: no password digest is sent twice.
    std::vector<std::string> proofs;
    for (const std::string &request : requests) {
        // Collects each "password=..." field up to its closing ';', which is the proof sent with
        // that request.
        const auto at = request.find("password=");
        if (at != std::string::npos) {
            proofs.push_back(request.substr(at, request.find(';', at) - at));
        }
    }
    // After sorting, adjacent_find finds no equal neighbours, so all proofs differ and no salt was
    // used twice.
    std::sort(proofs.begin(), proofs.end());
    EXPECT_EQ(std::adjacent_find(proofs.begin(), proofs.end()), proofs.end());
    // The viewer's refused write leaves the server at the default 20, while op's write reaches it
    // as 99.
    if (c.write && c.deniedOp == SET) {
        EXPECT_EQ(server.variables().read("Tank.Level"), "20");
    } else if (c.write) {
        EXPECT_EQ(server.variables().read("Tank.Level"), "99");
    }
}

// op with the right password gets full access. op with a wrong one is refused before any
// operation. viewer may read, but its write is refused.
INSTANTIATE_TEST_SUITE_P(Users, ConnectionLoginTest,
                         ::testing::Values(LoginCase{"operator", "op", "secret", true, true, NUM},
                                           LoginCase{"wrong_password", "op", "guess", false, false, NUM},
                                           LoginCase{"denied_write", "viewer", "look", true, true, SET}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(ConnectionTest, ServerKilledAndRestartedLosesNoPendingWrite)
{
    WatchedServer server(PLANT);
    ConnectionSettings settings;
    settings.port = server.portText();
    // A short time-out makes the exchanges with the stopped server fail quickly, cycle after
    // cycle.
    settings.timeoutMs = 300;
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }));

    // Stops the server but keeps its port and plant, so that restart() can bring it back where the
    // connection looks.
    server.stop();
    // Failed gets counted so far, so that three new ones can be awaited.
    const std::size_t failuresBefore =
        recorder.read([](const ConnectionRecorder &r) { return r.countStatus(GET, false); });
    ASSERT_TRUE(
        recorder.waitFor([&](const ConnectionRecorder &r) { return r.countStatus(GET, false) >= failuresBefore + 3; }));
    // The change is made while the server is away, so the write can only fail until the restart.
    connection->changedVariable("Tank.Level", QVariant(640));
    // While the server is away the write is attempted and fails, cycle after cycle.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(SET, false) >= 3; }));
    // No set has succeeded yet, so the write is still pending going into the restart.
    EXPECT_EQ(recorder.read([](const ConnectionRecorder &r) { return r.countStatus(SET, true); }), 0u);

    server.restart();
    // Exactly one successful set after the restart: the write survived every failure and went out
    // once.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(SET, true) == 1; }));
    connection->stop();
    // The server restarted with its variables as they were, and now holds the pending value.
    EXPECT_EQ(server.variables().read("Tank.Level"), "640");
    // Failures are reported for the operation that had work: the variable was described
    // before the stop, so never the description.
    EXPECT_EQ(recorder.read([](const ConnectionRecorder &r) { return r.countStatus(DESC, false); }), 0u);
}

// A failed exchange ends the salt's use: the server that answers next may be a new process that
// never issued it, so the first request afterwards fetches a new salt rather than sending a
// proof made with the old one.
TEST_F(ConnectionTest, AfterAFailedExchangeTheFirstRequestFetchesANewSalt)
{
    // The server has users, so every request needs a proof made from a salt.
    WatchedServer server(PLANT_WITH_USERS);
    ConnectionSettings settings;
    settings.port = server.portText();
    settings.timeoutMs = 300;
    settings.userName = "op";
    settings.password = "secret";
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    // A granted get shows a salt in use before the server is stopped.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countAccess(GET, true) >= 1; }));

    // Counts every failed status of any operation, since the first exchange that fails after the
    // stop could be any of them.
    const auto failures = [](const ConnectionRecorder &r) {
        return std::count_if(r.status().begin(), r.status().end(), [](const auto &s) { return !s.success; });
    };
    const auto failuresBefore = recorder.read(failures);
    server.stop();
    // At least one exchange has failed against the stopped server, so the salt's use must have
    // ended.
    ASSERT_TRUE(recorder.waitFor([&](const ConnectionRecorder &r) { return failures(r) > failuresBefore; }));
    // Nothing reaches a stopped server: what it records from here on came after the restart.
    const std::size_t before = server.requests().size();
    const std::size_t grantedBefore =
        recorder.read([](const ConnectionRecorder &r) { return r.countAccess(GET, true); });
    // The server comes back as a process with new credential state, so proofs made from the old
    // salt would be refused.
    server.restartWithFreshCredentials();
    ASSERT_TRUE(
        recorder.waitFor([&](const ConnectionRecorder &r) { return r.countAccess(GET, true) > grantedBefore; }));
    connection->stop();

    const auto requests = server.requests();
    ASSERT_GT(requests.size(), before);
    // The first request the restarted server sees is a bare salt fetch, with no proof made from
    // the old salt.
    EXPECT_EQ(requests[before], "credentials(username=op;);");
}

TEST_F(ConnectionTest, UnreachableServerFailsTheFirstOperationEveryCycleAndStopsPromptly)
{
    // A port nobody listens on: take one from a server that is gone.
    std::uint16_t port = 0;
    {
        // The server goes at the end of this scope, and its port goes with it, so nothing listens
        // there afterwards.
        WatchedServer gone(PLANT);
        port = gone.port();
    }
    ConnectionSettings settings;
    settings.port = QString::number(port);
    // An hour between cycles: a stop that waited for the next one would hold the test until
    // its time limit.
    settings.intervalMs = 3'600'000;
    // Connects to the dead port, so each cycle's first exchange fails.
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    // The first operation of the cycle is a describe, since Tank.Level is undescribed, and it
    // fails to connect.
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.countStatus(DESC, false) == 1; }));
    // Destroying the connection must stop the worker at once, not after the hour-long interval;
    // otherwise the test would hang until its time limit.
    connection.reset();
    recorder.read([](const ConnectionRecorder &r) {
        // Exactly one status: the failed describe ended the cycle, so no get followed it, and no
        // second cycle began.
        EXPECT_EQ(r.status().size(), 1u);
        return 0;
    });
    // The log names the operation that failed.
    EXPECT_TRUE(m_log.contains("caught error in Connection (operation: describe): "));
}

// The registry alone, with no server: the connection is never started, so port "1" is never
// contacted.
TEST_F(ConnectionTest, RegistryCountsElementsPerName)
{
    vezedtest::LogCapture trace(common::LogLevel::Trace);
    ConnectionSettings settings;
    settings.port = "1";
    auto connection = vezedtest::makeConnection(settings);
    // Two elements register the same name, so its count is 2.
    connection->addedVariable("A.b");
    connection->addedVariable("A.b");
    // The first removal only lowers the count to 1, and the trace shows it.
    connection->removedVariable("A.b");
    EXPECT_TRUE(trace.contains("removedVariable() - decreased reference counter - A.b"));
    // The second removal brings the count to zero and removes the name.
    connection->removedVariable("A.b");
    EXPECT_TRUE(trace.contains("removedVariable() - A.b"));
    // A value for a name without elements is dropped; a later registration starts clean.
    connection->changedVariable("A.b", QVariant(5));
    // Removing a name no longer registered leaves it unknown, so its type is T_UNKNOWN.
    connection->removedVariable("A.b");
    EXPECT_EQ(connection->getType("A.b"), vxbase::T_UNKNOWN);
}

struct ConversionCase {
    const char *text;
    vxbase::Type type;
    QVariant expected; // invalid: dropped
};

// Runs the conversion from received text on its own, without a connection. Each case checks both
// the value and its exact type.
TEST(ConnectionValueTest, ReceivedTextBecomesTheValueOfTheDescribedType)
{
    // A capture at Critical for the test's span. No check here reads it.
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    // Covers each type at its extreme, such as 4294967295 and 18446744073709551615, which are the
    // largest unsigned 32-bit and 64-bit values, and hex text with leading zeros. It also covers
    // UTF-8 text with specials. T_UNKNOWN and non-numeric text both give an invalid QVariant.
    const ConversionCase cases[] = {
        {"-42", vxbase::T_INT, QVariant(-42)},
        {"4294967295", vxbase::T_UINT, QVariant(4294967295u)},
        {"0x000000ff", vxbase::T_UINTHEX, QVariant(255u)},
        {"-9000000000", vxbase::T_LONGLONG, QVariant(qlonglong(-9000000000LL))},
        {"18446744073709551615", vxbase::T_ULONGLONG, QVariant(qulonglong(18446744073709551615ULL))},
        {"0x0000000000000010", vxbase::T_ULONGLONGHEX, QVariant(qulonglong(16))},
        {"Zürich; \"quoted\"", vxbase::T_STRING, QVariant(QString::fromUtf8("Zürich; \"quoted\""))},
        {"12", vxbase::T_UNKNOWN, QVariant()},
        {"twelve", vxbase::T_INT, QVariant()},
    };
    for (const auto &c : cases) {
        const QVariant value = vezed::Connection::getValueFromString(c.text, c.type);
        EXPECT_EQ(value, c.expected) << c.text;
        // The type id is checked too, since QVariant equality could match across types; 0x000000ff
        // must be UInt 255.
        EXPECT_EQ(value.typeId(), c.expected.typeId()) << c.text;
    }
}

// What a rediscovery makes of the answers it heard: the uid is learnt only from the configured
// address, and another address that claims the application with it is only offered to a person,
// unless the profile lists it.
struct FollowCase {
    // Names the case in SCOPED_TRACE.
    const char *name;
    const char *configuredHost; // port 3001
    // An empty uid means none is configured and one may be learnt.
    const char *uid;            // from the settings
    std::vector<vxprotocol::v2::DiscoveryInfo> answers;
    // Where the locator points after both runs.
    const char *hostAfter;
    const char *portAfter;
    // The uid the locator holds after both runs, whether configured, learnt or still empty.
    const char *uidAfter;
    bool refused;                          // a "not following" Warning, once for both runs
    std::vector<std::string> warningHolds; // one Warning holds all of these
    const char *info;                      // an Info record holds this; null: no Info
    const char *followable = nullptr;      // the profile's list of addresses followed unasked
    const char *offered = nullptr;         // the address waiting for a person afterwards
};

// One discovery answer from application name at ip, offering a single vxprotocol service on port
// with the given version. Name and version default to what the settings expect, so a case changes
// them only to test a mismatch.
vxprotocol::v2::DiscoveryInfo answer(const char *uid, const char *ip, const char *port, const char *name = "plant",
                                     const char *version = "1.0")
{
    return {name, "vezude-sim", "5.1.2", uid, ip, {{port, "vxprotocol", version, false}}};
}

// Counts the records at level whose text contains text. An empty text is found in every line, so
// it counts every record at that level.
std::size_t countRecords(const vezedtest::LogCapture &log, common::LogLevel level, const std::string &text)
{
    const auto records = log.records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const auto &record) {
        return record.level == level && record.line.find(text) != std::string::npos;
    }));
}

// True if any single record at level contains every piece, so the tests can check that parts
// appear together in one message.
bool oneRecordHoldsAll(const vezedtest::LogCapture &log, common::LogLevel level, const std::vector<std::string> &pieces)
{
    const auto records = log.records();
    return std::any_of(records.begin(), records.end(), [&](const auto &record) {
        return record.level == level && std::all_of(pieces.begin(), pieces.end(), [&](const std::string &piece) {
                   return record.line.find(piece) != std::string::npos;
               });
    });
}

// Each case gives the locator a configured address, maybe a uid and a follow list, and the answers
// heard. It checks where the locator points after two rediscoveries, what uid it holds, and what
// it logged and offered.
TEST(ConnectionServerLocatorTest, AnswersMoveTheConnectionOnlyToTheSameServer)
{
    const char *const U = "uid-plant";
    const char *const V = "uid-other";
    // Cases cover learning a uid only from the configured host and port, its application name and
    // protocol version, and ambiguity, where two claimants or two addresses move nothing. They
    // also cover offering a new address to a person, following listed hosts or exact host:port
    // entries unasked, and the configured address winning over any copy.
    const FollowCase cases[] = {
        {"uid learnt at the configured address",
         "127.0.0.2",
         "",
         {answer(U, "127.0.0.2", "3001")},
         "127.0.0.2",
         "3001",
         U,
         false,
         {},
         "the server at 127.0.0.2:3001 is known by its uid uid-plant"},
        {"uid learnt at the address a host name stands for",
         "localhost",
         "",
         {answer(U, "127.0.0.1", "3001")},
         "localhost",
         "3001",
         U,
         false,
         {},
         "known by its uid uid-plant"},
        {"no uid learnt from another port of the configured host",
         "127.0.0.2",
         "",
         {answer(U, "127.0.0.2", "3002")},
         "127.0.0.2",
         "3001",
         "",
         true,
         {"identity is unknown", "uid-plant at 127.0.0.2:3002"},
         nullptr},
        {"no uid learnt from an application of another name",
         "127.0.0.2",
         "",
         {answer(U, "127.0.0.2", "3001", "other")},
         "127.0.0.2",
         "3001",
         "",
         false,
         {},
         nullptr},
        {"no uid learnt from another protocol version",
         "127.0.0.2",
         "",
         {answer(U, "127.0.0.2", "3001", "plant", "2.0")},
         "127.0.0.2",
         "3001",
         "",
         false,
         {},
         nullptr},
        {"the server's new address waits for a person",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"not following the server uid-plant to 127.0.0.5:3002 until a person says so", "instead of 127.0.0.2:3001"},
         nullptr,
         nullptr,
         "127.0.0.5:3002"},
        {"a server heard on two networks is one claimant",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002"), answer(U, "127.0.0.5", "3002")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"to 127.0.0.5:3002 until a person says so"},
         nullptr,
         nullptr,
         "127.0.0.5:3002"},
        {"a listed address is followed without asking",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002")},
         "127.0.0.5",
         "3002",
         U,
         false,
         {},
         "following the server uid-plant from 127.0.0.2:3001 to 127.0.0.5:3002 without asking",
         "10.1.1.1, 127.0.0.5:3002"},
        {"a listed host is followed on any port",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002")},
         "127.0.0.5",
         "3002",
         U,
         false,
         {},
         "without asking",
         "127.0.0.5"},
        {"a listed host on another port waits for a person",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"until a person says so"},
         nullptr,
         "127.0.0.5:3009",
         "127.0.0.5:3002"},
        {"a listed address is no prefix of another",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.50", "3002")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"until a person says so"},
         nullptr,
         "127.0.0.5, , 127.0.0.5:300",
         "127.0.0.50:3002"},
        {"the listed one of two addresses is followed",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.6", "3002"), answer(U, "127.0.0.5", "3002")},
         "127.0.0.5",
         "3002",
         U,
         false,
         {},
         "to 127.0.0.5:3002 without asking",
         "127.0.0.5"},
        {"the configured address wins over a copy of its uid",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002"), answer(U, "127.0.0.2", "3001")},
         "127.0.0.2",
         "3001",
         U,
         false,
         {},
         nullptr},
        {"a listed address does not win over the configured one",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002"), answer(U, "127.0.0.2", "3001")},
         "127.0.0.2",
         "3001",
         U,
         false,
         {},
         nullptr,
         "127.0.0.5"},
        {"another uid alone is not followed",
         "127.0.0.2",
         U,
         {answer(V, "127.0.0.3", "3001")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"not following the server uid-plant", "uid-other at 127.0.0.3:3001"},
         nullptr},
        {"two uids claiming the name move nothing",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.5", "3002"), answer(V, "127.0.0.3", "3001")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"uid-plant at 127.0.0.5:3002", "uid-other at 127.0.0.3:3001"},
         nullptr},
        {"an answer without uid is another claimant",
         "127.0.0.2",
         U,
         {answer("", "127.0.0.3", "3001")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"(no uid) at 127.0.0.3:3001"},
         nullptr},
        {"one uid from two addresses moves nothing",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.6", "3002"), answer(U, "127.0.0.5", "3002")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"more than one address", "uid-plant at 127.0.0.5:3002", "uid-plant at 127.0.0.6:3002"},
         nullptr},
        {"the server where it is stays",
         "127.0.0.2",
         U,
         {answer(U, "127.0.0.2", "3001")},
         "127.0.0.2",
         "3001",
         U,
         false,
         {},
         nullptr},
        {"a learnt uid is not lost to a rival",
         "127.0.0.2",
         "",
         {answer(V, "127.0.0.3", "3001"), answer(U, "127.0.0.2", "3001")},
         "127.0.0.2",
         "3001",
         U,
         true,
         {"uid-other at 127.0.0.3:3001", "uid-plant at 127.0.0.2:3001"},
         "known by its uid uid-plant"},
        {"two uids at the configured address teach nothing",
         "127.0.0.2",
         "",
         {answer(U, "127.0.0.2", "3001"), answer(V, "127.0.0.2", "3001")},
         "127.0.0.2",
         "3001",
         "",
         true,
         {"uid is not learnt", "uid-other at 127.0.0.2:3001", "uid-plant at 127.0.0.2:3001"},
         nullptr},
    };
    for (const FollowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case, at Info, so counts start from zero and hold both Info and
        // Warning records.
        vezedtest::LogCapture log(common::LogLevel::Info);
        vezed::ConnectionSettings settings;
        settings.hostName = c.configuredHost;
        settings.portNumber = "3001";
        settings.appName = "plant";
        settings.appUid = c.uid;
        if (c.followable != nullptr) {
            settings.followWithoutAsking = QString(c.followable).split(", ");
        }
        // The locator starts at the configured host and port 3001.
        vezed::ServerLocator locator(settings);
        // Two rediscoveries hearing the same: a refusal is named once, a move made once.
        for (int run = 0; run < 2; ++run) {
            // Learning comes before following in each run, as a rediscovery would do it. Two
            // identical runs check that a refusal is warned about once and a move is made once.
            locator.learnUidFrom(c.answers);
            locator.followFrom(c.answers);
        }
        EXPECT_EQ(locator.currentHost(), c.hostAfter);
        EXPECT_EQ(locator.currentPort(), c.portAfter);
        EXPECT_EQ(locator.serverUid(), c.uidAfter);
        // A refusal warning appears once for both runs when the case expects one, and not at all
        // otherwise.
        EXPECT_EQ(countRecords(log, common::LogLevel::Warning, "rediscovery: not following"), c.refused ? 1u : 0u);
        if (!c.warningHolds.empty()) {
            EXPECT_TRUE(oneRecordHoldsAll(log, common::LogLevel::Warning, c.warningHolds));
        }
        // A case with no Info text searches for the empty text, which counts every Info record, so
        // that case requires no Info at all.
        EXPECT_EQ(countRecords(log, common::LogLevel::Info, c.info == nullptr ? "" : c.info), c.info ? 1u : 0u);
        const auto offered = locator.offered();
        // An offer is shown as host:port; no offer is an empty string, matching a null c.offered.
        EXPECT_EQ(offered ? offered->host + ":" + offered->port : std::string(), c.offered == nullptr ? "" : c.offered);
    }
}

// What a person's choice does to an offered address: only a Follow of the address still on
// offer moves the connection, and the configured address takes it back whenever it answers.
// An offer stands only while the uid answers there alone: once a later rediscovery hears a
// copy elsewhere (or another uid, or the configured address) it is taken back, and a Follow
// tapped on the older banner goes nowhere.
TEST(ConnectionServerLocatorTest, OnlyTheAddressOnOfferIsFollowedWhenAPersonSaysSo)
{
    using Address = vezed::ServerLocator::Address;
    using Outcome = vezed::ServerLocator::Outcome;
    // The address every case first offers: the configured uid answering only there.
    const Address offer{"127.0.0.5", "3002"};
    struct ChoiceCase {
        const char *name;
        // Whether withdrawOffer() runs before the person's choice, as when the configured address
        // answers again.
        bool withdrawnFirst;   // the configured address answered before the choice
        Address approved;      // what the person followed
        const char *hostAfter; // after the choice
        // Text that exactly one Info record must hold after the choice.
        const char *record;    // an Info record holds this
        // What a rediscovery between the offer and the choice heard, and made of it.
        std::vector<vxprotocol::v2::DiscoveryInfo> later = {};
        // The outcome expected from that later rediscovery; unchanged for cases without one.
        Outcome laterOutcome = Outcome::UNCHANGED;
    };
    const ChoiceCase cases[] = {
        {"the address on offer is followed", false, offer, "127.0.0.5", "a person chose to"},
        {"another address is not followed",
         false,
         {"127.0.0.3", "3002"},
         "127.0.0.2",
         "not following the server to 127.0.0.3:3002"},
        {"another port is not followed", false, {"127.0.0.5", "3001"}, "127.0.0.2", "not following"},
        {"a withdrawn offer is not followed", true, offer, "127.0.0.2", "not following the server to 127.0.0.5:3002"},
        {"an offer heard again is followed",
         false,
         offer,
         "127.0.0.5",
         "a person chose to",
         {answer("uid-plant", "127.0.0.5", "3002")}},
        {"an offer whose uid now answers elsewhere too is not followed",
         false,
         offer,
         "127.0.0.2",
         "127.0.0.5:3002 is no longer offered: it answers from more than one address",
         {answer("uid-plant", "127.0.0.5", "3002"), answer("uid-plant", "127.0.0.6", "3002")},
         Outcome::WITHDRAWN},
        {"an offer beside another uid is not followed",
         false,
         offer,
         "127.0.0.2",
         "127.0.0.5:3002 is no longer offered: application \"plant\" is claimed by",
         {answer("uid-plant", "127.0.0.5", "3002"), answer("uid-other", "127.0.0.3", "3001")},
         Outcome::WITHDRAWN},
        {"an offer the configured address answers beside is not followed",
         false,
         offer,
         "127.0.0.2",
         "127.0.0.5:3002 is no longer offered: the server answers where the connection is",
         {answer("uid-plant", "127.0.0.5", "3002"), answer("uid-plant", "127.0.0.2", "3001")},
         Outcome::WITHDRAWN},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        vezedtest::LogCapture log(common::LogLevel::Info);
        vezed::ConnectionSettings settings;
        settings.hostName = "127.0.0.2";
        settings.portNumber = "3001";
        settings.appName = "plant";
        settings.appUid = "uid-plant";
        vezed::ServerLocator locator(settings);
        // The uid answers only at a new address that is not listed for following, so the first
        // rediscovery offers it and does not move.
        ASSERT_EQ(locator.followFrom({answer("uid-plant", "127.0.0.5", "3002")}),
                  vezed::ServerLocator::Outcome::OFFERED);
        // The report gives the application, uid, both addresses and the time passed in, 1234, for
        // showing to a person.
        const vezed::MovedServerReport report = locator.offerReport(1234);
        EXPECT_EQ(report.name, "plant");
        EXPECT_EQ(report.uid, "uid-plant");
        EXPECT_EQ(report.configuredAddress(), "127.0.0.2:3001");
        EXPECT_EQ(report.foundAddress(), "127.0.0.5:3002");
        EXPECT_EQ(report.foundAtMs, 1234);
        if (c.withdrawnFirst) {
            // Withdrawing an offer that stands reports true.
            EXPECT_TRUE(locator.withdrawOffer());
        }
        if (!c.later.empty()) {
            // A later rediscovery that hears the same address alone leaves the offer standing. A
            // copy elsewhere, a rival uid or the configured address withdraws it.
            EXPECT_EQ(locator.followFrom(c.later), c.laterOutcome);
        }
        // Nothing moves before a choice is made.
        EXPECT_FALSE(locator.takeApprovedMove()) << "nothing moves before a person chooses";
        // The person's choice is recorded here; it takes effect only if it names the address still
        // on offer.
        locator.approveMove(c.approved);
        // takeApprovedMove reports a move exactly when the host changed to the offered one; every
        // other case stays at 127.0.0.2.
        EXPECT_EQ(locator.takeApprovedMove(), std::string(c.hostAfter) != "127.0.0.2");
        EXPECT_EQ(locator.currentHost(), c.hostAfter);
        // Once taken, the approval is gone, so a second look finds nothing.
        EXPECT_FALSE(locator.approvedMove()) << "a choice is taken once";
        // One Info record explains what the choice did, whether followed or not.
        EXPECT_EQ(countRecords(log, common::LogLevel::Info, c.record), 1u);
        // Whatever was followed, the configured address takes the connection back.
        EXPECT_EQ(locator.returnToConfigured(), std::string(c.hostAfter) != "127.0.0.2");
        EXPECT_TRUE(locator.atConfigured());
        EXPECT_EQ(locator.currentPort(), "3001");
    }
}

} // namespace
