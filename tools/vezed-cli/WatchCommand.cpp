/*
 * Implements the watch subcommand, which reads the named variables with a ValueReader once per
 * interval over one ServerSession. WatchPrinter writes a line for each value that differs from the
 * last one seen, and one line when an outage starts and one when it ends. The loop carries its
 * state across cycles: the last values, the variable types asked for once, whether communication
 * is failing, and how many reads succeeded. It stops on a signal or after --cycles reads, and the
 * exit status is decided from that state.
 */
#include "WatchCommand.h"

#include "JsonOutput.h"
#include "ServerOptions.h"
#include "TerminalText.h"
#include "ValueReader.h"
#include "VariableTypes.h"
#include "WallClock.h"

#include <boost/program_options/value_semantic.hpp>

#include <algorithm>
#include <map>
#include <ostream>

namespace po = boost::program_options;

namespace vezedcli {

namespace {

// Prints the events of one watch, in text or as JSON lines.
class WatchPrinter {
public:
    // Measures the widest printable name, so that text lines line up their values in one column.
    WatchPrinter(const RunContext &context, const std::vector<std::string> &names) : m_context(context)
    {
        for (const std::string &name : names) {
            m_nameWidth = std::max(m_nameWidth, printable(name).size());
        }
    }

    // In JSON the value is typed and named by VariableTypes; a missing value is null in JSON and
    // "(missing)" in text.
    void value(const std::string &name, const std::optional<std::string> &value, const VariableTypes &types) const
    {
        if (m_context.json) {
            printJsonLine(m_context.out, {{"command", "watch"},
                                          {"time", localTimeNow()},
                                          {"event", "value"},
                                          {"name", jsonText(name)},
                                          {"value", value ? types.value(name, *value) : boost::json::value(nullptr)},
                                          {"type", types.typeName(name)}});
            return;
        }
        std::string shown = printable(name);
        shown.append(m_nameWidth - shown.size(), ' ');
        m_context.out << localTimeNow() << "  " << shown << "  " << (value ? printable(*value) : "(missing)")
                      << std::endl;
    }

    // Called only at the start of an outage, so a server that stays down gives one line, not one
    // per cycle.
    void failed(const std::string &error) const
    {
        if (m_context.json) {
            printJsonLine(
                m_context.out,
                {{"command", "watch"}, {"time", localTimeNow()}, {"event", "failed"}, {"error", jsonText(error)}});
            return;
        }
        m_context.out << localTimeNow() << "  communication failed: " << printable(error) << std::endl;
    }

    // Printed before the first values after an outage.
    void restored() const
    {
        if (m_context.json) {
            printJsonLine(m_context.out, {{"command", "watch"}, {"time", localTimeNow()}, {"event", "restored"}});
            return;
        }
        m_context.out << localTimeNow() << "  communication restored" << std::endl;
    }

private:
    // Borrowed from run(), which outlives the printer.
    const RunContext &m_context;
    std::size_t m_nameWidth = 0;
};

} // namespace

std::string WatchCommand::summary() const
{
    return "A line per changed value, with the time, until stopped.";
}

std::string WatchCommand::details() const
{
    return "Read the named variables once per interval and print a line, with the time, for each value "
           "that changed (all of them the first time), and a line when communication fails or comes back. With "
           "--json the variables' descriptions are asked once the server first answers, so that each value comes "
           "typed as with get --json."
           "\n\n"
           "Each read is one \"get\" exchange, as the panel's cycle makes it; failures are reported and retried, "
           "so the watch goes on over a server restart. A login refused with a salt kept from the answer before "
           "is tried once more with a fresh salt (the server restarted, or another client of the same user used "
           "the salt up); refused again, the watch ends with exit status 3."
           "\n\n"
           "Without --cycles the watch runs until interrupted (Ctrl-C, SIGTERM), within 50 ms also during an "
           "exchange, and the exit status is 0. With --cycles N it ends after N reads: the exit status is 1 when "
           "no read succeeded, 5 when the last read that did left names out, else 0; a signal before the N-th "
           "read ends it with 130 (SIGINT) or 143 (SIGTERM).";
}

void WatchCommand::addOptions(po::options_description &options) const
{
    ServerOptions::add(options);
    options.add_options() //
        ("interval", po::value<int>()->value_name("MS")->default_value(DEFAULT_INTERVAL_MS),
         "from the start of one read to the start of the next") //
        ("cycles", po::value<unsigned>()->value_name("N")->default_value(0), "stop after N reads (0: never)");
}

ExitCode WatchCommand::run(const po::variables_map &options, const std::vector<std::string> &operands,
                           const RunContext &context) const
{
    const int interval = options["interval"].as<int>();
    // The interval is capped by the same limit as the server options' timeouts.
    if (interval < 1 || interval > ServerOptions::MAX_TIMEOUT_MS) {
        throw CliError(ExitCode::USAGE, "--interval must be from 1 to " +
                                            std::to_string(ServerOptions::MAX_TIMEOUT_MS) + " ms, not " +
                                            std::to_string(interval));
    }
    const unsigned cycles = options["cycles"].as<unsigned>();
    // Operand 0 is HOST[:PORT]; the rest are the variable names.
    const std::vector<std::string> names(operands.begin() + 1, operands.end());
    const ValueReader reader(names);
    ServerSession session = ServerOptions::open(options, operands[0], context);

    const WatchPrinter print(context, names);
    // Checked when an exchange fails and waited on between reads, so a signal ends the watch at
    // either point.
    const StopSignals &stop = session.stopSignals();
    // Holds the last value seen per name; because the value is optional, a name that goes missing
    // is remembered, and its return is printed.
    std::map<std::string, std::optional<std::string>> last;
    // With --json the values are typed by the server's descriptions, asked once the server
    // first answers (a watch may start before it does).
    std::optional<VariableTypes> types;
    // Makes sure each outage prints its failed line once and its restored line once.
    bool failing = false;
    unsigned reads = 0;
    // Reflects only the latest successful read, which sets the --cycles exit status.
    bool missing = false;
    // Tells a signal apart from the count running out, which matters once --cycles is given.
    bool stopped = false;
    // With cycles == 0 the condition always holds, so only a signal or an error ends the loop.
    for (unsigned cycle = 0; cycles == 0 || cycle < cycles; ++cycle) {
        // Taken before the read, so the interval runs from the start of one read to the start of
        // the next.
        const auto started = std::chrono::steady_clock::now();
        try {
            // Done inside the try, so a server that does not answer yet takes the failure path and
            // the ask is tried again next cycle.
            if (context.json && !types) {
                types = VariableTypes::ask(session, names);
            }
            const ValueReader::Values values = reader.read(session);
            if (failing) {
                print.restored();
                failing = false;
            }
            ++reads;
            // Reset on each successful read, so an earlier gap does not count once every name has
            // come back.
            missing = false;
            for (const auto &[name, value] : values) {
                missing = missing || !value;
                const auto known = last.find(name);
                // On the first successful read no name is in last yet, so every value prints;
                // after that, only values that changed print.
                if (known == last.end() || known->second != value) {
                    // Outside --json, or before the types are known, an empty VariableTypes is
                    // passed, under which a value keeps the text the server sent.
                    print.value(name, value, types ? *types : VariableTypes());
                    last[name] = value;
                }
            }
        } catch (const CliError &e) {
            // A signal during an exchange surfaces as a CliError, so it is checked first;
            // otherwise it would be reported as a communication failure.
            if (stop.received() != 0) {
                stopped = true;
                break;
            }
            // Only communication errors are retried; any other error ends the watch with its own
            // status.
            if (e.code() != ExitCode::COMMUNICATION) {
                throw;
            }
            // The next login does not reuse a salt kept from an earlier answer.
            session.forgetSalt();
            if (!failing) {
                print.failed(e.what());
                failing = true;
            }
        }
        // With --cycles 3 the loop ends right after the third read, without sleeping through one
        // more interval.
        if (cycles != 0 && cycle + 1 == cycles) {
            break;
        }
        // Example: with a 1000 ms interval, a read that takes 300 ms leaves a 700 ms wait, and one
        // that takes 1200 ms leaves none.
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // waitFor returns true when a signal arrived during the wait.
        if (stop.waitFor(std::max(std::chrono::milliseconds(interval) - spent, std::chrono::milliseconds(0)))) {
            stopped = true;
            break;
        }
    }
    if (cycles == 0) {
        // Only a signal ends a watch without a count: the end asked for.
        return ExitCode::OK;
    }
    if (stopped) {
        throw CliError(stop.exitCode(), session.address().text() + ": watch stopped by " + stop.receivedName() +
                                            " before its " + std::to_string(cycles) + " reads were made");
    }
    // Every cycle failed to communicate, so nothing was printed beyond the failed line.
    if (reads == 0) {
        throw CliError(ExitCode::COMMUNICATION,
                       session.address().text() + ": no read succeeded in " + std::to_string(cycles) + " cycles");
    }
    return missing ? ExitCode::INCOMPLETE : ExitCode::OK;
}

} // namespace vezedcli
