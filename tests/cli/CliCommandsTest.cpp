// vezed-cli against a simulated server on 127.0.0.1, one table row per run: the sub-commands
// in text and JSON, logins right and wrong, and the bad inputs, each with its exit status.
#include "CliProcess.h"
#include "CliTestServer.h"
#include "TextPattern.h"

#include "common/Log.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

using clitest::CliResult;
using clitest::CliTestServer;

struct CliCase {
    const char *name;
    // "{server}", "{closed}", "{descriptor}", "{missing-descriptor}" and "{profile:NAME}" are
    // replaced by the test server's.
    std::vector<std::string> arguments;
    // VEZED_PASSWORD, when set.
    std::optional<std::string> password;
    std::optional<std::string> input;
    int exitCode;
    // ECMAScript patterns searched in standard output and standard error.
    std::string out;
    std::string err;
    // Refused before anything was sent to the server.
    bool sendsNothing = false;
    // A variable's value on the server afterwards.
    std::optional<std::pair<std::string, std::string>> afterwards = std::nullopt;
};

std::ostream &operator<<(std::ostream &out, const CliCase &c)
{
    return out << c.name;
}

std::string replaced(std::string text, const CliTestServer &server)
{
    const std::map<std::string, std::string> values{{"{server}", server.address()},
                                                    {"{closed}", CliTestServer::closedAddress()},
                                                    {"{descriptor}", server.descriptorUrl()},
                                                    {"{missing-descriptor}", server.missingDescriptorUrl()},
                                                    {"{profile:good}", server.profile("good")},
                                                    {"{profile:wrong}", server.profile("wrong")}};
    for (const auto &[key, value] : values) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

bool hasJsonOption(const std::vector<std::string> &arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
}

const std::vector<std::string> LOGIN{"--user", "operator"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string> &more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Lines of a watch: the time, then the name padded to the longest, then the value.
constexpr const char *TIME = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";

const CliCase CASES[] = {
    // --- describe
    {"describe_all_text",
     with({"describe", "{server}"}, LOGIN),
     "secret",
     {},
     0,
     "NAME +TYPE +ACCESS +GROUP +MIN +MAX +DEFAULT +FLAGS\n(.*\n)*Mask +T_UINTHEX +rw +io +0x0000001f +0\n"
     "(.*\n)*RO +T_STRING +r- +hall +x;y +0\n(.*\n)*T1 +T_INT +rw +hall +0 +100 +20 +0\n",
     "^$"},
    {"describe_named_json",
     with({"describe", "{server}", "T1", "--json"}, LOGIN),
     "secret",
     {},
     0,
     R"(^\{"command":"describe","server":"127\.0\.0\.1:\d+","variables":\[\{"name":"T1","type":"T_INT","readable":true,)"
     R"("writable":true,"group":"hall","min":"0","max":"100","default":"20","flags":0\}\],"missing":\[\]\}\n$)",
     "^$"},
    {"describe_missing_name",
     with({"describe", "{server}", "T1", "Nope"}, LOGIN),
     "secret",
     {},
     5,
     "T1 +T_INT(.*\n)+Nope +\\(not described\\)\n",
     "^$"},
    {"describe_missing_name_json",
     with({"describe", "{server}", "Nope", "--json"}, LOGIN),
     "secret",
     {},
     5,
     R"("variables":\[\],"missing":\["Nope"\]\})",
     "^$"},
    // --- get
    {"get_text",
     with({"get", "{server}", "T1", "RO", "Mask"}, LOGIN),
     "secret",
     {},
     0,
     "^NAME +VALUE\nT1 +20\nRO +x;y\nMask +0x0000001f\n$",
     "^$"},
    {"get_json",
     with({"get", "{server}", "T1", "--json"}, LOGIN),
     "secret",
     {},
     0,
     R"(^\{"command":"get","server":"127\.0\.0\.1:\d+","values":\[\{"name":"T1","value":"20"\}\],"missing":\[\]\}\n$)",
     "^$"},
    {"get_missing_name",
     with({"get", "{server}", "T1", "Nope", "--json"}, LOGIN),
     "secret",
     {},
     5,
     R"("values":\[\{"name":"T1","value":"20"\}\],"missing":\["Nope"\])",
     "^$"},
    // A value that would drive the terminal is shown escaped; JSON escapes it its own way.
    {"get_escapes_control_characters",
     with({"get", "{server}", "Text"}, LOGIN),
     "secret",
     {},
     0,
     R"(Text +a\\x1b\[31mb\n$)",
     "^$"},
    {"get_escapes_control_characters_json",
     with({"get", "{server}", "Text", "--json"}, LOGIN),
     "secret",
     {},
     0,
     R"("value":"a\\u001b\[31mb")",
     "^$"},
    // --- set
    {"set_text",
     with({"set", "{server}", "T1=42", "RO=z"}, LOGIN),
     "secret",
     {},
     0,
     "^NAME +VALUE +ANSWER\nT1 +42 +ok\nRO +z +read_only\n$",
     "^$",
     false,
     std::pair<std::string, std::string>{"T1", "42"}},
    {"set_json",
     with({"set", "{server}", "T1=7", "--json"}, LOGIN),
     "secret",
     {},
     0,
     R"(^\{"command":"set","server":"127\.0\.0\.1:\d+","writes":\[\{"name":"T1","value":"7","answer":"ok"\}\]\}\n$)",
     "^$",
     false,
     std::pair<std::string, std::string>{"T1", "7"}},
    // The value's '=' and ';' travel escaped and arrive whole.
    {"set_value_with_delimiters",
     with({"set", "{server}", "Text=a=b;c)d"}, LOGIN),
     "secret",
     {},
     0,
     "Text +a=b;c\\)d +ok\n",
     "^$",
     false,
     std::pair<std::string, std::string>{"Text", "a=b;c)d"}},
    // --- watch
    {"watch_text",
     with({"watch", "{server}", "T1", "Mask", "--interval", "50", "--cycles", "3"}, LOGIN),
     "secret",
     {},
     0,
     std::string("^") + TIME + "  T1    20\n" + TIME + "  Mask  0x0000001f\n$",
     "^$"},
    {"watch_json",
     with({"watch", "{server}", "T1", "--interval", "50", "--cycles", "2", "--json"}, LOGIN),
     "secret",
     {},
     0,
     R"(^\{"command":"watch","time":"[^"]+","event":"value","name":"T1","value":"20"\}\n$)",
     "^$"},
    {"watch_server_gone",
     {"watch", "{closed}", "T1", "--interval", "50", "--cycles", "3"},
     {},
     {},
     0,
     std::string("^") + TIME + "  communication failed: 127\\.0\\.0\\.1:\\d+: cannot connect.*\n$",
     "^$"},
    // --- projects
    {"projects_text",
     {"projects", "{descriptor}"},
     {},
     {},
     0,
     "^NAME +VERSION +NEWEST +AUTHOR +CREATED +PACKAGE +COMMENT\n"
     "tank +1\\.10 +yes +Ann +2024-06-01 10:00:00 +http://example\\.invalid/tank-1\\.10\\.zip +Tank with alarms\n"
     "tank +1\\.2 +Ann .*Tank, first release\n"
     "tank +1\\.9 +Ann .*tank-1\\.9\\.zip *\n"
     "pump +2\\.0 +yes +Bob .*Pump\n$",
     "^$"},
    {"projects_json_german",
     {"projects", "{descriptor}", "--language", "de", "--json"},
     {},
     {},
     0,
     R"(^\{"command":"projects","url":"http://127\.0\.0\.1:\d+/projects\.xml","language":"de","projects":\[)"
     R"(\{"name":"tank","version":"1\.10","newest":true,"author":"Ann","created":"2024-06-01 10:00:00",)"
     R"("package":"http://example\.invalid/tank-1\.10\.zip","comment":"Tank mit Alarmen"\},)"
     R"(\{"name":"tank","version":"1\.2","newest":false,.*"comment":"Tank, first release"\},)"
     R"(\{"name":"tank","version":"1\.9","newest":false,.*"comment":""\},)"
     R"(\{"name":"pump","version":"2\.0","newest":true,.*"comment":"Pump"\}\]\}\n$)",
     "^$"},
    // --- logins
    {"no_login_where_one_is_wanted",
     {"get", "{server}", "T1"},
     {},
     {},
     3,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: the server wants a login: give --user NAME or --profile DIR\n$"},
    {"wrong_password",
     with({"get", "{server}", "T1"}, LOGIN),
     "guess",
     {},
     3,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: the server refused the login of user \"operator\" \\(wrong user name or "
     "password\\)\n$"},
    {"unknown_user", {"get", "{server}", "T1", "--user", "nobody"}, "secret", {}, 3, "^$", "refused the login"},
    {"password_from_a_pipe", with({"get", "{server}", "T1"}, LOGIN), {}, "secret\n", 0, "T1 +20\n", "^$"},
    {"wrong_password_from_a_pipe", with({"get", "{server}", "T1"}, LOGIN), {}, "guess\n", 3, "^$", "refused the login"},
    {"no_password_at_all",
     with({"get", "{server}", "T1"}, LOGIN),
     {},
     "",
     2,
     "^$",
     "^vezed-cli: no password given: the input ended\n$",
     true},
    {"profile_login", {"get", "{server}", "T1", "--profile", "{profile:good}"}, {}, {}, 0, "T1 +20\n", "^$"},
    {"profile_with_a_wrong_password",
     {"get", "{server}", "T1", "--profile", "{profile:wrong}"},
     {},
     {},
     3,
     "^$",
     "refused the login of user \"operator\""},
    {"profile_missing",
     {"get", "{server}", "T1", "--profile", "/nonexistent/profile"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: no profile in \"/nonexistent/profile\": .*profcfg\\.qml is missing\n$",
     true},
    {"user_without_write_access",
     {"set", "{server}", "T1=1", "--user", "viewer"},
     "look",
     {},
     3,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: user \"viewer\" may not use \"set\" on this server\n$",
     false,
     std::pair<std::string, std::string>{"T1", "20"}},
    {"user_with_read_access_reads", {"get", "{server}", "T1", "--user", "viewer"}, "look", {}, 0, "T1 +20\n", "^$"},
    // --- bad input
    {"unknown_host",
     {"get", "no-such-host.invalid", "T1"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: unknown host \"no-such-host\\.invalid\": .*\n$",
     true},
    {"port_out_of_range",
     {"get", "127.0.0.1:70000", "T1"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: bad port \"70000\" in \"127\\.0\\.0\\.1:70000\": a number from 1 to 65535 is needed\n$",
     true},
    {"port_not_a_number", {"get", "127.0.0.1:http", "T1"}, {}, {}, 2, "^$", "^vezed-cli: bad port \"http\"", true},
    {"log_level_unknown",
     {"get", "{server}", "T1", "--log-level", "Bogus"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: bad --log-level \"Bogus\": TraceLo \\.\\.\\. Critical\n$",
     true},
    {"port_zero", {"get", "127.0.0.1:0", "T1"}, {}, {}, 2, "^$", "^vezed-cli: bad port \"0\"", true},
    {"assignment_without_equals",
     with({"set", "{server}", "T1"}, LOGIN),
     "secret",
     {},
     2,
     "^$",
     "^vezed-cli: \"T1\" is no NAME=VALUE: the '=' is missing\n$",
     true},
    {"value_the_wire_cannot_carry",
     with({"set", "{server}", "T1=5", "RO=C:\\"}, LOGIN),
     "secret",
     {},
     2,
     "^$",
     "^vezed-cli: the value for RO cannot be sent: the protocol cannot carry a value ending in a backslash\n$",
     true,
     std::pair<std::string, std::string>{"T1", "20"}},
    {"name_the_wire_cannot_carry",
     with({"get", "{server}", "T 1"}, LOGIN),
     "secret",
     {},
     2,
     "^$",
     "^vezed-cli: bad variable name \"T 1\"",
     true},
    {"server_not_listening",
     {"get", "{closed}", "T1"},
     {},
     {},
     1,
     "^$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: cannot connect \\(.*\\)\n$"},
    {"descriptor_not_found",
     {"projects", "{missing-descriptor}"},
     {},
     {},
     1,
     "^$",
     "^vezed-cli: descriptor unreachable: http://127\\.0\\.0\\.1:\\d+/nothing-here\\.xml: .*HTTP response code said "
     "error.*\n$"},
    {"descriptor_server_not_listening",
     {"projects", "http://{closed}/projects.xml"},
     {},
     {},
     1,
     "^$",
     "^vezed-cli: descriptor unreachable: .*\n$"},
    {"descriptor_address_not_http",
     {"projects", "file:///etc/passwd"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: cannot fetch \"file:///etc/passwd\": only http:// and https:// addresses are fetched\n$"},
    {"password_option_refused",
     {"get", "{server}", "T1", "--user", "operator", "--password", "secret"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: a password is never taken from the command line",
     true},
    {"password_option_with_equals_refused",
     {"get", "{server}", "T1", "--password=secret"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: a password is never taken from the command line",
     true},
    {"unknown_option",
     {"get", "{server}", "T1", "--bogus"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: get: unrecognised option '--bogus' \\(see 'vezed-cli get --help'\\)\n$",
     true},
    {"missing_operands",
     {"get", "{server}"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: get takes HOST\\[:PORT\\] NAME\\.\\.\\.",
     true},
    {"unknown_command", {"fetch", "{server}"}, {}, {}, 2, "^$", "^vezed-cli: unknown command \"fetch\"", true},
    {"bad_timeout",
     {"get", "{server}", "T1", "--timeout", "0"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: --timeout must be",
     true},
    // --- help
    {"program_help",
     {"--help"},
     {},
     {},
     0,
     "Usage: vezed-cli COMMAND(.*\n)+Exit status:\n  0  success\n(.*\n)*  3  the server refused the login",
     "^$",
     true},
    {"command_help",
     {"watch", "--help"},
     {},
     {},
     0,
     "Usage: vezed-cli watch \\[OPTION\\]\\.\\.\\. HOST(.*\n)+  --interval MS",
     "^$",
     true},
};

class CliCommandsTest : public ::testing::TestWithParam<CliCase> {
protected:
    static void SetUpTestSuite() { common::Log::setThreshold(common::LogLevel::Warning); }
};

TEST_P(CliCommandsTest, PrintsAndEndsAsDocumented)
{
    const CliCase &c = GetParam();
    CliTestServer server;
    std::vector<std::string> arguments;
    for (const std::string &argument : c.arguments) {
        arguments.push_back(replaced(argument, server));
    }
    std::vector<std::string> environment;
    if (c.password) {
        environment.push_back("VEZED_PASSWORD=" + *c.password);
    }
    const CliResult result = clitest::runCli(arguments, environment, c.input);

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << "out: " << result.out << "\nerr: " << result.err;
    EXPECT_TRUE(clitest::containsPattern(result.out, c.out)) << "out: " << result.out;
    EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << "err: " << result.err;
    if (hasJsonOption(c.arguments)) {
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            boost::system::error_code error;
            const boost::json::value parsed = boost::json::parse(line, error);
            EXPECT_FALSE(error) << line;
            EXPECT_TRUE(parsed.is_object() && parsed.as_object().contains("command")) << line;
        }
    }
    if (c.sendsNothing) {
        EXPECT_EQ(server.exchanges(), 0U);
    }
    if (c.afterwards) {
        EXPECT_EQ(server.variables().read(c.afterwards->first), c.afterwards->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliCommandsTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CliCase> &row) { return std::string(row.param.name); });

} // namespace
