// Checking the signature of a package-sized file (50 MiB, a few MiB in a smoke run) against the
// minisign tool verifying the same file and signature: the check should stay within 1.2x.
// The file, the key pair and the signature are made by the benchmark with the tool itself.
#include "common/utils/Minisign.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// posix_spawnp hands this to the child, so the minisign tool runs with the benchmark's own
// environment, including the PATH it is looked up in.
extern char **environ;

namespace {

namespace fs = boost::filesystem;

// The name the tool signs; its signature is read back from SIGNED_NAME plus ".minisig", and the
// same name is given to checkMinisignFile.
const std::string SIGNED_NAME = "package.zip";

bool isSmokeRun()
{
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    // Only the exact value "1" makes a smoke run; unset, empty or any other value gives the
    // full-size file.
    return smoke != nullptr && std::string(smoke) == "1";
}

std::string readText(const fs::path &path)
{
    std::ifstream in(path.string(), std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool straight from exec, without a shell in between that would be timed on its side.
// Its output goes nowhere; the exit code says whether the signature verified.
bool runQuietly(std::vector<std::string> arguments)
{
    // The arguments are taken by value so that data() gives writable pointers, which stay valid
    // until the spawn returns.
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so the tool neither prints nor waits for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Non-zero means the child never started, which is how a missing tool shows.
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return false;
    }
    // Success only when the child exited normally with code 0; a child killed by a signal counts
    // as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Fixture {
public:
    Fixture()
        : m_dir(fs::temp_directory_path() / fs::unique_path("vezed-signature-bench-%%%%-%%%%")),
          m_file(m_dir / SIGNED_NAME)
    {
        fs::create_directories(m_dir);
        writeFile(isSmokeRun() ? 4U * 1024U * 1024U : 50U * 1024U * 1024U);
        const std::string pub = (m_dir / "bench.pub").string();
        const std::string key = (m_dir / "bench.key").string();
        // The key pair is made first, since signing needs the secret key; if either step fails,
        // m_key stays empty and the constructor stops.
        if (!runQuietly({"minisign", "-G", "-W", "-p", pub, "-s", key}) ||
            !runQuietly({"minisign", "-S", "-s", key, "-m", m_file.string()})) {
            m_failure = "the minisign tool failed or is missing (scripts/install-deps installs it)";
            return;
        }
        m_signature = readText(m_dir / (SIGNED_NAME + ".minisig"));
        const std::string pubText = readText(pub);
        // Keeps the second line of the public key file without its newline: for "A\nB\n" the key
        // line is "B".
        m_keyLine = pubText.substr(pubText.find('\n') + 1);
        m_keyLine = m_keyLine.substr(0, m_keyLine.find('\n'));
        m_key = common::utils::parseMinisignKey(m_keyLine);
    }

    ~Fixture()
    {
        boost::system::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(m_dir, ignored);
    }

    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    const std::string &failure() const { return m_failure; }
    std::string file() const { return m_file.string(); }
    const std::string &signature() const { return m_signature; }
    const std::string &keyLine() const { return m_keyLine; }
    // Dereferences the key unchecked, so callers must first see an empty failure().
    const common::utils::MinisignKey &key() const { return *m_key; }

private:
    // Random bytes, like a compressed package.
    void writeFile(std::size_t size) const
    {
        // A fixed seed gives the same bytes on every run.
        std::mt19937_64 random(42);
        std::vector<std::uint64_t> block(1024 * 1024 / sizeof(std::uint64_t));
        std::ofstream out(m_file.string(), std::ios::binary | std::ios::trunc);
        // Writes in whole 1 MiB blocks (131,072 words of 8 bytes), so a size that is not a
        // multiple of 1 MiB is rounded up; 50 MiB is 50 blocks.
        for (std::size_t written = 0; written < size; written += block.size() * sizeof(std::uint64_t)) {
            for (std::uint64_t &word : block) {
                word = random();
            }
            out.write(reinterpret_cast<const char *>(block.data()),
                      static_cast<std::streamsize>(block.size() * sizeof(std::uint64_t)));
        }
        if (!out) {
            throw std::runtime_error("cannot write " + m_file.string());
        }
    }

    fs::path m_dir;
    fs::path m_file;
    std::string m_failure;
    std::string m_signature;
    std::string m_keyLine;
    std::optional<common::utils::MinisignKey> m_key;
};

const Fixture &fixture()
{
    // Built once, on the first call, and shared by both benchmarks, so the file, keys and
    // signature are made outside any timed loop.
    static const Fixture instance;
    return instance;
}

void reportSize(benchmark::State &state)
{
    state.counters["file_MB"] = static_cast<double>(fs::file_size(fixture().file())) / (1024.0 * 1024.0);
}

void BM_MinisignTool(benchmark::State &state)
{
    if (!fixture().failure().empty()) {
        state.SkipWithError(fixture().failure().c_str());
        return;
    }
    for (auto _ : state) {
        // A verification failure stops the loop, so a broken tool is reported rather than timed.
        if (!runQuietly({"minisign", "-V", "-q", "-m", fixture().file(), "-P", fixture().keyLine()})) {
            state.SkipWithError("minisign -V did not verify the signature");
            break;
        }
    }
    reportSize(state);
}

void BM_CheckMinisignFile(benchmark::State &state)
{
    if (!fixture().failure().empty()) {
        state.SkipWithError(fixture().failure().c_str());
        return;
    }
    for (auto _ : state) {
        // The whole check, reading of the 50 MiB file included, lies inside the timed loop, as it
        // does for the tool.
        const common::utils::SignatureCheck check =
            common::utils::checkMinisignFile(fixture().file(), fixture().signature(), fixture().key(), SIGNED_NAME);
        if (check.verdict != common::utils::SignatureVerdict::GOOD) {
            state.SkipWithError(("the check refused the signature: " + check.reason).c_str());
            break;
        }
    }
    reportSize(state);
}

// Real time: the tool works in a child process, whose CPU time the parent never sees.
BENCHMARK(BM_MinisignTool)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckMinisignFile)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The check may take at most 1.2 times as long as the tool.
    return vezedbench::runRatioBenchmarks(argc, argv, {{"BM_CheckMinisignFile", "BM_MinisignTool", 1.2}});
}
