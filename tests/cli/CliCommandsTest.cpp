// vezed-cli against a simulated server on 127.0.0.1, one table row per run: the sub-commands
// in text and JSON, logins right and wrong, the command line's forms and the environment, and
// the bad inputs, each with its exit status.
#include "CliProcess.h"
#include "CliTestServer.h"
#include "TempDir.h"
#include "TextPattern.h"

#include "common/Log.h"
#include "vxbase/VariableInfo.h"
#include "vxbase/Variant.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

using clitest::CliResult;
using clitest::CliTestServer;

// One row of the table, turned into one test run by the body below: fill the server, rewrite the
// arguments and environment, run the program, then compare status, output, exchanges and a value.
// Early rows fill it by position in declaration order (name, arguments, password, input, exitCode,
// out, err, sendsNothing, afterwards), later rows with designated members, which C++20 requires to
// keep that same order. Members with no default must be given in every row.
struct CliCase {
    // Also becomes the generated test's name through the lambda passed to
    // INSTANTIATE_TEST_SUITE_P, so each row needs its own name made of letters, digits and
    // underscores.
    const char *name;
    // "{server}", "{closed}", "{descriptor}", "{missing-descriptor}" and "{profile:NAME}" are
    // replaced by the test server's.
    std::vector<std::string> arguments;
    // VEZED_PASSWORD, when set.
    std::optional<std::string> password = std::nullopt;
    // Text for the program's standard input, first expanded by input() below; rows leave it empty
    // ({}) when they give none. "no_password_at_all" gives "", an input that ends at once, which
    // is not the same as giving none.
    std::optional<std::string> input = std::nullopt;
    // Compared exactly with the program's exit status. In the rows, 2 goes with refusals of the
    // command line, 1 with unreachable servers, 3 with refused logins, 5 with names that are
    // missing and 7 with refused values.
    int exitCode;
    // ECMAScript patterns searched in standard output and standard error.
    std::string out;
    // Rows use "^$" where a stream is expected to stay empty.
    std::string err;
    // Refused before anything was sent to the server.
    bool sendsNothing = false;
    // A variable's value on the server afterwards.
    std::optional<std::pair<std::string, std::string>> afterwards = std::nullopt;
    // More NAME=VALUE entries of the program's environment, replaced as the arguments are.
    std::vector<std::string> environment = {};
    // The server gets this many more variables, "Bulk.Variable.Name.NNNNN" holding NNNNN. An
    // argument "{bulk-file}" names a file listing them one a line, an input "{bulk-names}" is
    // that list, and an `out` "{bulk-values}" is their values, one a line, exactly.
    std::size_t bulkNames = 0;
    // The exchanges the server saw, where their count is the point.
    std::optional<std::uint64_t> exchanges = std::nullopt;
};

// Google Test prints a parameter with operator<< when it can, so failure messages show the row's
// name rather than a dump of the struct's bytes.
std::ostream &operator<<(std::ostream &out, const CliCase &c)
{
    // Only the name is written; the other members appear in the failure messages of the test body.
    return out << c.name;
}

// Takes the text by value and returns the changed copy, so a row's own strings stay as written for
// the next run. Only "{profile:good}" and "{profile:wrong}" exist among the profiles; any other
// placeholder, such as "{bulk-file}", passes through unchanged and is left to the caller.
std::string replaced(std::string text, const CliTestServer &server)
{
    // Built on each call, because the server's address and its profile directories change from one
    // test run to the next.
    const std::map<std::string, std::string> values{{"{server}", server.address()},
                                                    {"{closed}", CliTestServer::closedAddress()},
                                                    {"{descriptor}", server.descriptorUrl()},
                                                    {"{missing-descriptor}", server.missingDescriptorUrl()},
                                                    {"{profile:good}", server.profile("good")},
                                                    {"{profile:wrong}", server.profile("wrong")}};
    // Keys are tried in the map's sorted order; since none of the values holds another key's text,
    // that order does not change the result.
    for (const auto &[key, value] : values) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    // Text with no placeholders comes back unchanged.
    return text;
}

// Whether the output is JSON objects, one a line (bare values with --value-only).
bool printsJsonObjects(const std::vector<std::string> &arguments)
{
    // Matches whole arguments only, so joined short options such as "-ju" in
    // "short_options_together" are not seen as "-j" and that row skips the line-by-line JSON
    // check.
    const auto has = [&arguments](const char *option) {
        return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
    };
    // Bare values are left out because lines such as "null" or "31" under --value-only are valid
    // JSON but not objects; help text is not JSON at all. For example ["-j", "get", ...] gives
    // true, and ["--value-only", "--json"] gives false.
    return (has("--json") || has("-j")) && !has("--value-only") && !has("--help") && !has("-h");
}

// Gives the name of bulk variable number `number`, padded to five digits so the names sort in
// number order: 42 gives digits "42", three zeros, then "Bulk.Variable.Name.00042".
std::string bulkName(std::size_t number)
{
    // The decimal digits of the number, with no sign, since size_t is unsigned.
    std::string digits = std::to_string(number);
    // The min keeps 5 minus the digit count from wrapping around for numbers of six digits or
    // more; such numbers get no padding at all.
    return "Bulk.Variable.Name." + std::string(5 - std::min<std::size_t>(digits.size(), 5), '0') + digits;
}

// One line per number below `count`, each made by `line`.
template <typename Line>
std::string lines(std::size_t count, Line line)
{
    // Every line, the last included, ends in "\n", and a count of zero gives the empty string.
    std::string text;
    // `line` is called once for each i from 0 up to count minus 1, in order.
    for (std::size_t i = 0; i < count; ++i) {
        // `line` may return a std::string or a const char*; either way the result is joined to
        // "\n" as a std::string.
        text += line(i) + "\n";
    }
    // Holds count lines in total, each ending in a newline.
    return text;
}

// The input a row names: "{bulk-names}", "{names:N}" (N names no server has), "{bytes:N}" (N
// bytes of comment lines); any other text as it is.
std::string input(const std::string &text, std::size_t bulkNames)
{
    // The same names, in the same order, that the test body adds to the server and writes to
    // names.txt.
    if (text == "{bulk-names}") {
        // bulkName is passed as the line maker, so line i is the name of bulk variable i.
        return lines(bulkNames, bulkName);
    }
    // rfind with position 0 checks for a prefix only, so text that merely contains "{names:"
    // further in is passed through unchanged.
    if (text.rfind("{names:", 0) == 0) {
        // substr(7) skips "{names:", and stoul stops at the closing brace. "{names:500001}" gives
        // 500001 lines, "N.0" to "N.500000", one more than the limit the matching row expects to
        // be refused.
        return lines(std::stoul(text.substr(7)), [](std::size_t i) { return "N." + std::to_string(i); });
    }
    // Same prefix test; the number after "{bytes:" is the exact length of the input wanted.
    if (text.rfind("{bytes:", 0) == 0) {
        // Each line is "#" plus 62 dashes plus "\n", 64 bytes, and count/64+1 lines always reach
        // at least count bytes. For 16777217 that is 262145 lines, 16777280 bytes.
        std::string comments =
            lines(std::stoul(text.substr(7)) / 64 + 1, [](std::size_t) { return "#" + std::string(62, '-'); });
        // Cuts to exactly N bytes, here 16777217, one byte past 16 MiB; the last line is left
        // unfinished and without a newline.
        comments.resize(std::stoul(text.substr(7)));
        return comments;
    }
    // Plain text, such as a password "secret\n" for a row that logs in through a pipe, goes
    // through as it is.
    return text;
}

// Variables of the integer types a double cannot always hold, beside the test server's own.
void addWideVariables(CliTestServer &server)
{
    // Builds a variable of the given type whose default and starting value are both `value`, in
    // group "wide", and adds it to the server's set before the program runs.
    const auto add = [&server](const std::string &name, const char *type, const std::string &value) {
        // The value string is passed in the default's position, which is what
        // "describe_json_typed_limits" expects back as "default" for Huge.
        vxbase::VariableInfo info = vxbase::makeVariableInfo(name, type, true, true, true, true, std::nullopt,
                                                             std::nullopt, value, "wide", false, 0);
        // Parses the text by the info's type, so each value is held as a 64-bit integer and never
        // passes through a double.
        const vxbase::Variant initial = vxbase::getVariantFromString(info.getType(), value);
        // The info is moved in, so `info` is not used after this line.
        server.variables().add({std::move(info), initial, {}, nullptr});
    };
    // 2^53 + 1, the smallest positive integer a double cannot hold; the typed JSON rows expect it
    // as a string of digits.
    add("Big", "T_LONGLONG", "9007199254740993");
    // -2^53, which a double holds exactly, so the rows expect it as a plain JSON number.
    add("Exact", "T_LONGLONG", "-9007199254740992");
    // 2^64 - 1, the largest unsigned 64-bit value; expected as a string, and "describe" reports
    // its min and max as null.
    add("Huge", "T_ULONGLONG", "18446744073709551615");
}

// The user whose password the server accepts as "secret"; the password itself comes from
// VEZED_PASSWORD or standard input, never from these arguments.
const std::vector<std::string> LOGIN{"--user", "operator"};

// Takes the first list by value so the caller's braced list can be extended in place and returned.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string> &more)
{
    // `more` goes after the command's own operands, so LOGIN always ends up after the server and
    // the names.
    arguments.insert(arguments.end(), more.begin(), more.end());
    // Returned by value; no list shared by the rows is changed.
    return arguments;
}

// Lines of a watch: the time (RFC 3339 with the zone's offset), then the name padded to the
// longest, then the value.
constexpr const char *TIME = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))";

// Every row becomes one test of the Table suite. A row's patterns are matched against the real
// output, so a change to a message or column layout of the program needs the matching row changed
// too.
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
     R"("writable":true,"group":"hall","min":0,"max":100,"default":20,"flags":0\}\],"missing":\[\]\}\n$)",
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
     R"(^\{"command":"get","server":"127\.0\.0\.1:\d+","values":\[\{"name":"T1","value":20,"type":"T_INT"\}\],)"
     R"("missing":\[\]\}\n$)",
     "^$"},
    {"get_missing_name",
     with({"get", "{server}", "T1", "Nope", "--json"}, LOGIN),
     "secret",
     {},
     5,
     R"("values":\[\{"name":"T1","value":20,"type":"T_INT"\}\],"missing":\["Nope"\])",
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
    // A refused value is a failure a script sees.
    {"set_text",
     with({"set", "{server}", "T1=42", "RO=z"}, LOGIN),
     "secret",
     {},
     7,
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
     R"(^\{"command":"watch","time":"[^"]+","event":"value","name":"T1","value":20,"type":"T_INT"\}\n$)",
     "^$"},
    {"watch_server_gone",
     {"watch", "{closed}", "T1", "--interval", "50", "--cycles", "3"},
     {},
     {},
     1,
     std::string("^") + TIME + "  communication failed: 127\\.0\\.0\\.1:\\d+: cannot connect.*\n$",
     "^vezed-cli: 127\\.0\\.0\\.1:\\d+: no read succeeded in 3 cycles\n$"},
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
     // The status code, and the address once.
     "^vezed-cli: descriptor unreachable: http://127\\.0\\.0\\.1:\\d+/nothing-here\\.xml: HTTP status 404\n$"},
    {"descriptor_server_not_listening",
     {"projects", "http://{closed}/projects.xml"},
     {},
     {},
     1,
     "^$",
     "^vezed-cli: descriptor unreachable: http://127\\.0\\.0\\.1:\\d+/projects\\.xml: Couldn't connect to server\n$"},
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
     {"set", "{server}"},
     {},
     {},
     2,
     "^$",
     "^vezed-cli: set takes HOST\\[:PORT\\] NAME=VALUE\\.\\.\\.",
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
     "Usage: vezed-cli \\[OPTION\\]\\.\\.\\. COMMAND(.*\n)+Exit status:\n  0  success\n(.*\n)*  3  the server refused "
     "the "
     "login(.*\n)*  7  the server refused a value: an answer other than \"ok\" to a write, or an\n     error answer\n",
     "^$",
     true},
    {"command_help",
     {"watch", "--help"},
     {},
     {},
     0,
     "Usage: vezed-cli watch \\[OPTION\\]\\.\\.\\. HOST(.*\n)+ +--interval MS",
     "^$",
     true},
    {.name = "help_command",
     .arguments = {"help", "get"},
     .exitCode = 0,
     .out = "^Usage: vezed-cli get \\[OPTION\\]\\.\\.\\. HOST\\[:PORT\\] \\[NAME\\.\\.\\.\\]\n(.*\n)+  -f, "
            "--names-from FILE",
     .err = "^$",
     .sendsNothing = true},
    {.name = "help_help",
     .arguments = {"help", "help"},
     .exitCode = 0,
     .out = "^Usage: vezed-cli \\[OPTION\\]",
     .err = "^$"},
    {.name = "help_alone",
     .arguments = {"help"},
     .exitCode = 0,
     .out = "^Usage: vezed-cli \\[OPTION\\]\\.\\.\\. COMMAND(.*\n)+  help \\[COMMAND\\] ",
     .err = "^$",
     .sendsNothing = true},
    {.name = "help_unknown_command",
     .arguments = {"help", "fetch"},
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: no command \"fetch\" to help with",
     .sendsNothing = true},
    {.name = "short_help_after_command",
     .arguments = {"describe", "-h"},
     .exitCode = 0,
     .out = "^Usage: vezed-cli describe ",
     .err = "^$",
     .sendsNothing = true},
    {.name = "version_after_command",
     .arguments = {"get", "{server}", "T1", "-V"},
     .exitCode = 0,
     .out = "^vezed-cli \\d+\\.\\d+",
     .err = "^$",
     .sendsNothing = true},
    {.name = "no_command", .arguments = {"--json"}, .exitCode = 2, .out = "^$", .err = "^vezed-cli: no command given"},
    // --- options before the command, and short ones
    {.name = "json_before_command",
     .arguments = {"--json", "get", "{server}", "T1", "--user", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = R"(^\{"command":"get","server":"127\.0\.0\.1:\d+","values":\[\{"name":"T1","value":20,)",
     .err = "^$"},
    {.name = "command_option_before_command",
     .arguments = {"-u", "operator", "--timeout=2000", "get", "{server}", "T1"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\nT1 +20\n$",
     .err = "^$"},
    {.name = "short_options",
     .arguments = {"-j", "get", "-u", "operator", "-t", "2000", "{server}", "T1"},
     .password = "secret",
     .exitCode = 0,
     .out = R"("values":\[\{"name":"T1","value":20,"type":"T_INT"\}\])",
     .err = "^$"},
    // -j takes nothing, -u the next argument.
    {.name = "short_options_together",
     .arguments = {"get", "{server}", "-ju", "operator", "T1"},
     .password = "secret",
     .exitCode = 0,
     .out = R"("values":\[\{"name":"T1","value":20,"type":"T_INT"\}\])",
     .err = "^$"},
    {.name = "log_level_before_command",
     .arguments = {"--log-level", "Bogus", "get", "{server}", "T1"},
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: bad --log-level \"Bogus\": TraceLo \\.\\.\\. Critical\n$",
     .sendsNothing = true},
    {.name = "unknown_option_before_command",
     .arguments = {"--bogus", "get", "{server}", "T1"},
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: get: unrecognised option '--bogus'",
     .sendsNothing = true},
    // --- every variable, names from a file or standard input, bare values
    {.name = "get_all_text",
     .arguments = {"get", "{server}", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\n(.*\n)*Mask +0x0000001f\n(.*\n)*T1 +20\n",
     .err = "^$"},
    {.name = "get_all_json_typed",
     .arguments = {"-j", "get", "{server}", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out =
         R"("values":\[.*\{"name":"Mask","value":31,"type":"T_UINTHEX"\}.*\{"name":"T1","value":20,"type":"T_INT"\})",
     .err = "^$"},
    {.name = "value_only",
     .arguments = {"get", "{server}", "T1", "Nope", "RO", "Text", "-u", "operator", "--value-only"},
     .password = "secret",
     .exitCode = 5,
     .out = "^20\n\nx;y\na\\\\x1b\\[31mb\n$",
     .err = "^$"},
    {.name = "value_only_json",
     .arguments = {"get", "{server}", "Big", "Nope", "Mask", "-u", "operator", "--value-only", "--json"},
     .password = "secret",
     .exitCode = 5,
     .out = "^\"9007199254740993\"\nnull\n31\n$",
     .err = "^$"},
    // 20,000 names, in parts no larger than a request may be: the salt, then two "get".
    {.name = "names_from_file",
     .arguments = {"get", "{server}", "-u", "operator", "--names-from", "{bulk-file}", "--value-only"},
     .password = "secret",
     .exitCode = 0,
     .out = "{bulk-values}",
     .err = "^$",
     .bulkNames = 20000,
     .exchanges = 3},
    {.name = "names_from_standard_input",
     .arguments = {"get", "{server}", "-u", "operator", "-f", "-", "--value-only"},
     .password = "secret",
     .input = "{bulk-names}",
     .exitCode = 0,
     .out = "{bulk-values}",
     .err = "^$",
     .bulkNames = 20000,
     .exchanges = 3},
    {.name = "names_and_password_both_from_standard_input",
     .arguments = {"get", "{server}", "-u", "operator", "-f", "-"},
     .input = "T1\n",
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: standard input brings the names, so it cannot bring the password too",
     .sendsNothing = true},
    {.name = "names_from_input_with_a_bad_name",
     .arguments = {"get", "{server}", "-u", "operator", "-f", "-"},
     .password = "secret",
     .input = "T1\n# a comment\n\n  RO \r\nT 2\n",
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: --names-from: standard input line 5: bad variable name \"T 2\"",
     .sendsNothing = true},
    {.name = "names_from_input_too_many",
     .arguments = {"get", "{server}", "-u", "operator", "-f", "-"},
     .password = "secret",
     .input = "{names:500001}",
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: --names-from: standard input holds more than 500000 names\n$",
     .sendsNothing = true},
    {.name = "names_from_input_too_large",
     .arguments = {"get", "{server}", "-u", "operator", "-f", "-"},
     .password = "secret",
     .input = "{bytes:16777217}",
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: --names-from: standard input holds more than 16 MiB\n$",
     .sendsNothing = true},
    {.name = "names_from_input_none",
     .arguments = {"get", "{server}", "-u", "operator", "-f", "-"},
     .password = "secret",
     .input = "# nothing\n",
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: --names-from: standard input holds no names",
     .sendsNothing = true},
    {.name = "names_from_a_missing_file",
     .arguments = {"get", "{server}", "-f", "/nonexistent/names.txt"},
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: --names-from: no file \"/nonexistent/names\\.txt\"\n$",
     .sendsNothing = true},
    // --- typed JSON: integers beyond 2^53 as strings of digits, the rest as numbers
    {.name = "get_json_typed",
     .arguments = {"get", "{server}", "T1", "Mask", "Big", "Exact", "Huge", "RO", "--json", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = R"("values":\[\{"name":"T1","value":20,"type":"T_INT"\},\{"name":"Mask","value":31,"type":"T_UINTHEX"\},)"
            R"(\{"name":"Big","value":"9007199254740993","type":"T_LONGLONG"\},)"
            R"(\{"name":"Exact","value":-9007199254740992,"type":"T_LONGLONG"\},)"
            R"(\{"name":"Huge","value":"18446744073709551615","type":"T_ULONGLONG"\},)"
            R"(\{"name":"RO","value":"x;y","type":"T_STRING"\}\],"missing":\[\]\}\n$)",
     .err = "^$"},
    {.name = "describe_json_typed_limits",
     .arguments = {"describe", "{server}", "Huge", "Mask", "--json", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = R"("type":"T_ULONGLONG",.*"min":null,"max":null,"default":"18446744073709551615",.*)"
            R"("type":"T_UINTHEX",.*"default":31,)",
     .err = "^$"},
    // --- times in RFC 3339 with the zone's offset
    {.name = "watch_time_with_offset",
     .arguments = {"watch", "{server}", "T1", "--interval", "50", "--cycles", "1", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+05:30  T1  20\n$)",
     .err = "^$",
     .environment = {"TZ=IST-5:30"}},
    {.name = "watch_json_time_west_of_utc",
     .arguments = {"watch", "{server}", "T1", "--interval", "50", "--cycles", "1", "-u", "operator", "--json"},
     .password = "secret",
     .exitCode = 0,
     .out = R"("time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}-03:00")",
     .err = "^$",
     .environment = {"TZ=XST3"}},
    {.name = "watch_time_in_utc",
     .arguments = {"watch", "{server}", "T1", "--interval", "50", "--cycles", "1", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z  T1  20\n$)",
     .err = "^$",
     .environment = {"TZ=UTC0"}},
    // --- the server and the user from the environment; the command line wins
    {.name = "server_from_environment",
     .arguments = {"get", "T1", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\nT1 +20\n$",
     .err = "^$",
     .environment = {"VEZED_SERVER={server}"}},
    {.name = "server_from_environment_reads_every_variable",
     .arguments = {"get"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\n(.*\n)*Mask +0x0000001f\n(.*\n)*T1 +20\n",
     .err = "^$",
     .environment = {"VEZED_SERVER={server}", "VEZED_USER=operator"}},
    {.name = "server_option_wins_over_environment",
     .arguments = {"get", "-s", "{server}", "T1", "-u", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\nT1 +20\n$",
     .err = "^$",
     .environment = {"VEZED_SERVER={closed}"}},
    // With a server from the environment every operand is a name: an address is none.
    {.name = "server_from_environment_makes_every_operand_a_name",
     .arguments = {"get", "{server}", "T1", "-u", "operator"},
     .password = "secret",
     .exitCode = 2,
     .out = "^$",
     .err = "^vezed-cli: bad variable name \"127\\.0\\.0\\.1:\\d+\"",
     .sendsNothing = true,
     .environment = {"VEZED_SERVER={server}"}},
    {.name = "user_from_environment",
     .arguments = {"get", "{server}", "T1"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\nT1 +20\n$",
     .err = "^$",
     .environment = {"VEZED_USER=operator"}},
    {.name = "user_option_wins_over_environment",
     .arguments = {"get", "{server}", "T1", "--user", "operator"},
     .password = "secret",
     .exitCode = 0,
     .out = "^NAME +VALUE\nT1 +20\n$",
     .err = "^$",
     .environment = {"VEZED_USER=nobody"}},
    {.name = "profile_wins_over_user_from_environment",
     .arguments = {"get", "{server}", "T1", "--profile", "{profile:good}"},
     .exitCode = 0,
     .out = "^NAME +VALUE\nT1 +20\n$",
     .err = "^$",
     .environment = {"VEZED_USER=nobody"}},
};

// No state is kept between runs; each test builds its own server and files.
class CliCommandsTest : public ::testing::TestWithParam<CliCase> {
protected:
    // Runs once, before the first row; it lets only Warning and above through this process's log,
    // from TraceLo up to Critical.
    static void SetUpTestSuite() { common::Log::setThreshold(common::LogLevel::Warning); }
};

// One run of the program per row, checked on its exit status, both output streams and the server's
// state afterwards.
TEST_P(CliCommandsTest, PrintsAndEndsAsDocumented)
{
    // The row being run, taken from the table through Google Test's parameter.
    const CliCase &c = GetParam();
    // A new server for each row, so a value written by a "set" row never shows up in another row.
    CliTestServer server;
    // Added before any bulk variables and before the run, so "Big", "Exact" and "Huge" exist in
    // every row.
    addWideVariables(server);
    // Holds names.txt for "{bulk-file}"; the directory lasts until the end of the test.
    vezedtest::TempDir files;
    // Bulk variable i holds i, so "{bulk-values}" expects the lines "0" to "19999" when 20000 are
    // asked for.
    for (std::size_t i = 0; i < c.bulkNames; ++i) {
        // Passes nullopt as the default, unlike the wide variables, which carry their value as
        // default too.
        server.variables().add({vxbase::makeVariableInfo(bulkName(i), "T_INT", true, true, true, true, std::nullopt,
                                                         std::nullopt, std::nullopt, "bulk", false, 0),
                                vxbase::Variant(static_cast<std::int32_t>(i)),
                                {},
                                nullptr});
    }
    // Empty when the row asks for no bulk variables.
    const std::string bulkNames = lines(c.bulkNames, bulkName);
    // Written for every row, as an empty file when there are no bulk names, so "{bulk-file}"
    // always names a file that exists.
    vezedtest::writeFile(files.file("names.txt"), bulkNames);
    // The arguments as the program gets them, with every placeholder filled in.
    std::vector<std::string> arguments;
    // The row's arguments are kept in their order.
    for (const std::string &argument : c.arguments) {
        // "{bulk-file}" must be the whole argument; inside a longer argument it would pass through
        // `replaced` unchanged.
        arguments.push_back(argument == "{bulk-file}" ? files.file("names.txt") : replaced(argument, server));
    }
    // Only the entries the row asks for, and the password; nothing else is added here.
    std::vector<std::string> environment;
    // Entries keep the row's order, ahead of any password.
    for (const std::string &entry : c.environment) {
        // Lets entries such as "VEZED_SERVER={server}" name this run's server.
        environment.push_back(replaced(entry, server));
    }
    // Rows that leave the password empty either log in some other way or are refused before
    // asking.
    if (c.password) {
        // Added after the row's own entries.
        environment.push_back("VEZED_PASSWORD=" + *c.password);
    }
    // No input is passed unless the row names one, which keeps "no input" apart from "empty
    // input".
    const std::optional<std::string> standardInput =
        c.input ? std::optional<std::string>(input(*c.input, c.bulkNames)) : std::nullopt;
    // Runs the program with the filled-in arguments, environment and input, and returns its status
    // and both output streams.
    const CliResult result = clitest::runCli(arguments, environment, standardInput);

    // ASSERT ends the test here, so the output of a run that timed out is not checked against the
    // patterns.
    ASSERT_FALSE(result.timedOut);
    // The output in the message is cut to 4096 bytes, since the bulk rows print 20000 lines.
    EXPECT_EQ(result.exitCode, c.exitCode) << "out: " << result.out.substr(0, 4096) << "\nerr: " << result.err;
    // The bulk rows compare the whole output exactly instead of searching a pattern.
    if (c.out == "{bulk-values}") {
        // Equality needs every value, in the order of the names given, and a newline after the
        // last.
        EXPECT_TRUE(result.out == lines(c.bulkNames, [](std::size_t i) { return std::to_string(i); }))
            << "out begins: " << result.out.substr(0, 200);
    } else {
        // Every other row searches its pattern in standard output.
        EXPECT_TRUE(clitest::containsPattern(result.out, c.out)) << "out: " << result.out;
    }
    // Standard error is always searched, bulk rows included.
    EXPECT_TRUE(clitest::containsPattern(result.err, c.err)) << "err: " << result.err;
    // Decided from the row's arguments as written; placeholders do not affect which options are
    // present.
    if (printsJsonObjects(c.arguments)) {
        // Output is read one line at a time, since the program writes one JSON object per line.
        std::istringstream outputLines(result.out);
        // Every line is checked, watch events included, and an empty output passes with no lines.
        for (std::string line; std::getline(outputLines, line);) {
            // Parsing into an error code means a bad line fails the expectation instead of
            // throwing out of the test.
            boost::system::error_code error;
            // Each line is parsed alone, so an object split over two lines fails.
            const boost::json::value parsed = boost::json::parse(line, error);
            // The failing line is printed with the failure.
            EXPECT_FALSE(error) << line;
            // Each line must be an object with a "command" member.
            EXPECT_TRUE(parsed.is_object() && parsed.as_object().contains("command")) << line;
        }
    }
    // For rows refused while reading the command line or the input, so nothing may reach the
    // server.
    if (c.sendsNothing) {
        // Counts the exchanges the server saw in this test's run.
        EXPECT_EQ(server.exchanges(), 0U);
    }
    // Checked only for rows where the number of exchanges matters, such as how many parts a long
    // list of names is split into.
    if (c.exchanges) {
        // Compared exactly, so more or fewer exchanges than the row expects both fail.
        EXPECT_EQ(server.exchanges(), *c.exchanges);
    }
    // Reads the server's value as text: "set_text" expects T1 at "42" although RO was refused, and
    // "value_the_wire_cannot_carry" expects T1 still at "20" even though the valid T1=5 came
    // first.
    if (c.afterwards) {
        // The value is compared as text, so "42" must match exactly.
        EXPECT_EQ(server.variables().read(c.afterwards->first), c.afterwards->second);
    }
}

// Names each generated test after the row's name member, so failures show which row failed.
INSTANTIATE_TEST_SUITE_P(Table, CliCommandsTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CliCase> &row) { return std::string(row.param.name); });

} // namespace
