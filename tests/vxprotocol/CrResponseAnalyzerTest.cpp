/*
 * Drives CrResponseAnalyzer with pairs of query and response frames, each parsed into commands by
 * Message. It checks the flag set that analyze returns and the salt that getSalt reads afterwards.
 * One table of cases covers password login, salt fetches, denied reads and writes, servers that
 * lack or disable the credentials command, and malformed queries. A second table sends malformed
 * queries against one fixed response and looks, through LogCapture, for the exact Notice text the
 * analyzer logs for each defect.
 */
#include "vxprotocol/utils/CrResponseAnalyzer.h"

#include "vxprotocol/Message.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vezedtest {

using namespace vxprotocol::utils;

namespace {

// Parses a whole frame and returns its commands in order, because analyze takes the query and the
// response as command vectors rather than text.
std::vector<vxprotocol::Command> commands(const std::string &message)
{
    std::vector<vxprotocol::Command> result;
    vxprotocol::Message(message).getCommands(result);
    return result;
}

} // namespace

// One row of the table. The expected flags are the bitwise OR of the CRF_ constants, and an empty
// salt means the case expects no salt to be recorded.
struct AnalyzerCase {
    const char *title;
    std::string query;
    std::string response;
    unsigned flags;
    std::string salt;
};

TEST(CrResponseAnalyzer, ClassifiesWhatTheServerSaid)
{
    // The same unauthorized_access error yields CRF_WRONG_PASSWORD only with this query; with a
    // query that carries no credentials it gives CRF_UNAUTHORIZED_ACCESS alone.
    const std::string withPassword = "credentials(username=op;password=0123;);get(a;);";
    // In the denied rows the flag depends on the r-value of access_denied: set gives the write
    // flag, describe_all gives the read flag, and foo gives neither but adds CRF_MALFORMED. The
    // last row expects the first salt expression of credentials_resp, with its escaped semicolon
    // turned back into ';'.
    const std::vector<AnalyzerCase> cases = {
        {"authorized with a new salt", withPassword, "credentials_resp(salt=s2;);get_resp(a=1;);",
         CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED | CRF_SALT_RECEIVED, "s2"},
        {"wrong password", withPassword, "error(unauthorized_access=x;);", CRF_UNAUTHORIZED_ACCESS | CRF_WRONG_PASSWORD,
         ""},
        {"write denied with a new salt", "credentials(username=op;password=0123;);set(a=1;);",
         "error(access_denied=set;);credentials_resp(salt=s3;);",
         CRF_WRITE_ACCESS_DENIED | CRF_SALT_RECEIVED | CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED, "s3"},
        {"read denied", withPassword, "error(access_denied=describe_all;);credentials_resp(salt=s4;);",
         CRF_READ_ACCESS_DENIED | CRF_SALT_RECEIVED | CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED, "s4"},
        {"unexpected access_denied", withPassword, "error(access_denied=foo;);", CRF_AUTHORIZED_ACCESS | CRF_MALFORMED,
         ""},
        {"salt fetch", "credentials(username=op;);", "credentials_resp(salt=s1;);",
         CRF_AUTHORIZED_ACCESS | CRF_SALT_RECEIVED, "s1"},
        {"server without the command", "credentials(username=op;);", "error(no_command=credentials;);",
         CRF_AUTHORIZED_ACCESS | CRF_NO_CREDENTIALS_COMMAND, ""},
        {"credentials disabled", withPassword, "error(credentials_disabled=1;);credentials_resp(salt=s;);",
         CRF_AUTHORIZED_ACCESS | CRF_CREDENTIALS_DISABLED | CRF_SALT_RECEIVED, "s"},
        {"no credentials in play", "get(a;);", "get_resp(a=1;);", CRF_AUTHORIZED_ACCESS | CRF_CREDENTIALS_NOT_IN_PLAY,
         ""},
        {"unauthorized without credentials", "get(a;);", "error(unauthorized_access=x;);", CRF_UNAUTHORIZED_ACCESS, ""},
        {"empty response", "get(a;);", "", CRF_AUTHORIZED_ACCESS | CRF_CREDENTIALS_NOT_IN_PLAY, ""},
        {"empty response to credentials", withPassword, "", CRF_AUTHORIZED_ACCESS, ""},
        {"two credentials commands", "credentials(username=a;);credentials(username=b;);get(a;);",
         "credentials_resp(salt=s;);", CRF_MALFORMED | CRF_AUTHORIZED_ACCESS | CRF_SALT_RECEIVED, "s"},
        {"credentials without user name", "credentials(password=p;);get(a;);", "credentials_resp(salt=s;);",
         CRF_MALFORMED | CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED | CRF_SALT_RECEIVED, "s"},
        {"empty query", "", "get_resp();", CRF_MALFORMED | CRF_AUTHORIZED_ACCESS | CRF_CREDENTIALS_NOT_IN_PLAY, ""},
        {"first salt of a command wins, escapes removed", withPassword, "credentials_resp(x=1;salt=a\\;b;salt=c;);",
         CRF_AUTHORIZED_ACCESS | CRF_AUTHORIZED | CRF_SALT_RECEIVED, "a;b"},
    };
    for (const AnalyzerCase &c : cases) {
        SCOPED_TRACE(c.title);
        // A LogCapture lives for each case and holds whatever the analyzer logs while that case
        // runs.
        LogCapture quiet;
        // A fresh analyzer for each case means getSalt reports only what this response carried.
        CrResponseAnalyzer analyzer;
        EXPECT_EQ(analyzer.analyze(commands(c.query), commands(c.response)), c.flags);
        EXPECT_EQ(analyzer.getSalt(), c.salt);
    }
}

TEST(CrResponseAnalyzer, ExplainsMalformedQueriesInNoticeRecords)
{
    struct NoticeCase {
        std::string query;
        std::string record;
    };
    const std::vector<NoticeCase> cases = {
        {"", "CrResponseAnalyzer - sent empty frame"},
        {"credentials(password=p;);", "CrResponseAnalyzer - username was not sent in query"},
        {"credentials(username=a;);credentials(username=b;);",
         "CrResponseAnalyzer - detected more than 1 credentials commands in query"},
        {"credentials(username=a;username=b;);",
         "CrResponseAnalyzer - detected more than 1 username expression l-values in all query commands"},
        {"credentials(username=a;password=1;password=2;);",
         "CrResponseAnalyzer - detected more than 1 password expression l-values in all query commands"},
    };
    for (const NoticeCase &c : cases) {
        LogCapture capture;
        // Every query is paired with the same response, so any difference in the notices comes
        // from the query.
        CrResponseAnalyzer().analyze(commands(c.query), commands("get_resp();"));
        bool found = false;
        // Other records are ignored. The case passes if one Notice record matches the text
        // exactly, wherever it sits among the records.
        for (const auto &record : capture.records()) {
            found = found || (record.level == common::LogLevel::Notice && LogCapture::textOf(record.line) == c.record);
        }
        EXPECT_TRUE(found) << c.record;
    }
}

} // namespace vezedtest
