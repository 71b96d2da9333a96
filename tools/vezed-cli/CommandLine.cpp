/*
 * Parses the command line with Boost.Program_options, finds the command word among the options,
 * prints help in GNU form, and turns every failure into one message and an exit status. run
 * refuses password options, finds the command word by skipping option values, and passes control
 * to runWithoutCommand, runHelp or runCommand. runCommand merges the shared options with the
 * command's own, applies the log level and the server taken from --server or the environment,
 * checks the operand count, and calls Subcommand::run with a RunContext. report is where an
 * exception becomes an exit code.
 */
#include "CommandLine.h"

#include "ServerOptions.h"
#include "TerminalText.h"

#include "common/Log.h"

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <algorithm>
#include <exception>
#include <iostream>
#include <sstream>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

// The width that help text wraps to.
constexpr std::size_t HELP_WIDTH = 80;
// The column where command summaries start in the program help.
constexpr std::size_t COMMAND_COLUMN = 34;
// Option descriptions start here, or on a line of their own after a longer name.
constexpr std::size_t OPTION_COLUMN_MAX = 32;

// Boost's default without guessing: an abbreviation a later option would make ambiguous
// must not change meaning between versions.
constexpr int OPTION_STYLE = po::command_line_style::default_style & ~po::command_line_style::allow_guessing;

// One paragraph broken into lines of at most HELP_WIDTH characters, each after `indent` blanks.
std::string wrappedParagraph(const std::string &text, std::size_t indent)
{
    std::istringstream words(text);
    std::string out;
    std::string line;
    std::string word;
    // Reading word by word turns any run of blanks or newlines inside a paragraph into one space.
    while (words >> word) {
        // Breaks before a word that would pass the width: with indent 2 and a line of 70
        // characters, an 8-character word needs 2+70+1+8 = 81 > 80, so it starts a new line. A
        // word longer than the width still goes on a line of its own.
        if (!line.empty() && indent + line.size() + 1 + word.size() > HELP_WIDTH) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        out += std::string(indent, ' ') + line + "\n";
    }
    return out;
}

// Paragraphs (apart by an empty line) wrapped each, an empty line between them.
std::string wrapped(const std::string &text, std::size_t indent)
{
    std::string out;
    std::size_t begin = 0;
    for (;;) {
        // Once no "\n\n" is left, end is npos and substr takes the rest of the text.
        const std::size_t end = text.find("\n\n", begin);
        out += (begin == 0 ? "" : "\n") + wrappedParagraph(text.substr(begin, end - begin), indent);
        if (end == std::string::npos) {
            return out;
        }
        begin = end + 2;
    }
}

// `left` in the first column, `text` wrapped beside it from `column` on (below it when `left`
// is too wide).
std::string besideColumn(const std::string &left, const std::string &text, std::size_t column)
{
    // Wraps the text at `column`, then overwrites the first blanks of the first line with `left`.
    // A left of 15 characters fits beside column 34 because 15+2 ≤ 34, while one of 33 characters
    // goes on a line of its own.
    std::string out = wrappedParagraph(text, column);
    if (out.empty()) {
        // With an empty text, only `left` is printed.
        return left + "\n";
    }
    if (left.size() + 2 <= column) {
        // Replaces exactly left.size() blanks, so the first line keeps its length.
        return out.replace(0, left.size(), left);
    }
    return left + "\n" + out;
}

// The options in the GNU form help2man and readers know: "  -j, --json", "      --log-level LEVEL".
std::string optionsText(const po::options_description &options)
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t width = 0;
    for (const auto &option : options.options()) {
        // A short form shows as "-j"; without one, four blanks take its place so the long names
        // line up.
        const std::string shortName = option->canonical_display_name(po::command_line_style::allow_dash_for_short);
        std::string name = "  " + (shortName.size() == 2 && shortName[0] == '-' ? shortName + ", " : "    ") + "--" +
                           option->long_name();
        const std::string parameter = option->format_parameter();
        if (!parameter.empty()) {
            name += " " + parameter;
        }
        width = std::max(width, name.size());
        rows.emplace_back(std::move(name), option->description());
    }
    // The widest name plus two blanks, capped at 32; names longer than that get their description
    // on the next line.
    const std::size_t column = std::min(width + 2, OPTION_COLUMN_MAX);
    std::string out;
    for (const auto &[name, description] : rows) {
        out += besideColumn(name, description, column);
    }
    return out;
}

// The numbers here are written out by hand, so they must follow the values in ExitCode.
const char *const EXIT_STATUS = "Exit status:\n"
                                "  0  success\n"
                                "  1  communication failed: no answer in time, a refused connection, an answer\n"
                                "     that does not parse, a descriptor that cannot be fetched or read\n"
                                "  2  usage: a bad option or operand, an unknown host, a bad port, a NAME=VALUE\n"
                                "     without '=', a value the protocol cannot carry, a non-http address\n"
                                "  3  the server refused the login or the user's access to the operation\n"
                                "  4  the signature check refused the file\n"
                                "  5  the server answered, but left out some of the names asked for\n"
                                "  6  the journal has a broken link\n"
                                "  7  the server refused a value: an answer other than \"ok\" to a write, or an\n"
                                "     error answer\n"
                                "  130, 143  SIGINT or SIGTERM ended an exchange (a watch without --cycles\n"
                                "     ends with 0)\n";

// The blocks below are the same for every command that talks to a server; the manual page
// shows them once (MakeManPage.cmake cuts a command's help at the first of their headings).
const char *const SERVER_HELP =
    "describe, get, set and watch talk to the protocol service at HOST[:PORT], their first operand (port 3001 "
    "unless given; an IPv6 address in brackets, [ADDRESS]:PORT). With --server HOST[:PORT], or VEZED_SERVER "
    "set, that operand is left out and every operand is a name (or NAME=VALUE): with VEZED_SERVER set, 'get' "
    "alone reads every variable and 'get NAME' one. --server wins over VEZED_SERVER.";

const char *const LOGIN_HELP =
    "With --user NAME (or VEZED_USER) the password comes from the environment variable VEZED_PASSWORD when "
    "it is set, else it is asked for on the terminal without echo (from a pipe: one line of standard input, "
    "so not while --names-from - reads the names from there). With --profile DIR the digest a panel profile "
    "stores is used instead, with the profile's user unless --user is given. A password is never taken from "
    "the command line, where other users could read it: no option takes one.";

const char *const ENVIRONMENT = "Environment (options on the command line win over it):\n"
                                "  VEZED_SERVER    the server of describe, get, set and watch, instead of the\n"
                                "                  HOST operand, when --server is not given\n"
                                "  VEZED_USER      the user to log in as when neither --user nor --profile is\n"
                                "                  given\n"
                                "  VEZED_PASSWORD  the password of that user\n"
                                "  TZ              the time zone of the times shown, which carry its offset\n"
                                "                  (RFC 3339)\n";

// Takes exactly one level word: after a valid word, peek must find the end of the text, so
// trailing text such as "Info x" is refused.
void useLogLevel(const std::string &text)
{
    std::istringstream in(text);
    common::LogLevel level{};
    try {
        in >> level;
    } catch (const std::exception &) {
        // The level's reader throws on an unknown word: still a bad option, not a failure.
        in.setstate(std::ios::failbit);
    }
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        throw CliError(ExitCode::USAGE, "bad --log-level \"" + text + "\": TraceLo ... Critical");
    }
    common::Log::setThreshold(level);
    // Log lines go to standard error, so standard output carries only the answers.
    common::Log::setCallback([](common::LogLevel, const std::string &line) { std::cerr << line << '\n'; });
}

po::options_description sharedOptions()
{
    // The same set is used for the program help, the help of each command, and parsing.
    po::options_description options("Options");
    options.add_options()                                                                      //
        ("help,h", "show this help")                                                           //
        ("version,V", "show the program's version")                                            //
        ("json,j", "print one JSON object per answer (one line each) instead of aligned text") //
        ("log-level", po::value<std::string>()->value_name("LEVEL"),
         "write the libraries' log records from LEVEL up (TraceLo ... Critical) to standard error");
    return options;
}

// A password option is refused by name, whatever it is spelt like, with the reason.
bool isPasswordOption(const std::string &argument)
{
    // rfind(x, 0) == 0 tests for a prefix, so "--password=..." and "--pass=..." are caught as well
    // as the bare options.
    return argument == "--password" || argument.rfind("--password=", 0) == 0 || argument == "--pass" ||
           argument.rfind("--pass=", 0) == 0;
}

void refusePasswordOptions(const std::vector<std::string> &arguments)
{
    for (const std::string &argument : arguments) {
        // Everything after "--" is an operand, so a word like "--password" there is not refused.
        if (argument == "--") {
            return;
        }
        if (isPasswordOption(argument)) {
            throw CliError(ExitCode::USAGE, "a password is never taken from the command line: give it when "
                                            "asked, in VEZED_PASSWORD, or with --profile DIR");
        }
    }
}

std::vector<std::string> parse(const std::vector<std::string> &arguments, const po::options_description &options,
                               po::variables_map &values)
{
    po::options_description all;
    // A hidden "operand" option with no count limit (-1) collects every word that is not an
    // option.
    all.add(options).add_options()("operand", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    positional.add("operand", -1);
    po::store(po::command_line_parser(arguments).options(all).positional(positional).style(OPTION_STYLE).run(), values);
    po::notify(values);
    // With no operands, the vector returned is empty.
    return values.count("operand") != 0 ? values["operand"].as<std::vector<std::string>>() : std::vector<std::string>();
}

int printVersion()
{
    std::cout << CommandLine::PROGRAM << " " << VEZED_CLI_VERSION << "\n";
    return 0;
}

// The message and exit status of what ended a run; `command` is null before one was chosen.
int report(const std::exception_ptr &failure, const Subcommand *command)
{
    try {
        // Rethrows so that each kind of failure can be caught by its type.
        std::rethrow_exception(failure);
    } catch (const CliError &e) {
        // Flushes output already written so it comes before the error message.
        std::cout.flush();
        std::cerr << CommandLine::PROGRAM << ": " << e.what() << "\n";
        return static_cast<int>(e.code());
    } catch (const po::error &e) {
        const std::string name = command != nullptr ? command->name() : std::string();
        // A parse error names the command, when one was chosen, and points to its help.
        std::cerr << CommandLine::PROGRAM << ": " << (command != nullptr ? name + ": " : "") << e.what() << " (see '"
                  << CommandLine::PROGRAM << (command != nullptr ? " " + name : "") << " --help')\n";
        return static_cast<int>(ExitCode::USAGE);
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << CommandLine::PROGRAM << ": " << withoutLocation(e.what()) << "\n";
        // Any other exception counts as a communication failure, with its location part removed.
        return static_cast<int>(ExitCode::COMMUNICATION);
    }
}

} // namespace

CommandLine::CommandLine(std::vector<std::unique_ptr<Subcommand>> commands, ProfileReader readProfile)
    : m_commands(std::move(commands)), m_readProfile(std::move(readProfile))
{
}

// Searches in order; the first command with the name wins, and null means none has it.
const Subcommand *CommandLine::find(const std::string &name) const
{
    for (const auto &command : m_commands) {
        if (command->name() == name) {
            return command.get();
        }
    }
    return nullptr;
}

std::string CommandLine::programHelp() const
{
    std::ostringstream out;
    out << "Usage: " << PROGRAM << " [OPTION]... COMMAND [OPTION]... [OPERAND]...\n"
        << wrapped("Asks ze-vezude servers, project descriptors and signed files what the VeZED panel would "
                   "see, with the panel's own libraries, for commissioning without a window.",
                   0)
        << "\nCommands:\n";
    for (const auto &command : m_commands) {
        out << besideColumn("  " + command->name() + (command->operands().empty() ? "" : " ") + command->operands(),
                            command->summary(), COMMAND_COLUMN);
    }
    out << besideColumn("  " + std::string(HELP_COMMAND) + " [COMMAND]", "This help, or a command's.", COMMAND_COLUMN)
        << "\n"
        << wrapped("Options go before or after the command. '" + std::string(PROGRAM) + " " + HELP_COMMAND +
                       " COMMAND' (or '" + PROGRAM + " COMMAND --help') describes a command and its options.",
                   0)
        << "\n"
        << "Options:\n"
        << optionsText(sharedOptions()) << "\n"
        << "Server:\n"
        << wrapped(SERVER_HELP, 2) << "\n"
        << "Login:\n"
        << wrapped(LOGIN_HELP, 2) << "\n"
        << ENVIRONMENT << "\n"
        << EXIT_STATUS << "\n"
        << "Examples:\n"
        << "  " << PROGRAM << " discover\n"
        << "  " << PROGRAM << " get 192.168.1.20 Simulation.Pump.out.value\n"
        << "  " << PROGRAM << " -j get 192.168.1.20\n"
        << "  " << PROGRAM << " get 192.168.1.20 --names-from names.txt --value-only\n"
        << "  " << PROGRAM << " set 192.168.1.20:3001 -u operator Simulation.Pump.enabled=1\n"
        << "  VEZED_SERVER=192.168.1.20 " << PROGRAM << " -u operator watch Simulation.Pump.enabled\n"
        << "  " << PROGRAM << " projects http://update.example/projects/demo.xml --language de\n"
        << "  " << PROGRAM << " verify demo-1.2.zip --key publisher.pub\n"
        << "  " << PROGRAM << " key-fingerprint minisign.pub\n";
    return out.str();
}

std::string CommandLine::commandHelp(const Subcommand &command) const
{
    po::options_description options("Options");
    // The command's own options are listed before the shared ones.
    command.addOptions(options);
    options.add(sharedOptions());
    std::ostringstream out;
    out << "Usage: " << PROGRAM << " " << command.name() << " [OPTION]..." << (command.operands().empty() ? "" : " ")
        << command.operands() << "\n"
        << wrapped(command.summary(), 0) << "\n";
    if (!command.details().empty()) {
        out << wrapped(command.details(), 0) << "\n";
    }
    out << "Options:\n" << optionsText(options) << "\n";
    // The Server and Login blocks appear only for commands that take the server options.
    if (ServerOptions::areIn(options)) {
        out << "Server:\n"
            << wrapped(SERVER_HELP, 2) << "\n"
            << "Login:\n"
            << wrapped(LOGIN_HELP, 2) << "\n";
    }
    out << EXIT_STATUS;
    return out.str();
}

bool CommandLine::takesValue(const std::string &option) const
{
    // Finds the option by its exact name (no approximate match); max_tokens() > 0 means it takes a
    // value.
    const auto takes = [&option](const po::options_description &options) {
        const po::option_description *found = options.find_nothrow(option, false);
        return found != nullptr && found->semantic()->max_tokens() > 0;
    };
    if (takes(sharedOptions())) {
        return true;
    }
    // The command is not known yet, so an option that takes a value in any command counts.
    return std::any_of(m_commands.begin(), m_commands.end(), [&takes](const auto &command) {
        po::options_description options;
        command->addOptions(options);
        return takes(options);
    });
}

std::size_t CommandLine::commandPosition(const std::vector<std::string> &arguments) const
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // "--" before any command word means there is no command.
        if (argument == "--") {
            return arguments.size();
        }
        // A bare "-" or any word that does not start with a dash is the command word.
        if (argument.size() < 2 || argument[0] != '-') {
            return i;
        }
        if (argument[1] == '-') {
            // "--log-level Info get" skips "Info"; "--log-level=Info" carries its value in the
            // same word.
            if (argument.find('=') == std::string::npos && takesValue(argument.substr(2))) {
                ++i;
            }
            continue;
        }
        // Short options may stand together ("-jt 500"): the first that takes a value takes the
        // rest of the word, or the next argument when it is the last letter.
        for (std::size_t letter = 1; letter < argument.size(); ++letter) {
            if (takesValue(std::string("-") + argument[letter])) {
                // "-jt 500": j takes no value, and t is the last letter, so the next argument is
                // skipped; in "-t500" the value is the rest of the word.
                i += letter + 1 == argument.size() ? 1 : 0;
                break;
            }
        }
    }
    return arguments.size();
}

int CommandLine::run(int argc, const char *const *argv) const
{
    // Drops the program name when there is one.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty()) {
        std::cout << programHelp();
        // With no arguments, the help is printed but the exit status is still a usage error.
        return static_cast<int>(ExitCode::USAGE);
    }
    const Subcommand *command = nullptr;
    try {
        refusePasswordOptions(arguments);
        const std::size_t at = commandPosition(arguments);
        if (at == arguments.size()) {
            return runWithoutCommand(arguments);
        }
        const std::string word = arguments[at];
        // Removing the command word lets the options before and after it be parsed together.
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(at));
        if (word == HELP_COMMAND) {
            return runHelp(arguments);
        }
        command = find(word);
        if (command == nullptr) {
            throw CliError(ExitCode::USAGE,
                           "unknown command \"" + printable(word) + "\" (see '" + PROGRAM + " --help')");
        }
        return runCommand(*command, arguments);
    } catch (...) {
        // command stays null until it is found, so report names a command only once it is known.
        return report(std::current_exception(), command);
    }
}

int CommandLine::runWithoutCommand(const std::vector<std::string> &arguments) const
{
    po::variables_map values;
    const std::vector<std::string> operands = parse(arguments, sharedOptions(), values);
    // --help wins over --version when both are given.
    if (values.count("help") != 0) {
        std::cout << programHelp();
        return 0;
    }
    if (values.count("version") != 0) {
        return printVersion();
    }
    throw CliError(ExitCode::USAGE, "no command given (see '" + std::string(PROGRAM) + " --help')");
}

int CommandLine::runHelp(const std::vector<std::string> &arguments) const
{
    po::variables_map values;
    // The shared options are accepted here too, so "help --json get" still works.
    const std::vector<std::string> operands = parse(arguments, sharedOptions(), values);
    if (operands.empty()) {
        std::cout << programHelp();
        return 0;
    }
    if (operands.size() > 1) {
        throw CliError(ExitCode::USAGE,
                       std::string(HELP_COMMAND) + " takes one COMMAND at most (see '" + PROGRAM + " --help')");
    }
    // "help help" prints the program help.
    if (operands.front() == HELP_COMMAND) {
        std::cout << programHelp();
        return 0;
    }
    const Subcommand *command = find(operands.front());
    if (command == nullptr) {
        throw CliError(ExitCode::USAGE, "no command \"" + printable(operands.front()) + "\" to help with (see '" +
                                            PROGRAM + " --help')");
    }
    std::cout << commandHelp(*command);
    return 0;
}

int CommandLine::runCommand(const Subcommand &command, const std::vector<std::string> &arguments) const
{
    po::options_description options = sharedOptions();
    command.addOptions(options);
    po::variables_map values;
    // Operands given before the command word are included too.
    std::vector<std::string> operands = parse(arguments, options, values);
    if (values.count("help") != 0) {
        std::cout << commandHelp(command);
        return 0;
    }
    if (values.count("version") != 0) {
        return printVersion();
    }
    // The log level is applied only once the options parsed and neither help nor the version was
    // asked for.
    if (values.count("log-level") != 0) {
        useLogLevel(values["log-level"].as<std::string>());
    }
    if (ServerOptions::areIn(options)) {
        if (std::optional<std::string> server = ServerOptions::serverInsteadOfOperand(values)) {
            // A server from --server or the environment becomes the first operand, so the count
            // check below includes it.
            operands.insert(operands.begin(), std::move(*server));
        }
    }
    if (operands.size() < command.minOperands() || operands.size() > command.maxOperands()) {
        throw CliError(ExitCode::USAGE,
                       command.name() + " takes " +
                           (command.operands().empty() ? std::string("no operands") : command.operands()) + " (see '" +
                           PROGRAM + " " + command.name() + " --help')");
    }
    // Gives the command the --json flag, standard output and the profile reader.
    const RunContext context{values.count("json") != 0, std::cout, m_readProfile};
    return static_cast<int>(command.run(values, operands, context));
}

} // namespace vezedcli
