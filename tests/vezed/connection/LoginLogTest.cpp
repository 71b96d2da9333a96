// A whole login logged at the lowest level: the exchanges stay readable, but no record, text
// or hex dump, shows the password digest, its scrambled form or a proof the client sent.
#include "ConnectionTestSupport.h"

#include "LogCapture.h"

#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/utils/Cr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vezed::ConnectionOperation;
using vezedtest::ConnectionRecorder;

namespace {

// One user whose name and password the connection is given below, and one variable with default
// 20; the test waits for that value and then writes 99, so the captured log covers the login, a
// read and a write.
const char *const PLANT_WITH_LOGIN = R"({"demo": false,
    "users": [{"name": "op", "password": "secret"}],
    "variables": [{"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"}]})";

// The form a hex dump gives the bytes of `text`.
std::string hexDumpOf(const std::string &text)
{
    // Each byte becomes two lowercase hex digits and a space: "pa" gives "70 61 ".
    static constexpr char HEX[] = "0123456789abcdef";
    std::string dump;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        dump += {HEX[byte >> 4], HEX[byte & 0x0F], ' '};
    }
    return dump;
}

TEST(LoginLog, NoSecretInAnyRecordAtTheLowestLevel)
{
    // Capturing from TraceLo down means every record is kept, including the ones that dump an
    // exchange as hex.
    vezedtest::LogCapture log(common::LogLevel::TraceLo);
    vezedtest::WatchedServer server(PLANT_WITH_LOGIN);
    vezedtest::ConnectionSettings settings;
    settings.port = server.portText();
    settings.userName = "op";
    settings.password = "secret";
    auto connection = vezedtest::makeConnection(settings);
    ConnectionRecorder recorder(*connection);
    connection->addedVariable("Tank.Level");
    connection->start();
    ASSERT_TRUE(recorder.waitFor([](const ConnectionRecorder &r) { return r.received("Tank.Level", QVariant(20)); }));
    connection->changedVariable("Tank.Level", QVariant(99));
    // Waiting for a successful set as well as the read means the captured records span a whole
    // session, not only the handshake.
    ASSERT_TRUE(recorder.waitFor(
        [](const ConnectionRecorder &r) { return r.countAccess(ConnectionOperation::OPERATION_SET, true) >= 1; }));
    connection->stop();

    // The list starts with the Cr::ep result of the password and its encrypt form.
    const std::string digest = vxprotocol::utils::Cr::ep("secret");
    std::vector<std::string> secrets{digest, common::helpers::encrypt(digest)};
    for (const std::string &request : server.requests()) {
        // Each search resumes one past the last hit, so every "password=" in a request adds its
        // own entry.
        for (auto at = request.find("password="); at != std::string::npos; at = request.find("password=", at + 1)) {
            const auto start = at + std::string("password=").size();
            // The value runs up to the next ';' or ')'. If neither follows, find_first_of gives
            // npos and substr keeps the rest of the request.
            secrets.push_back(request.substr(start, request.find_first_of(";)", start) - start));
        }
    }
    // The two computed entries make two, so four or more means at least two values were taken from
    // the requests.
    ASSERT_GE(secrets.size(), 4u) << "the login sent no proofs to look for";

    bool sawTextExchange = false;
    bool sawHexExchange = false;
    for (const auto &record : log.records()) {
        for (const std::string &secret : secrets) {
            ASSERT_EQ(record.line.find(secret), std::string::npos) << record.line;
            ASSERT_EQ(record.line.find(hexDumpOf(secret)), std::string::npos) << record.line;
        }
        sawTextExchange =
            sawTextExchange || record.line.find("credentials(username=op;password=*") != std::string::npos;
        // The text checked for is the hex of "password=" followed by "** ". It shows that the byte
        // after "password=" is printed as asterisks instead of hex digits.
        sawHexExchange = sawHexExchange || record.line.find(hexDumpOf("password=") + "** ") != std::string::npos;
    }
    // The records were there, with the rest of the exchange readable.
    EXPECT_TRUE(sawTextExchange);
    EXPECT_TRUE(sawHexExchange);
}

} // namespace
