/*
 * Turns the figures of a finished soak into a printed report and an exit code. reportSoak prints
 * the options, the run's counts, the faults by kind, the start and end readings, the write
 * categories and the log summary. It then passes every check through a Checks object, which prints
 * each rule as ok or FAIL and keeps the ones that failed. The exit code comes from that list
 * alone: 0 when it stayed empty, 1 otherwise. The resident-size check is printed without a verdict
 * when AddressSanitizer is built in.
 */
#include "SoakReport.h"

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace vezedsoak {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Chosen by the compiler's AddressSanitizer macro; false turns the resident-memory check into a
// printed note that can neither pass nor fail.
constexpr bool RESIDENT_SIZE_JUDGED = false;
#else
constexpr bool RESIDENT_SIZE_JUDGED = true;
#endif

// Every check goes through here, so the printed verdicts and the exit code cannot disagree: a rule
// that does not hold is both printed as FAIL and kept in the list.
class Checks {
public:
    explicit Checks(std::ostream &out) : m_out(out) {}

    void check(bool held, const std::string &rule)
    {
        // "ok  " is padded to the width of "FAIL", so the rules after the verdicts line up.
        m_out << "  [" << (held ? "ok  " : "FAIL") << "] " << rule << "\n";
        if (!held) {
            m_failed.push_back(rule);
        }
    }
    const std::vector<std::string> &failed() const { return m_failed; }

private:
    std::ostream &m_out;
    std::vector<std::string> m_failed;
};

// Bytes to mebibytes for printing: 1572864 bytes gives 1.5.
double mib(std::int64_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// A missing reading prints "not taken" rather than zeros; the cycle printed is the one at which
// the reading was taken.
void printReading(std::ostream &out, const char *name, const std::optional<ProcessReading> &reading,
                  std::uint64_t cycle)
{
    // The name is padded to six columns and left aligned, then the stream goes back to right
    // alignment for the figures that follow.
    out << "  " << std::left << std::setw(6) << name << std::right;
    if (!reading) {
        out << " not taken\n";
        return;
    }
    out << " (cycle " << cycle << "): descriptors " << reading->descriptors << ", threads " << reading->threads
        << ", resident " << std::fixed << std::setprecision(1) << mib(reading->residentBytes) << " MiB\n";
}

// One row per category in the enum's order, marking each category that is not allowed; the
// superseded row is printed as a plain 0 because pacing never gives a variable a second write
// while one is open.
void printWrites(std::ostream &out, const SoakFigures &figures)
{
    const WriteLedger::Totals &writes = figures.writes;
    out << "writes: " << writes.made << " made (distinct values, paced: a variable is written again only after "
        << "the panel showed the outcome of its last write, so none is superseded)\n";
    for (std::size_t i = 0; i < WriteLedger::CATEGORIES; ++i) {
        // The enum's values start at 0 and run up to COUNT, so this cast yields each category
        // exactly once.
        const auto category = static_cast<WriteLedger::Category>(i);
        out << "  " << std::left << std::setw(48) << WriteLedger::describe(category) << std::right << std::setw(9)
            << writes.byCategory[i] << (WriteLedger::allowed(category) ? "" : "   (must be 0)") << "\n";
    }
    out << "  " << std::left << std::setw(48) << "superseded by a newer write" << std::right << std::setw(9) << 0
        << "   (none by pacing)\n";
    out << "  failed set exchanges " << writes.failedSetExchanges << "; takings after the outcome "
        << writes.takenAfterOutcome << ", of values never written " << writes.takenUnknown << ", outcomes with no "
        << "write open " << writes.strayOutcomes << "; write ticks with every variable waiting "
        << figures.writeTicksSkipped << "\n";
    out << "  an element showed another value while its write was pending " << writes.pendingValueReplaced
        << " times\n";
}

} // namespace

int reportSoak(const SoakOptions &options, const SoakFigures &figures, std::ostream &out)
{
    out << "vezed-soak: " << options.cycles << " cycles at " << options.intervalMs << " ms, a fault every "
        << options.faultPeriod << " cycles for " << options.faultMs << " ms, " << options.variables << " variables, "
        << options.writesPerSecond << " writes/s, write limit " << options.writeLimitMs << " ms, time-out "
        << options.timeoutMs << " ms, warm-up " << options.warmup() << " cycles\n";
    // std::fixed and the precision stay on the stream, so later floating values print this way
    // until they are changed.
    out << "ran " << std::fixed << std::setprecision(1) << figures.seconds << " s: " << figures.cycles
        << " cycles; exchanges " << figures.exchangesSucceeded << " succeeded, " << figures.exchangesFailed
        << " failed; the server handled " << figures.serverRequests << " requests\n";
    // The total is followed by the count for each kind, in the order of SOAK_FAULTS.
    out << "faults: " << figures.faults();
    for (std::size_t i = 0; i < SOAK_FAULTS.size(); ++i) {
        out << (i == 0 ? " (" : ", ") << SOAK_FAULTS[i].name << " " << figures.faultsByKind[i];
    }
    out << ")\n";
    out << "readings:\n";
    printReading(out, "start", figures.start, figures.startCycle);
    printReading(out, "end", figures.end, figures.endCycle);
    printWrites(out, figures);
    out << "log: " << figures.log.warnings << " Warnings (" << figures.log.expiries << " writes dropped at the limit, "
        << figures.log.refusals << " refused), " << figures.log.errors
        << " Errors or worse; the first of each kind, with its count:\n";
    // Each kind of log line appears once, with how often it came.
    for (const auto &[line, count] : figures.log.kinds) {
        out << "  " << std::setw(7) << count << "  " << line << "\n";
    }

    out << "checks:\n";
    Checks checks(out);
    // A run cut off at the wall limit fails here, and its end reading is usually missing as well.
    checks.check(!figures.timedOut,
                 "finished within the wall limit of " + std::to_string(options.wallLimitSeconds()) + " s");
    checks.check(figures.cycles >= options.cycles, "ran the cycles asked for");
    // At least one fault is required, and none when the run is no longer than a period. With a
    // period of 1000, a run of 1000 cycles needs none, since it ends at cycle 1000 before a fault
    // can begin, and a run of 1001 needs one.
    const std::uint64_t faultsDue = options.faultPeriod == 0 || options.cycles <= options.faultPeriod ? 0 : 1;
    checks.check(figures.faults() >= faultsDue, "faults were made as scheduled");
    // A start reading with a zero count counts as not taken; a zero resident size would also make
    // the ratio below divide by zero.
    const bool readings = figures.start && figures.end && figures.start->descriptors > 0 &&
                          figures.start->threads > 0 && figures.start->residentBytes > 0;
    checks.check(readings, "start and end readings taken");
    if (readings) {
        // Above 1 means growth: 105 MiB at the end against 100 MiB at the start gives 1.05, the
        // most that passes.
        const double ratio =
            static_cast<double>(figures.end->residentBytes) / static_cast<double>(figures.start->residentBytes);
        out << "  resident memory end/start " << std::setprecision(3) << ratio << "\n";
        // Fewer descriptors or threads at the end pass; only more than at the start fails.
        checks.check(figures.end->descriptors <= figures.start->descriptors,
                     "descriptors back to the start count (" + std::to_string(figures.start->descriptors) + " -> " +
                         std::to_string(figures.end->descriptors) + ")");
        checks.check(figures.end->threads <= figures.start->threads,
                     "threads back to the start count (" + std::to_string(figures.start->threads) + " -> " +
                         std::to_string(figures.end->threads) + ")");
        std::ostringstream rule;
        rule << "resident memory end/start " << std::fixed << std::setprecision(3) << ratio << " at most "
             << std::setprecision(2) << MAX_RESIDENT_RATIO;
        if (RESIDENT_SIZE_JUDGED) {
            checks.check(ratio <= MAX_RESIDENT_RATIO, rule.str());
        } else {
            out << "  [----] " << rule.str()
                << ": not judged under AddressSanitizer, whose quarantine keeps freed blocks (256 MiB by "
                   "default); LeakSanitizer looks for leaks when the program ends instead\n";
        }
    }
    const WriteLedger::Totals &writes = figures.writes;
    std::uint64_t accounted = 0;
    std::uint64_t unallowed = 0;
    // Sums every category, and separately the ones not allowed; a write counted twice or not at
    // all makes accounted differ from made.
    for (std::size_t i = 0; i < WriteLedger::CATEGORIES; ++i) {
        accounted += writes.byCategory[i];
        unallowed += WriteLedger::allowed(static_cast<WriteLedger::Category>(i)) ? 0 : writes.byCategory[i];
    }
    // With writes turned off, none are required.
    checks.check(options.writesPerSecond == 0 || writes.made > 0, "operator writes were made");
    checks.check(accounted == writes.made, "every write ended in exactly one category");
    checks.check(unallowed == 0, "no write lost, taken twice without a lost answer, or left without its outcome");
    checks.check(writes.takenAfterOutcome == 0 && writes.takenUnknown == 0 && writes.strayOutcomes == 0,
                 "the server took only open writes, and every outcome belonged to one");
    checks.check(figures.log.errors == 0, "no Error in the log");
    // The rule is printed after the checks so the categories above can be read against it.
    out << "rule: a write passes when it was taken once and shown sent, or never taken and shown not sent with the "
           "write limit's Warning; one the server took more than once (or took and yet saw expire) passes only when "
           "the client saw as many set exchanges fail meanwhile, since only a lost answer makes it send again\n";
    out << (checks.failed().empty() ? "PASS" : "FAIL") << "\n";
    // The exit code follows only from the checks, never from the figures printed without a check.
    return checks.failed().empty() ? 0 : 1;
}

} // namespace vezedsoak
