// The panel's local records against the least the same work can cost.
// Journal: one operator write journaled (record made, hashed, chained, written and flushed)
// against a plain write() of the same bytes and fdatasync(). History: one cycle of 10,000
// changed values recorded (change detection, deadband, roll-ups, one transaction) against a
// bare SQLite C API insert of the same rows into the same table in one transaction.
// Both pairs run in alternating rounds on the wall clock: both sides wait on the disk.
#include "vxrecords/HistoryWriter.h"
#include "vxrecords/JournalWriter.h"

#include "support/AlternatingRounds.h"
#include "support/InjectedSlowdown.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// In the working directory (the build tree under ctest): a disk, as the panel's is, where a
// temporary folder could be memory.
std::filesystem::path benchFolder(const std::string &name)
{
    const std::filesystem::path folder =
        std::filesystem::current_path() / ("vezed-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<vxrecords::JournalField> writeFields(std::size_t i)
{
    return {{"variable", "Simulation.Tank.level.setpoint"},
            {"value", std::to_string(40 + i % 20)},
            {"before", std::to_string(39 + i % 20)},
            {"outcome", "sent"}};
}

// VEZED_BENCH_INJECT=journal-record=US adds US microseconds of busy work to each record.
void BM_JournalRecord(benchmark::State &state)
{
    const std::filesystem::path folder = benchFolder("journal");
    const std::chrono::duration<double, std::micro> injected(vezedbench::injectedSlowdown("journal-record"));
    vxrecords::JournalWriter writer(folder / "journal", {});
    std::int64_t now = 1'796'112'000'000;
    writer.open(now);
    // The plain side writes a line as long as a record of the same write.
    vxrecords::JournalRecord sample;
    sample.seq = 1;
    sample.timeMs = now;
    sample.kind = "write";
    sample.operatorName = "anna";
    sample.fields = writeFields(0);
    sample.previousHash = std::string(64, '0');
    std::string hash;
    const std::string line = vxrecords::journalRecordLine(sample, hash);
    const int fd = ::open((folder / "plain.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0660);

    vezedbench::AlternatingRounds rounds(vezedbench::AlternatingRounds::Clock::Wall, 8, 40);
    const std::size_t plain = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
            ::fdatasync(fd);
        }
    });
    std::size_t written = 0;
    const std::size_t journaled = rounds.addSide([&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            writer.append("write", "anna", writeFields(written++), ++now);
            vezedbench::spinFor(injected);
        }
    });
    for (auto _ : state) {
        rounds.run();
    }
    ::close(fd);
    std::filesystem::remove_all(folder);
    state.counters["plainWriteUs"] = rounds.secondsPerUnit(plain) * 1e6;
    state.counters["journalRecordUs"] = rounds.secondsPerUnit(journaled) * 1e6;
    state.counters["JournalRecordPerPlainWrite"] = rounds.ratio(journaled, plain);
}

constexpr std::size_t VARIABLES = 10'000;

std::vector<std::string> variableNames()
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < VARIABLES; ++i) {
        names.push_back("Simulation.Plant.unit" + std::to_string(i / 100) + ".value" + std::to_string(i % 100));
    }
    return names;
}

// The same table as a day file's, filled by the plainest prepared insert.
class BareInsert {
public:
    explicit BareInsert(const std::filesystem::path &file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE samples(seq INTEGER PRIMARY KEY, name_id INTEGER NOT NULL, ms INTEGER NOT NULL,"
                     " value REAL, quality INTEGER NOT NULL);"
                     "CREATE INDEX samples_by_name ON samples(name_id, seq);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "INSERT INTO samples(name_id, ms, value, quality) VALUES(?1,?2,?3,?4)", -1, &m_insert,
                           nullptr);
    }
    ~BareInsert()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }

    void cycle(std::int64_t ms, double base)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < VARIABLES; ++i) {
            sqlite3_bind_int64(m_insert, 1, static_cast<std::int64_t>(i + 1));
            sqlite3_bind_int64(m_insert, 2, ms);
            sqlite3_bind_double(m_insert, 3, base + static_cast<double>(i));
            sqlite3_bind_int(m_insert, 4, 0);
            sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

// VEZED_BENCH_INJECT=history-cycle=US adds US microseconds of busy work to each cycle.
void BM_HistoryCycle(benchmark::State &state)
{
    const std::filesystem::path folder = benchFolder("history");
    const std::chrono::duration<double, std::micro> injected(vezedbench::injectedSlowdown("history-cycle"));
    const std::vector<std::string> names = variableNames();
    std::int64_t now = 1'796'112'000'000;
    vxrecords::HistoryWriter writer(folder / "history", {});
    writer.open(now);
    BareInsert bare(folder / "bare.sqlite");
    std::vector<vxrecords::HistoryOffer> offers(VARIABLES);
    for (std::size_t i = 0; i < VARIABLES; ++i) {
        offers[i].name = names[i];
    }
    double base = 0;

    vezedbench::AlternatingRounds rounds(vezedbench::AlternatingRounds::Clock::Wall, 2, 15);
    const std::size_t plain = rounds.addSide([&](std::size_t count) {
        for (std::size_t c = 0; c < count; ++c) {
            bare.cycle(now, base += 1);
        }
    });
    const std::size_t recorded = rounds.addSide([&](std::size_t count) {
        for (std::size_t c = 0; c < count; ++c) {
            // A second of the plant: every value changed.
            now += 1000;
            base += 1;
            for (std::size_t i = 0; i < VARIABLES; ++i) {
                offers[i].ms = now;
                offers[i].value = base + static_cast<double>(i);
            }
            writer.record(offers, now);
            vezedbench::spinFor(injected);
        }
    });
    for (auto _ : state) {
        rounds.run();
    }
    std::filesystem::remove_all(folder);
    state.counters["bareCycleMs"] = rounds.secondsPerUnit(plain) * 1e3;
    state.counters["historyCycleMs"] = rounds.secondsPerUnit(recorded) * 1e3;
    state.counters["HistoryCyclePerBareInsert"] = rounds.ratio(recorded, plain);
}

BENCHMARK(BM_JournalRecord)->Iterations(1);
BENCHMARK(BM_HistoryCycle)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return vezedbench::runRatioBenchmarks(argc, argv,
                                          {{"BM_JournalRecord:JournalRecordPerPlainWrite", "", 1.5},
                                           {"BM_HistoryCycle:HistoryCyclePerBareInsert", "", 1.3}});
}
