/*
 * Drives the request handler directly with message text and compares exact response text, with no
 * network involved. Server builds a handler over a table filled from smallConfig and a credentials
 * book holding op, who may read and write, and viewer, who may only read. A table of cases covers
 * reading, describing, writing, several commands in one message, malformed input and the three
 * credentials modes. A second test walks through the salted login handshake and the access rights
 * it grants.
 */
#include "RequestHandler.h"

#include "SimTestSupport.h"
#include "Simulator.h"

#include "vxprotocol/utils/Cr.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vezedtest {

using vezudesim::CredentialsMode;
using vxprotocol::utils::Cr;

namespace {

// Members are built in declaration order, so m_config, m_table and m_book exist before m_handler.
// fill() loads the table inside the handler's initializer. Users are added only after the handler
// is built, and the tests rely on the handler finding them through the book it holds.
class Server {
public:
    explicit Server(CredentialsMode mode) : m_config(smallConfig()), m_handler(fill(), m_book, mode)
    {
        m_book.addUser("op", "secret", true, true);
        m_book.addUser("viewer", "view", true, false);
    }

    std::string ask(const std::string &request) { return m_handler.handle(request); }

    std::string login(const std::string &user, const std::string &password, const std::string &operation)
    {
        // The size check also holds for a name missing from the book, as the "nobody" login below
        // shows, so a salt request does not reveal whether a user exists.
        const std::string salt = saltIn(ask("credentials(username=" + user + ";);"));
        EXPECT_EQ(salt.size(), 40u);
        // The proof is derived from the password and the salt just fetched, and the operation
        // rides in the same message as the credentials.
        return ask("credentials(username=" + user + ";password=" + Cr::pps(Cr::ep(password), salt) + ";);" + operation);
    }

private:
    vezudesim::VariableTable &fill()
    {
        for (const auto &variable : m_config.variables) {
            m_table.add(variable);
        }
        return m_table;
    }

    vezudesim::SimConfig m_config;
    vezudesim::VariableTable m_table;
    vezudesim::CredentialsBook m_book;
    vezudesim::RequestHandler m_handler;
};

struct ExchangeCase {
    const char *title;
    CredentialsMode mode;
    std::vector<std::pair<std::string, std::string>> exchanges; // request, exact response
};

} // namespace

TEST(RequestHandler, AnswersAsAServerService)
{
    // Values containing ';' come back escaped, so "x;y" reads as "x\;y". Unknown names are dropped
    // from get and describe. Each assignment in a set gets its own verdict, and an unknown name
    // gets none. get_all lists RO before T1, which is not the configuration order.
    const std::vector<ExchangeCase> cases = {
        {"get of known, read-only and unknown names",
         CredentialsMode::UNKNOWN,
         {{"get(T1;RO;nope;);", "get_resp(T1=20;RO=x\\;y;);"}, {"get_all();", "get_resp(RO=x\\;y;T1=20;);"}}},
        {"describe",
         CredentialsMode::UNKNOWN,
         {{"describe(T1;nope;);",
           R"(describe_resp(T1={"group":"hall","type":"T_INT","rd":1,"wr":1,"flags":0,"min":"0","max":"100","default":"20"};);)"}}},
        {"writes are checked one by one",
         CredentialsMode::UNKNOWN,
         {{"set(T1=55;RO=z;T1=101;T1=abc;nope=1;);", "set_resp(T1=ok;RO=read_only;T1=out_of_range;T1=bad_value;);"},
          {"get(T1;RO;);", "get_resp(T1=55;RO=x\\;y;);"}}},
        {"several operations in one message",
         CredentialsMode::UNKNOWN,
         {{"set(T1=7;);get(T1;);", "set_resp(T1=ok;);get_resp(T1=7;);"}}},
        {"unknown command and unknown credentials",
         CredentialsMode::UNKNOWN,
         {{"reboot();", "error(no_command=reboot;);"},
          {"credentials(username=op;);get(T1;);", "get_resp(T1=20;);error(no_command=credentials;);"}}},
        {"malformed text", CredentialsMode::UNKNOWN, {{"get(T1", "error(malformed_message=1;);"}}},
        // A value ending in a backslash swallows the delimiter after it: the message splits,
        // but the command's list does not.
        {"malformed expression list",
         CredentialsMode::UNKNOWN,
         {{"set(T1=7;RO=C:\\;);", "error(malformed_message=1;);"}, {"get(RO;);", "get_resp(RO=x\\;y;);"}}},
        {"credentials disabled",
         CredentialsMode::DISABLED,
         {{"credentials(username=op;password=x;);get(T1;);", "get_resp(T1=20;);error(credentials_disabled=1;);"},
          {"get(T1;);", "get_resp(T1=20;);"}}},
        {"credentials required",
         CredentialsMode::REQUIRED,
         {{"get(T1;);", "error(unauthorized_access=1;);"},
          {"credentials(username=op;password=00;);get(T1;);", "error(unauthorized_access=1;);"},
          {"credentials(password=00;);get(T1;);", "error(unauthorized_access=1;);"}}},
    };
    for (const ExchangeCase &c : cases) {
        SCOPED_TRACE(c.title);
        LogCapture quiet(common::LogLevel::Critical);
        // A fresh server per case keeps one case's writes out of the next. Exchanges within a case
        // share state, so a set is visible to the following get.
        Server server(c.mode);
        for (const auto &[request, response] : c.exchanges) {
            EXPECT_EQ(server.ask(request), response) << request;
        }
    }
}

TEST(RequestHandler, SaltedProofIsAcceptedOnceAndRightsApply)
{
    LogCapture quiet(common::LogLevel::Critical);
    Server server(CredentialsMode::REQUIRED);

    const std::string fetched = server.ask("credentials(username=op;);");
    // saltIn extracts the hex salt so the whole response can still be compared exactly.
    ASSERT_EQ(fetched, "credentials_resp(salt=" + saltIn(fetched) + ";);");

    const std::string proof = Cr::pps(Cr::ep("secret"), saltIn(fetched));
    const std::string request = "credentials(username=op;password=" + proof + ";);set(T1=9;);";
    const std::string granted = server.ask(request);
    // When access is granted, the operation's result comes before the fresh salt.
    EXPECT_EQ(granted, "set_resp(T1=ok;);credentials_resp(salt=" + saltIn(granted) + ";);");
    EXPECT_NE(saltIn(granted), saltIn(fetched)) << "every response brings a fresh salt";

    // The same text reuses a salt the handler no longer accepts.
    EXPECT_EQ(server.ask(request), "error(unauthorized_access=1;);") << "a proof cannot be replayed";

    const std::string denied = server.login("viewer", "view", "set(T1=10;);");
    // On a refused write, the fresh salt comes first and the error follows, which is the reverse
    // of the granted order.
    EXPECT_EQ(denied, "credentials_resp(salt=" + saltIn(denied) + ";);error(access_denied=set;);");
    const std::string read = server.login("viewer", "view", "get(T1;);");
    EXPECT_EQ(read, "get_resp(T1=9;);credentials_resp(salt=" + saltIn(read) + ";);");

    // A wrong password and an unknown user produce the same error, so the answer does not tell
    // them apart.
    EXPECT_EQ(server.login("op", "wrong", "get(T1;);"), "error(unauthorized_access=1;);");
    EXPECT_EQ(server.login("nobody", "secret", "get(T1;);"), "error(unauthorized_access=1;);");
    // An operation sent with a salt request waits for the proof.
    const std::string early = server.ask("credentials(username=op;);get(T1;);");
    EXPECT_EQ(early, "credentials_resp(salt=" + saltIn(early) + ";);error(unauthorized_access=1;);");
}

} // namespace vezedtest
