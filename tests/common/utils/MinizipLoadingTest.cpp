#include "common/Exceptions.h"
#include "common/utils/ZipUnpacker.h"

#include "MappedLibraries.h"
#include "TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace vezedtest {

namespace {

void putLittleEndian(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffU));
    }
}

// A zip of one stored entry, "a.txt" holding "hello", written out byte by byte: this program
// does not link minizip, not even its writer.
std::string oneStoredEntryZip()
{
    const std::string name = "a.txt";
    const std::string data = "hello";
    const std::uint32_t crc = 0x3610a686; // CRC-32 of "hello"
    std::string zip;
    putLittleEndian(zip, 0x04034b50, 4); // local file header
    putLittleEndian(zip, 10, 2);         // version needed
    putLittleEndian(zip, 0, 2);          // flags
    putLittleEndian(zip, 0, 2);          // stored
    putLittleEndian(zip, 0, 2);          // time
    putLittleEndian(zip, 0x21, 2);       // date: 1980-01-01
    putLittleEndian(zip, crc, 4);
    putLittleEndian(zip, static_cast<std::uint32_t>(data.size()), 4);
    putLittleEndian(zip, static_cast<std::uint32_t>(data.size()), 4);
    putLittleEndian(zip, static_cast<std::uint32_t>(name.size()), 2);
    putLittleEndian(zip, 0, 2);
    zip += name + data;
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    putLittleEndian(zip, 0x02014b50, 4); // central directory entry
    putLittleEndian(zip, 20, 2);         // made by
    putLittleEndian(zip, 10, 2);         // version needed
    putLittleEndian(zip, 0, 2);
    putLittleEndian(zip, 0, 2);
    putLittleEndian(zip, 0, 2);
    putLittleEndian(zip, 0x21, 2);
    putLittleEndian(zip, crc, 4);
    putLittleEndian(zip, static_cast<std::uint32_t>(data.size()), 4);
    putLittleEndian(zip, static_cast<std::uint32_t>(data.size()), 4);
    putLittleEndian(zip, static_cast<std::uint32_t>(name.size()), 2);
    putLittleEndian(zip, 0, 2); // extra
    putLittleEndian(zip, 0, 2); // comment
    putLittleEndian(zip, 0, 2); // disk
    putLittleEndian(zip, 0, 2); // internal attributes
    putLittleEndian(zip, 0, 4); // external attributes
    putLittleEndian(zip, 0, 4); // local header offset
    zip += name;
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directoryOffset;
    putLittleEndian(zip, 0x06054b50, 4); // end of central directory
    putLittleEndian(zip, 0, 2);
    putLittleEndian(zip, 0, 2);
    putLittleEndian(zip, 1, 2);
    putLittleEndian(zip, 1, 2);
    putLittleEndian(zip, directorySize, 4);
    putLittleEndian(zip, directoryOffset, 4);
    putLittleEndian(zip, 0, 2);
    return zip;
}

} // namespace

// A start that installs no project must not load minizip: the library comes with the first
// archive opened, and unpacks it then.
TEST(MinizipLoading, TheFirstArchiveOpenedLoadsTheLibrary)
{
    ASSERT_FALSE(libraryIsMapped("/libminizip")) << "minizip was loaded before any archive was opened";

    const TempDir dir;
    // An archive that is not there is refused before minizip is needed.
    EXPECT_THROW(common::utils::ZipUnpacker(dir.path() / "missing.zip", boost::none),
                 common::utils::ZipUnpackerException);
    EXPECT_FALSE(libraryIsMapped("/libminizip")) << "minizip was loaded for an archive that is not there";

    const boost::filesystem::path archive = dir.path() / "one.zip";
    {
        std::ofstream out(archive.string(), std::ios::binary);
        out << oneStoredEntryZip();
    }
    common::utils::ZipUnpacker unpacker(archive, boost::none);
    EXPECT_TRUE(libraryIsMapped("/libminizip"));
    unpacker.extract(dir.path() / "out", false);
    std::ifstream in((dir.path() / "out" / "a.txt").string(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
}

} // namespace vezedtest
