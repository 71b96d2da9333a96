// Unpacking a project-sized archive of many small files against the Info-ZIP `unzip` tool
// extracting the same archive into a fresh directory: the unpacker should stay within 1.5x.
// The archive (about 50 MB, a few MB in a smoke run) is written by the benchmark itself.
#include "common/Log.h"
#include "common/utils/ZipUnpacker.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = boost::filesystem;

bool isSmokeRun()
{
    const char *smoke = std::getenv("VEZED_BENCH_SMOKE");
    return smoke != nullptr && std::string(smoke) == "1";
}

// Text of QML-like words with enough variety that deflate works for its ratio.
std::string fileContent(std::mt19937 &random, std::size_t size)
{
    static const char *const WORDS[] = {"Item",      "Rectangle", "anchors",  "fill",      "parent", "color",
                                        "Variable",  "name",      "value",    "onClicked", "Text",   "font",
                                        "pixelSize", "width",     "height",   "{",         "}",      ":",
                                        ";",         "\n",        "property", "int",       "string"};
    std::string text;
    text.reserve(size + 32);
    while (text.size() < size) {
        const auto pick = random();
        text += WORDS[pick % std::size(WORDS)];
        text += ' ';
        if (pick % 5 == 0) {
            text += std::to_string(random() % 100000);
        }
    }
    text.resize(size);
    return text;
}

class Fixture {
public:
    Fixture()
        : m_dir(fs::temp_directory_path() / fs::unique_path("vezed-zip-bench-%%%%-%%%%")),
          m_archive((m_dir / "project.zip").string()), m_target(m_dir / "out")
    {
        fs::create_directories(m_dir);
        writeArchive(isSmokeRun() ? 4 * 1024 * 1024 : 50 * 1024 * 1024);
    }

    ~Fixture()
    {
        boost::system::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    const std::string &archive() const { return m_archive; }
    const fs::path &target() const { return m_target; }

private:
    // Many small files in a few dozen directories, until the archive reaches `archiveSize`.
    void writeArchive(std::uintmax_t archiveSize) const
    {
        zipFile zip = zipOpen64(m_archive.c_str(), APPEND_STATUS_CREATE);
        if (zip == nullptr) {
            throw std::runtime_error("cannot create " + m_archive);
        }
        std::mt19937 random(42);
        std::uintmax_t written = 0;
        for (int index = 0; written < archiveSize; ++index) {
            const std::string name =
                "pages/group" + std::to_string(index % 40) + "/page" + std::to_string(index) + ".qml";
            const std::string content = fileContent(random, 2000 + random() % 30000);
            zip_fileinfo info{};
            info.dosDate = 0x58B15000; // 2024-05-17 10:00
            if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
                zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
                zipCloseFileInZip(zip) != ZIP_OK) {
                zipClose(zip, nullptr);
                throw std::runtime_error("cannot write " + name);
            }
            // Deflate makes this text about two sevenths of its size.
            written += content.size() * 2 / 7;
        }
        zipClose(zip, nullptr);
    }

    fs::path m_dir;
    std::string m_archive;
    fs::path m_target;
};

const Fixture &fixture()
{
    static const Fixture instance;
    return instance;
}

void freshTarget(benchmark::State &state)
{
    state.PauseTiming();
    fs::remove_all(fixture().target());
    state.ResumeTiming();
}

void reportSize(benchmark::State &state)
{
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(fixture().archive())) / (1024.0 * 1024.0);
}

void BM_UnzipTool(benchmark::State &state)
{
    const std::string command = "unzip -q '" + fixture().archive() + "' -d '" + fixture().target().string() + "'";
    for (auto _ : state) {
        freshTarget(state);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed (is the unzip package installed?)");
            break;
        }
    }
    reportSize(state);
}

void BM_ZipUnpacker(benchmark::State &state)
{
    for (auto _ : state) {
        freshTarget(state);
        common::utils::ZipUnpacker unpacker(fixture().archive(), boost::none);
        unpacker.extract(fixture().target(), false);
    }
    reportSize(state);
}

// Real time: the tool works in a child process, whose CPU time the parent never sees.
BENCHMARK(BM_UnzipTool)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipUnpacker)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The unpacker's trace records would measure the console, not the extraction.
    common::Log::setThreshold(common::LogLevel::Info);
    return vezedbench::runRatioBenchmarks(argc, argv, {{"BM_ZipUnpacker", "BM_UnzipTool", 1.5}});
}
