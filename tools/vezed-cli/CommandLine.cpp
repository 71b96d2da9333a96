#include "CommandLine.h"

#include "TerminalText.h"

#include "common/Log.h"

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/program_options/value_semantic.hpp>

#include <exception>
#include <iostream>
#include <sstream>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

constexpr std::size_t HELP_WIDTH = 80;
constexpr std::size_t COMMAND_COLUMN = 34;

// One paragraph broken into lines of at most HELP_WIDTH characters, each after `indent` blanks.
std::string wrappedParagraph(const std::string &text, std::size_t indent)
{
    std::istringstream words(text);
    std::string out;
    std::string line;
    std::string word;
    while (words >> word) {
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
        const std::size_t end = text.find("\n\n", begin);
        out += (begin == 0 ? "" : "\n") + wrappedParagraph(text.substr(begin, end - begin), indent);
        if (end == std::string::npos) {
            return out;
        }
        begin = end + 2;
    }
}

const char *const EXIT_STATUS = "Exit status:\n"
                                "  0  success\n"
                                "  1  communication failed: no answer in time, a refused connection, an answer\n"
                                "     that does not parse, a descriptor that cannot be fetched or read\n"
                                "  2  usage: a bad option or operand, an unknown host, a bad port, a NAME=VALUE\n"
                                "     without '=', a value the protocol cannot carry, a non-http address\n"
                                "  3  the server refused the login or the user's access to the operation\n"
                                "  4  the signature check refused the file\n"
                                "  5  the server answered, but left out some of the names asked for\n"
                                "  6  the journal has a broken link\n";

const char *const PASSWORD_HELP =
    "Login (describe, get, set, watch): with --user NAME the password comes from the environment variable "
    "VEZED_PASSWORD when it is set, else it is asked for on the terminal without echo (from a pipe: one "
    "line of standard input). With --profile DIR the digest a panel profile stores is used instead. A "
    "password is never taken from the command line, where other users could read it.";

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
    common::Log::setCallback([](common::LogLevel, const std::string &line) { std::cerr << line << '\n'; });
}

po::options_description sharedOptions()
{
    po::options_description options("Options");
    options.add_options()                                                                    //
        ("help", "show this help")                                                           //
        ("json", "print one JSON object per answer (one line each) instead of aligned text") //
        ("log-level", po::value<std::string>()->value_name("LEVEL"),
         "write the libraries' log records from LEVEL up (TraceLo ... Critical) to standard error");
    return options;
}

// A password option is refused by name, whatever it is spelt like, with the reason.
bool isPasswordOption(const std::string &argument)
{
    return argument == "--password" || argument.rfind("--password=", 0) == 0 || argument == "--pass" ||
           argument.rfind("--pass=", 0) == 0;
}

} // namespace

CommandLine::CommandLine(std::vector<std::unique_ptr<Subcommand>> commands, ProfileReader readProfile)
    : m_commands(std::move(commands)), m_readProfile(std::move(readProfile))
{
}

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
    out << "Usage: " << PROGRAM << " COMMAND [OPTION]... [OPERAND]...\n"
        << wrapped("Asks ze-vezude servers, project descriptors and signed files what the VeZED panel would "
                   "see, with the panel's own libraries, for commissioning without a window.",
                   0)
        << "\nCommands:\n";
    for (const auto &command : m_commands) {
        // The synopsis, then the summary beside it from COMMAND_COLUMN on.
        const std::string synopsis =
            "  " + command->name() + (command->operands().empty() ? "" : " ") + command->operands();
        std::string summary = wrappedParagraph(command->summary(), COMMAND_COLUMN);
        if (synopsis.size() + 2 <= COMMAND_COLUMN) {
            summary.replace(0, synopsis.size(), synopsis);
            out << summary;
        } else {
            out << synopsis << "\n" << summary;
        }
    }
    out << "\n"
        << wrapped("'" + std::string(PROGRAM) + " COMMAND --help' describes a command and its options.", 0) << "\n"
        << sharedOptions() << "  --version             show the program's version\n\n"
        << wrapped(PASSWORD_HELP, 0) << "\n"
        << EXIT_STATUS << "\n"
        << "Environment:\n"
        << "  VEZED_PASSWORD  the password for --user\n\n"
        << "Examples:\n"
        << "  " << PROGRAM << " discover\n"
        << "  " << PROGRAM << " get 192.168.1.20 Simulation.Pump.out.value\n"
        << "  " << PROGRAM << " set 192.168.1.20:3001 --user operator Simulation.Pump.enabled=1\n"
        << "  " << PROGRAM << " projects http://update.example/projects/demo.xml --language de\n"
        << "  " << PROGRAM << " verify demo-1.2.zip --key publisher.pub\n"
        << "  " << PROGRAM << " key-fingerprint minisign.pub\n";
    return out.str();
}

std::string CommandLine::commandHelp(const Subcommand &command) const
{
    po::options_description options = sharedOptions();
    command.addOptions(options);
    std::ostringstream out;
    out << "Usage: " << PROGRAM << " " << command.name() << " [OPTION]..." << (command.operands().empty() ? "" : " ")
        << command.operands() << "\n"
        << wrapped(command.summary(), 0) << "\n";
    if (!command.details().empty()) {
        out << wrapped(command.details(), 0) << "\n";
    }
    out << options << "\n";
    if (options.find_nothrow("user", false) != nullptr) {
        out << wrapped(PASSWORD_HELP, 0) << "\n";
    }
    out << EXIT_STATUS;
    return out.str();
}

int CommandLine::run(int argc, const char *const *argv) const
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty() || arguments.front() == "--help" || arguments.front() == "-h") {
        std::cout << programHelp();
        return arguments.empty() ? static_cast<int>(ExitCode::USAGE) : 0;
    }
    if (arguments.front() == "--version") {
        std::cout << PROGRAM << " " << VEZED_CLI_VERSION << "\n";
        return 0;
    }
    const Subcommand *command = find(arguments.front());
    if (command == nullptr) {
        std::cerr << PROGRAM << ": unknown command \"" << printable(arguments.front()) << "\" (see '" << PROGRAM
                  << " --help')\n";
        return static_cast<int>(ExitCode::USAGE);
    }
    arguments.erase(arguments.begin());
    try {
        return runCommand(*command, arguments);
    } catch (const CliError &e) {
        std::cout.flush();
        std::cerr << PROGRAM << ": " << e.what() << "\n";
        return static_cast<int>(e.code());
    } catch (const po::error &e) {
        std::cerr << PROGRAM << ": " << command->name() << ": " << e.what() << " (see '" << PROGRAM << " "
                  << command->name() << " --help')\n";
        return static_cast<int>(ExitCode::USAGE);
    } catch (const std::exception &e) {
        std::cout.flush();
        std::cerr << PROGRAM << ": " << withoutLocation(e.what()) << "\n";
        return static_cast<int>(ExitCode::COMMUNICATION);
    }
}

int CommandLine::runCommand(const Subcommand &command, const std::vector<std::string> &arguments) const
{
    for (const std::string &argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (isPasswordOption(argument)) {
            throw CliError(ExitCode::USAGE, "a password is never taken from the command line: give it when "
                                            "asked, in VEZED_PASSWORD, or with --profile DIR");
        }
    }
    po::options_description options = sharedOptions();
    command.addOptions(options);
    po::options_description all;
    all.add(options).add_options()("operand", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    positional.add("operand", -1);
    po::variables_map values;
    po::store(po::command_line_parser(arguments)
                  .options(all)
                  .positional(positional)
                  .style(po::command_line_style::default_style & ~po::command_line_style::allow_guessing)
                  .run(),
              values);
    po::notify(values);
    if (values.count("help") != 0) {
        std::cout << commandHelp(command);
        return 0;
    }
    if (values.count("log-level") != 0) {
        useLogLevel(values["log-level"].as<std::string>());
    }
    const std::vector<std::string> operands =
        values.count("operand") != 0 ? values["operand"].as<std::vector<std::string>>() : std::vector<std::string>();
    if (operands.size() < command.minOperands() || operands.size() > command.maxOperands()) {
        throw CliError(ExitCode::USAGE,
                       command.name() + " takes " +
                           (command.operands().empty() ? std::string("no operands") : command.operands()) + " (see '" +
                           PROGRAM + " " + command.name() + " --help')");
    }
    const RunContext context{values.count("json") != 0, std::cout, m_readProfile};
    return static_cast<int>(command.run(values, operands, context));
}

} // namespace vezedcli
