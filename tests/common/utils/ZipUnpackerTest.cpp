/*
 * Tests ZipUnpacker, which opens a zip archive and extracts it into a target directory. Each test
 * writes an archive with writeZip into a temporary directory, sometimes damages or truncates its
 * bytes, and then runs the constructor and extract. It checks the files, log records, dates,
 * permissions or exception text that result. The fixture captures log records and gives every test
 * the same archive path and target. Later tests also fake the free disk space and set a size
 * limit, to check that refusals come before the limits are passed.
 */
#include "common/utils/ZipUnpacker.h"

#include "common/Exceptions.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "ZipTestArchive.h"

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using common::utils::ZipUnpacker;
using common::utils::ZipUnpackerException;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using vezedtest::readFile;
using vezedtest::writeFile;
using vezedtest::ZipEntry;

class ZipUnpackerTest : public ::testing::Test {
protected:
    // One archive path is shared by every test, and each makeArchive call overwrites it.
    std::string archive() const { return m_dir.file("archive.zip"); }

    void makeArchive(const std::vector<ZipEntry> &entries) const { vezedtest::writeZip(archive(), entries); }

    // Runs a whole extraction and returns the exception's text, or "" when it succeeded.
    std::string extractError(bool overwrite = false, const boost::optional<std::string> &password = boost::none) const
    {
        try {
            // Both construction and extraction are inside the try, because either one can refuse
            // the archive.
            ZipUnpacker unpacker(archive(), password);
            unpacker.extract(m_target, overwrite);
        } catch (const ZipUnpackerException &e) {
            return e.what();
        }
        return {};
    }

    // Paths are made relative, with '/' separators, and sorted, so comparisons do not depend on
    // iteration order or platform.
    std::vector<std::string> filesUnder(const fs::path &root) const
    {
        std::vector<std::string> found;
        for (const auto &item : fs::recursive_directory_iterator(root)) {
            found.push_back(fs::relative(item.path(), root).generic_string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Declared first, so capture is in place before the other members are built.
    vezedtest::LogCapture m_log; // also keeps the records off the console
    vezedtest::TempDir m_dir;
    // Not created here: extract has to make it, along with any missing parents.
    fs::path m_target = m_dir.path() / "out";
};

TEST_F(ZipUnpackerTest, ConstructorRefusesWhatIsNotAnOpenableArchive)
{
    // Four kinds of bad input: missing, a directory, bytes that are not a zip, and an empty file;
    // the last two fail only when minizip tries to open them.
    writeFile(m_dir.file("text.zip"), "this is not a zip archive at all");
    writeFile(m_dir.file("empty.zip"), "");
    fs::create_directory(m_dir.path() / "folder.zip");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {m_dir.file("missing.zip"), "archive file not exists: " + m_dir.file("missing.zip")},
        {m_dir.file("folder.zip"), "path: " + m_dir.file("folder.zip") + " doesn't point to regular file"},
        {m_dir.file("text.zip"), "can not open ZIP unpacker"},
        {m_dir.file("empty.zip"), "can not open ZIP unpacker"},
    };
    for (const auto &c : cases) {
        try {
            ZipUnpacker unpacker(c.path, boost::none);
            ADD_FAILURE() << "opened " << c.path;
        } catch (const ZipUnpackerException &e) {
            // The text follows the source-location prefix.
            EXPECT_THAT(e.what(), StartsWith("["));
            EXPECT_THAT(e.what(), EndsWith("]: " + c.message));
        }
    }
}

TEST_F(ZipUnpackerTest, CreatesDirectoriesFilesAndMissingParents)
{
    // "a/" is a directory entry, "x/y/z.txt" needs parents no entry names, and the backslash in
    // "win\\style.txt" is taken as a separator.
    makeArchive({{"a/", ""}, {"a/b.txt", "bee"}, {"x/y/z.txt", "zed"}, {"empty.txt", ""}, {"win\\style.txt", "w"}});
    m_target = m_dir.path() / "deep" / "out"; // missing parents of the target come too
    ASSERT_EQ(extractError(), "");

    EXPECT_EQ(filesUnder(m_target),
              (std::vector<std::string>{"a", "a/b.txt", "empty.txt", "win", "win/style.txt", "x", "x/y", "x/y/z.txt"}));
    EXPECT_EQ(readFile((m_target / "a" / "b.txt").string()), "bee");
    EXPECT_EQ(readFile((m_target / "x" / "y" / "z.txt").string()), "zed");
    EXPECT_EQ(readFile((m_target / "empty.txt").string()), "");

    std::vector<std::string> traces;
    for (const auto &record : m_log.records()) {
        traces.push_back(vezedtest::LogCapture::textOf(record.line));
    }
    EXPECT_THAT(traces, testing::Contains("UNZIP: creating directory: " + (m_target / "a").string()));
    // The log tells a directory entry apart from a parent made for a file entry.
    EXPECT_THAT(traces, testing::Contains("UNZIP: creating parent directory: " + (m_target / "x" / "y").string()));
}

TEST_F(ZipUnpackerTest, BigFilesAreCopiedWholeInBothStorageMethods)
{
    std::string big;
    // About 300000 bytes of varied text, so the deflated copy is not trivially small.
    for (int i = 0; big.size() < 300000; ++i) {
        big += std::to_string(i * 7919 % 10007) + (i % 13 == 0 ? "\n" : ",");
    }
    // The method is the fourth argument, so the stored entry must also give a date.
    makeArchive({{"deflated.bin", big}, {"stored.bin", big, vezedtest::dosDateTime(2020, 1, 1, 0, 0, 0), 0}});
    ASSERT_EQ(extractError(), "");
    EXPECT_EQ(readFile((m_target / "deflated.bin").string()), big);
    EXPECT_EQ(readFile((m_target / "stored.bin").string()), big);
}

TEST_F(ZipUnpackerTest, OverwritingIsRefusedOrAllowedAsAsked)
{
    makeArchive({{"dir/", ""}, {"dir/f.txt", "original"}});
    ASSERT_EQ(extractError(false), "");
    writeFile((m_target / "dir" / "f.txt").string(), "changed by the user");

    // Without overwrite, an existing file is an error and keeps what the user wrote into it.
    EXPECT_THAT(extractError(false),
                EndsWith("file: " + (m_target / "dir" / "f.txt").string() + " should not be overwritten"));
    EXPECT_EQ(readFile((m_target / "dir" / "f.txt").string()), "changed by the user");

    // With overwrite, the same extraction replaces the file with the archive's content.
    EXPECT_EQ(extractError(true), "");
    EXPECT_EQ(readFile((m_target / "dir" / "f.txt").string()), "original");
}

TEST_F(ZipUnpackerTest, ExistingPathsOfTheWrongKindStopTheExtraction)
{
    const fs::path blocker = m_target / "taken";
    const struct {
        const char *what;
        ZipEntry entry;
        std::function<void()> prepare;
        std::string message;
    } cases[] = {
        {"directory where a file goes",
         {"taken", "data"},
         [&] { fs::create_directories(blocker); },
         "file: " + blocker.string() + " exists but is not a regular file"},
        {"file where a directory goes",
         {"taken/", ""},
         [&] { writeFile(blocker.string(), "f"); },
         "path : " + blocker.string() + " already exists and is not a directory"},
        {"file where a parent goes",
         {"taken/inner.txt", "data"},
         [&] { writeFile(blocker.string(), "f"); },
         "path : " + blocker.string() + " already exists and is not a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty existing target holding only what prepare puts there.
        fs::remove_all(m_target);
        fs::create_directories(m_target);
        c.prepare();
        makeArchive({c.entry});
        // Overwriting is allowed, so these refusals come from the kind of path, not from a file
        // already being there.
        EXPECT_THAT(extractError(true), EndsWith(c.message));
    }
}

TEST_F(ZipUnpackerTest, TargetThatIsAFileIsRefused)
{
    makeArchive({{"f.txt", "data"}});
    writeFile(m_target.string(), "I am a file");
    EXPECT_THAT(extractError(), EndsWith("path: " + m_target.string() + " doesn't point to directory"));
}

TEST_F(ZipUnpackerTest, EmptyArchiveFailsWithTheEndOfListCode)
{
    makeArchive({});
    // An archive without entries is an error, not an empty successful extraction.
    EXPECT_THAT(extractError(), EndsWith("unable to locate first file in compressed archive. returned error: -100"));
}

TEST_F(ZipUnpackerTest, ExtractedFilesGetTheDateOfTheirEntry)
{
    makeArchive({{"dated.txt", "d", vezedtest::dosDateTime(2024, 5, 17, 10, 20, 30)},
                 {"undated.txt", "u", 0}}); // the writer turns 0 into day 0 of month 1
    const std::time_t start = std::time(nullptr);
    ASSERT_EQ(extractError(), "");

    std::tm local{};
    local.tm_year = 2024 - 1900;
    // tm_mon counts from 0, so 4 is May.
    local.tm_mon = 4;
    local.tm_mday = 17;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    local.tm_isdst = -1;
    EXPECT_EQ(fs::last_write_time(m_target / "dated.txt"), std::mktime(&local));
    // An invalid date leaves the time the file system gave it while writing.
    EXPECT_GE(fs::last_write_time(m_target / "undated.txt"), start - 1);
}

TEST_F(ZipUnpackerTest, EntriesThatWouldLeaveTheTargetAreRefusedBeforeAnythingIsWritten)
{
    // Names that climb out with "..", use either slash, are absolute, carry a drive letter, or
    // resolve to a parent.
    for (const std::string name : {"../escaped.txt", "a/../../escaped.txt", "..\\escaped.txt", "/tmp/escaped.txt",
                                   "\\escaped.txt", "C:/escaped.txt", "../escaped/", "sub/.."}) {
        SCOPED_TRACE(name);
        fs::remove_all(m_target);
        makeArchive({{name, "payload"}});
        EXPECT_THAT(extractError(true), EndsWith("unsafe file name in archive: " + name));
        // The target may exist, but nothing is written into it or beside it.
        EXPECT_EQ(filesUnder(m_dir.path()), (std::vector<std::string>{"archive.zip", "out"}));
        EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
    }
}

TEST_F(ZipUnpackerTest, EntryNamesAreCheckedForLengthAndEmptiness)
{
    // 511 bytes still fit the name buffer with its terminator; 512 do not.
    std::string longest;
    // Each round adds 99 'n' and a '/'. Five rounds give 500 bytes, a sixth adds 11 'n' and '/'
    // for 512, and resize drops that slash, leaving 511.
    while (longest.size() < 511) {
        longest += std::string(std::min<std::size_t>(99, 511 - longest.size()), 'n') + "/";
    }
    longest.resize(511);
    // The name must not end in '/', or the entry would be a directory instead of a file.
    ASSERT_NE(longest.back(), '/');
    makeArchive({{longest, "long"}});
    ASSERT_EQ(extractError(), "");
    EXPECT_EQ(readFile((m_target / longest).string()), "long");

    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {longest + "x", "too long path of commpressed file in archive"},
        {"", "empty file name in archive"},
    };
    for (const auto &c : cases) {
        fs::remove_all(m_target);
        makeArchive({{c.name, "data"}});
        EXPECT_THAT(extractError(), EndsWith(c.message));
        // Refused before any file is written, though the target itself exists.
        EXPECT_TRUE(fs::is_empty(m_target));
    }
}

TEST_F(ZipUnpackerTest, DamagedEntriesStopTheExtraction)
{
    // 5000 identical bytes, so the stored and deflated data both reach past the first data byte.
    const std::string content(5000, 'q');
    const struct {
        const char *what;
        int method;
        std::function<void(std::string &bytes, std::size_t data)> damage;
        std::string message;
        bool fileLeftEmpty;
    } cases[] = {
        // 0xFF opens a deflate block of the reserved type: the first read fails, nothing is written.
        {"undecodable deflate data", Z_DEFLATED, [](std::string &bytes, std::size_t data) { bytes[data] = '\xFF'; },
         "unable to read file from compressed archive: ", true},
        // Stored data reads fine; only the check value at the end finds the damage.
        {"stored data with a wrong check value", 0, [](std::string &bytes, std::size_t data) { bytes[data] = '!'; },
         "can not close file in unzip, returned code: -105", false},
        {"local header signature", Z_DEFLATED, [](std::string &bytes, std::size_t) { bytes[0] = 'X'; },
         "can not open current file: -103", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_target);
        makeArchive({{"victim.txt", content, vezedtest::dosDateTime(2020, 1, 1, 0, 0, 0), c.method},
                     {"after.txt", "never reached"}});
        std::string bytes = readFile(archive());
        // Damage is done to the written bytes, so the directory still lists both entries.
        c.damage(bytes, vezedtest::firstEntryDataOffset(bytes));
        writeFile(archive(), bytes);

        EXPECT_THAT(extractError(), HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(m_target / "after.txt"));
        if (c.fileLeftEmpty) {
            EXPECT_EQ(readFile((m_target / "victim.txt").string()), "");
        }
    }
}

TEST_F(ZipUnpackerTest, TruncatedArchivesFailWithTheirOwnException)
{
    std::string content;
    for (int i = 0; i < 2000; ++i) {
        content += std::to_string(i * i);
    }
    makeArchive({{"one.txt", content}, {"two.txt", content}});
    const std::string whole = readFile(archive());
    // Cutting 30 bytes removes the end-of-central-directory record; the other cuts leave half, a
    // local header fragment, or just the signature.
    for (const std::size_t keep : {whole.size() - 30, whole.size() / 2, std::size_t{100}, std::size_t{4}}) {
        SCOPED_TRACE(keep);
        writeFile(archive(), whole.substr(0, keep));
        fs::remove_all(m_target);
        // Only ZipUnpackerException is caught by extractError, so any other exception type fails
        // the test instead of passing here.
        EXPECT_NE(extractError(), "");
    }
}

// The system's minizip is built without decryption and refuses any password (-102); a
// library that can decrypt must give back the contents for the right one.
TEST_F(ZipUnpackerTest, EncryptedEntriesNeverComeOutWithoutTheirPassword)
{
    const std::string secret = "the contents of a protected project page";
    makeArchive({{"secret.txt", secret, vezedtest::dosDateTime(2020, 1, 1, 0, 0, 0), Z_DEFLATED, "open sesame"}});

    // Either outcome is accepted, depending on whether the linked minizip can decrypt.
    const std::string error = extractError(false, std::string("open sesame"));
    if (error.empty()) {
        EXPECT_EQ(readFile((m_target / "secret.txt").string()), secret);
    } else {
        EXPECT_THAT(error, EndsWith("can not open current file: -102"));
    }

    for (const boost::optional<std::string> &password :
         {boost::optional<std::string>("wrong"), boost::optional<std::string>()}) {
        SCOPED_TRACE(password.value_or("<none>"));
        fs::remove_all(m_target);
        EXPECT_NE(extractError(false, password), "");
        // Whatever is left on disk must not be the plaintext.
        EXPECT_NE(readFile((m_target / "secret.txt").string()), secret);
    }
}

TEST_F(ZipUnpackerTest, EntriesCanBeExtractedOneByOne)
{
    makeArchive({{"only.txt", "alone"}});
    ZipUnpacker unpacker(archive(), boost::none);
    fs::create_directories(m_target);
    // The constructor leaves the first entry current; extractCurrentFile needs the target to exist
    // and returns 0 on success.
    EXPECT_EQ(unpacker.extractCurrentFile(m_target, false), 0);
    EXPECT_EQ(readFile((m_target / "only.txt").string()), "alone");
}

} // namespace

namespace {

// Makes the first entry's headers, local and central, claim `size` uncompressed bytes.
void claimFirstEntrySize(std::string &bytes, std::uint32_t size)
{
    // Writes size as 4 little-endian bytes at the given offset.
    const auto put = [&bytes, size](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    // Offset 22 of the local header holds the uncompressed size.
    put(22);
    // The first central directory signature belongs to the first entry, since entry data here
    // never contains it.
    const std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // Offset 24 of the central header holds the same size; both are changed so the two headers
    // agree on the lie.
    put(central + 24);
}

} // namespace

// An archive is judged by what its directory declares before anything is written, and held
// to it while writing: a bomb is refused on a disk it would fill, an entry that lies about
// its size never writes more than it declared, and ordinary archives unpack as ever.
TEST_F(ZipUnpackerTest, UnpackingStaysWithinTheFreeSpaceAndTheDeclaredSizes)
{
    constexpr std::uintmax_t MARGIN = ZipUnpacker::FREE_SPACE_MARGIN;
    constexpr std::uint32_t CLAIMED = 1000;
    const std::string zeros(8 * 1024 * 1024, '\0'); // a few KiB once deflated
    std::string text;
    for (int i = 0; text.size() < 200 * 1024; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    // Two 8 MiB runs of zeros deflate to little, so the archive is small but declares 16 MiB.
    const std::vector<ZipEntry> bomb = {{"a.bin", zeros}, {"b.bin", zeros}};
    const std::vector<ZipEntry> liar = {{"liar.txt", text}, {"after.txt", "never reached"}};
    const std::vector<ZipEntry> ordinary = {{"dir/", ""}, {"dir/page.qml", "Item {}\n"}, {"main.qml", text}};
    const struct {
        const char *what;
        std::vector<ZipEntry> entries;
        bool lie;
        // From the declared size to the free space the test pretends; empty: the real disk's.
        std::function<std::uintmax_t(std::uintmax_t)> free;
        std::string error; // "" for success
    } cases[] = {
        {"ordinary archive on the real disk", ordinary, false, {}, ""},
        {"bomb that just fits with the margin", bomb, false, [](std::uintmax_t d) { return d + MARGIN; }, ""},
        {"bomb one byte short of the margin", bomb, false, [](std::uintmax_t d) { return d + MARGIN - 1; },
         "bytes must stay free: not unpacked"},
        {"bomb beyond the free space", bomb, false, [](std::uintmax_t d) { return d / 2; },
         "bytes must stay free: not unpacked"},
        {"entry that gives more than it declares", liar, true, {}, "liar.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_target);
        makeArchive(c.entries);
        if (c.lie) {
            std::string bytes = readFile(archive());
            // The first entry now declares 1000 bytes but holds about 200 KiB.
            claimFirstEntrySize(bytes, CLAIMED);
            writeFile(archive(), bytes);
        }
        std::uintmax_t declared = 0;
        std::string error;
        try {
            ZipUnpacker unpacker(archive(), boost::none);
            // Sum of the sizes the directory declares: for the liar, 1000 + 13 = 1013, checked
            // below.
            declared = unpacker.declaredSize();
            if (c.free) {
                // Must be set before extract; the lambda checks that free space is asked for the
                // target itself.
                unpacker.setFreeSpaceSource([&](const fs::path &asked) {
                    EXPECT_EQ(asked, m_target);
                    return c.free(declared);
                });
            }
            unpacker.extract(m_target, false);
        } catch (const ZipUnpackerException &e) {
            error = e.what();
        }

        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            for (const ZipEntry &entry : c.entries) {
                // Directory entries have no content to compare.
                if (!entry.name.ends_with('/')) {
                    EXPECT_TRUE(readFile((m_target / entry.name).string()) == entry.content) << entry.name;
                }
            }
        } else if (c.lie) {
            EXPECT_NE(error, "");
            EXPECT_EQ(declared, CLAIMED + std::string("never reached").size());
            // Writing stops within the declared size, though the data holds more.
            EXPECT_LE(fs::file_size(m_target / "liar.txt"), CLAIMED);
            EXPECT_FALSE(fs::exists(m_target / "after.txt"));
        } else {
            EXPECT_THAT(error, HasSubstr(c.error));
            // 2 * 8388608 = 16777216, the declared total in the message.
            EXPECT_THAT(error, HasSubstr("archive declares " + std::to_string(2 * zeros.size()) + " bytes, "));
            // The free space check comes before the target directory is made.
            EXPECT_FALSE(fs::exists(m_target)) << "refused before the target was made";
        }
    }
}

// Entries that each hold next to nothing still take a block (or an inode) of the disk each:
// counted by their bytes alone, a few hundred KiB of them would fill gigabytes.
std::vector<ZipEntry> manyEntries(int count, const std::string &content, bool folders)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < count; ++i) {
        // Names are "e<i>.txt", or "e<i>/" for folders.
        entries.push_back({"e" + std::to_string(i) + (folders ? "/" : ".txt"), folders ? std::string() : content});
    }
    return entries;
}

// Few entries, each deep down a path of its own: the folders on the way are made, and take
// the disk, though no entry names them.
std::vector<ZipEntry> deepEntries(int count, int depth)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < count; ++i) {
        std::string name = "d" + std::to_string(i) + "/";
        for (int level = 0; level < depth; ++level) {
            // Depth 40 gives each entry 41 folders, 410 in all; at 4096 bytes each that is
            // 1679360, past 1 MiB. Depth 4 gives 50 folders and 10 files, 245760.
            name += "a/";
        }
        entries.push_back({name + "f.txt", "x"});
    }
    return entries;
}

// A bomb of zeros inflates far beyond its few KiB: the size limit refuses it on what it
// declares before the target is made, and an entry taken on its own is counted as it is
// written, so the limit is never passed whatever the directory says. Each entry counts with
// the disk blocks it takes, so a bomb of tiny entries or folders is refused as well.
TEST_F(ZipUnpackerTest, ContentBeyondTheSizeLimitIsRefusedBeforeTheLimitIsPassed)
{
    const std::string zeros(8 * 1024 * 1024, '\0');
    // 300 * 4096 = 1228800 bytes counted, above 1048576; TINY / 10 gives 122880, below it.
    constexpr int TINY = 300; // a block each: beyond 1 MiB, though their bytes are only 300
    const struct {
        const char *what;
        std::vector<ZipEntry> entries;
        std::uintmax_t limit;
        bool oneByOne;
        bool refused;
        // Refused on what the directory declares, before the target is made.
        bool upFront = true;
    } cases[] = {
        {"limit far below the content", {{"a.bin", zeros}, {"b.bin", zeros}}, 1024 * 1024, false, true},
        {"limit one byte below the content", {{"a.bin", zeros}, {"b.bin", zeros}}, 2 * zeros.size() - 1, false, true},
        {"limit just the content", {{"a.bin", zeros}, {"b.bin", zeros}}, 2 * zeros.size(), false, false},
        {"entry on its own past the limit", {{"a.bin", zeros}}, 1024 * 1024, true, true},
        {"many one-byte files", manyEntries(TINY, "x", false), 1024 * 1024, false, true},
        {"many empty files", manyEntries(TINY, "", false), 1024 * 1024, false, true},
        {"many folders", manyEntries(TINY, "", true), 1024 * 1024, false, true},
        {"a few small files", manyEntries(TINY / 10, "x", false), 1024 * 1024, false, false},
        {"few files in many folders", deepEntries(10, 40), 1024 * 1024, false, true, false},
        {"few files in a few folders", deepEntries(10, 4), 1024 * 1024, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_target);
        makeArchive(c.entries);
        // The archive stays small, so the limit is about unpacked size, not archive size.
        ASSERT_LT(fs::file_size(archive()), 256u * 1024u);
        std::string error;
        bool sizeRefusal = false;
        try {
            ZipUnpacker unpacker(archive(), boost::none);
            // Set before extraction, so it is in force for every byte written.
            unpacker.setSizeLimit(c.limit);
            if (c.oneByOne) {
                // extractCurrentFile writes into an existing directory, so the target is made
                // first.
                fs::create_directories(m_target);
                unpacker.extractCurrentFile(m_target, true);
            } else {
                unpacker.extract(m_target, true);
            }
        } catch (const common::utils::ZipUnpackerSizeException &e) {
            // Caught before the general exception, so a size refusal is told apart from other
            // failures.
            sizeRefusal = true;
            error = e.what();
        } catch (const ZipUnpackerException &e) {
            error = e.what();
        }
        EXPECT_EQ(sizeRefusal, c.refused) << error;
        std::uintmax_t written = 0;
        if (fs::exists(m_target)) {
            // As the disk takes them: files in whole blocks, and a block for each folder.
            for (const auto &item : fs::recursive_directory_iterator(m_target)) {
                const std::uintmax_t bytes = fs::is_regular_file(item.path()) ? fs::file_size(item.path()) : 0;
                // 0 bytes or a folder counts 4096, 1 byte counts 4096, 4097 counts 8192. Two 8 MiB
                // files count exactly 16777216, the limit in "limit just the content".
                written += bytes == 0 ? 4096 : (bytes + 4095) / 4096 * 4096;
            }
        }
        // Holds for refused cases too: nothing past the limit may be on disk when the refusal
        // comes.
        EXPECT_LE(written, c.limit);
        if (c.refused) {
            EXPECT_THAT(error, HasSubstr("beyond the limit of " + std::to_string(c.limit) + " bytes"));
        }
        // Deep folders are not named by any entry, so they are refused while writing, and the
        // target may exist.
        if (c.refused && !c.oneByOne && c.upFront) {
            EXPECT_FALSE(fs::exists(m_target)) << "refused before the target was made";
        }
    }
}

// What the unpack makes belongs to the panel's user and group alone, whatever umask the
// program was started with: folders 0770, files 0660, parents made for a file included.
TEST_F(ZipUnpackerTest, FoldersAre0770AndFiles0660WhateverTheUmask)
{
    makeArchive(
        {{"pages/", ""}, {"pages/start.qml", "Item {}\n"}, {"images/big/logo.png", "png"}, {"main.qml", "Item {}\n"}});
    // With no mask, a mask closing group and others, and the common 022, results must be the same.
    for (const mode_t mask : {mode_t{0}, mode_t{077}, mode_t{022}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        fs::remove_all(m_target);
        const mode_t previous = ::umask(mask);
        // The umask is restored before any ASSERT can return early, so later tests run with the
        // old mask.
        const std::string error = extractError(true);
        ::umask(previous);
        ASSERT_EQ(error, "");
        // "" is the target itself; "images" and "images/big" are made only as parents of a file.
        for (const char *folder : {"", "pages", "images", "images/big"}) {
            EXPECT_EQ(fs::status(m_target / folder).permissions(), fs::owner_all | fs::group_all) << folder;
        }
        for (const char *file : {"pages/start.qml", "images/big/logo.png", "main.qml"}) {
            EXPECT_EQ(fs::status(m_target / file).permissions(),
                      fs::owner_read | fs::owner_write | fs::group_read | fs::group_write)
                << file;
        }
    }
}
