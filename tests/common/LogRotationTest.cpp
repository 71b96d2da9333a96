/*
 * Builds temporary directories of log files with chosen contents and ages, runs
 * rotateLogFileIfFull once, and compares every file left afterwards. The log moves only once its
 * size reaches the limit. Archives are ordered by modification time, newest first, and renumbered
 * from .1. The count includes the freshly rotated log, archives past the count are deleted, and
 * files with other names are left alone.
 */
#include "common/LogRotation.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace vezedtest {

namespace fs = boost::filesystem;

namespace {

struct FileSpec {
    std::string name;
    std::string content;
    int ageSeconds; // how long ago it was last written
};

struct RotationCase {
    const char *title;
    std::uint64_t maxArchives;
    std::uint64_t maxSize;
    std::vector<FileSpec> before;
    // The directory is compared as a whole, so a stray leftover file fails the case.
    std::map<std::string, std::string> after; // every file the directory must then hold
};

// Maps each file name in the directory to its contents so that a case can be compared in one step.
std::map<std::string, std::string> directoryContents(const fs::path &dir)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return files;
}

// This is exactly the 1000-byte limit the cases use; 999 bytes does not trigger rotation, but this
// does.
const std::string FULL(1000, 'x');

} // namespace

class LogRotation : public testing::TestWithParam<RotationCase> {};

TEST_P(LogRotation, KeepsTheNewestArchivesUnderNumberedNames)
{
    const RotationCase &c = GetParam();
    TempDir dir;
    const std::time_t now = std::time(nullptr);
    for (const FileSpec &file : c.before) {
        writeFile(dir.file(file.name), file.content);
        // Ages are set relative to one clock reading, so the ordering between files does not
        // depend on how long the writes take.
        fs::last_write_time(dir.path() / file.name, now - file.ageSeconds);
    }

    // In the count-3 case, the log becomes .1, "newest" becomes .2 and "second" becomes .3, while
    // "third" and "fourth" are deleted.
    common::rotateLogFileIfFull(dir.file("vezed.log"), c.maxArchives, c.maxSize);

    EXPECT_EQ(directoryContents(dir.path()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogRotation,
    testing::Values(
        RotationCase{"below the size limit nothing moves",
                     3,
                     1000,
                     {{"vezed.log", std::string(999, 'x'), 0}, {"vezed.log.1", "a1", 10}},
                     {{"vezed.log", std::string(999, 'x')}, {"vezed.log.1", "a1"}}},
        RotationCase{
            "count 3 keeps two archives and deletes older ones",
            3,
            1000,
            {{"vezed.log", FULL, 0},
             {"vezed.log.1", "newest", 10},
             {"vezed.log.2", "second", 20},
             {"vezed.log.3", "third", 30},
             {"vezed.log.4", "fourth", 40},
             {"other.log", "unrelated", 50}},
            {{"vezed.log.1", FULL}, {"vezed.log.2", "newest"}, {"vezed.log.3", "second"}, {"other.log", "unrelated"}}},
        RotationCase{"age decides, not the suffix",
                     3,
                     1000,
                     {{"vezed.log", FULL, 0},
                      {"vezed.log.7", "newest", 5},
                      {"vezed.log.1", "oldest", 500},
                      {"vezed.log.old", "middle", 50}},
                     {{"vezed.log.1", FULL}, {"vezed.log.2", "newest"}, {"vezed.log.3", "middle"}}},
        RotationCase{"first rotation without archives", 3, 1000, {{"vezed.log", FULL, 0}}, {{"vezed.log.1", FULL}}},
        RotationCase{"count 1 keeps only the rotated log",
                     1,
                     1000,
                     {{"vezed.log", FULL, 0}, {"vezed.log.1", "a1", 10}, {"vezed.log.2", "a2", 20}},
                     {{"vezed.log.1", FULL}}},
        RotationCase{"count 0 deletes the log and every archive",
                     0,
                     1000,
                     {{"vezed.log", FULL, 0}, {"vezed.log.1", "a1", 10}},
                     {}},
        // Archives written within the same second: one of them already bears the name it
        // is about to receive, and must survive its own rename.
        RotationCase{"archive already at its target name is kept",
                     3,
                     1000,
                     {{"vezed.log", FULL, 0}, {"vezed.log.1", "a1", 10}, {"vezed.log.2", "a2", 10}},
                     {{"vezed.log.1", FULL}, {"vezed.log.2", "a2"}, {"vezed.log.3", "a1"}}},
        RotationCase{"missing log file is no error", 3, 1000, {{"vezed.log.1", "a1", 10}}, {{"vezed.log.1", "a1"}}}),
    [](const testing::TestParamInfo<RotationCase> &param) {
        // Titles become test names, which may hold only letters, digits and underscores, so every
        // other character turns into '_'.
        std::string name = param.param.title;
        for (char &ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(LogRotationPath, LogFileWithoutDirectoryRotatesInTheWorkingDirectory)
{
    TempDir dir;
    const fs::path previous = fs::current_path();
    // A bare file name resolves against the working directory, so the test moves into the
    // temporary one and back.
    fs::current_path(dir.path());
    writeFile("vezed.log", FULL);
    writeFile("vezed.log.1", "a1");
    fs::last_write_time("vezed.log.1", std::time(nullptr) - 10);

    common::rotateLogFileIfFull("vezed.log", 2, 1000);

    fs::current_path(previous);
    // With a count of 2, the log becomes .1 and the old .1 moves to .2.
    EXPECT_EQ(directoryContents(dir.path()),
              (std::map<std::string, std::string>{{"vezed.log.1", FULL}, {"vezed.log.2", "a1"}}));
}

} // namespace vezedtest
