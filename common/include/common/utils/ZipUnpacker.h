#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace common::utils {

// Bytes a path's file system still has for an ordinary writer.
using FreeSpaceSource = std::function<std::uintmax_t(const boost::filesystem::path &)>;
std::uintmax_t availableSpace(const boost::filesystem::path &path);

// Extracts a zip archive into a directory. The archive stays open for the object's whole
// life and its entry position is the object's state: one object serves one extraction on
// one thread. Entry names that are absolute or climb out of the target with ".." are refused.
// Failures throw ZipUnpackerException; file-system errors pass through as they are.
// An archive may claim little and expand to a lot: what its entries declare must fit the
// target's free space before anything is written, and no entry may give more than it declares.
class ZipUnpacker {
public:
    // Left free beyond the declared content: the system keeps running on that disk, and the
    // file system needs room of its own for the files and directories.
    static constexpr std::uintmax_t FREE_SPACE_MARGIN = 16 * 1024 * 1024;

    ZipUnpacker(const boost::filesystem::path &archive, const boost::optional<std::string> &password);
    virtual ~ZipUnpacker();

    ZipUnpacker(const ZipUnpacker &) = delete;
    ZipUnpacker &operator=(const ZipUnpacker &) = delete;

    // Every entry in archive order; an archive without entries is an error (code -100).
    // Refused before the target is touched when the declared size and the margin do not fit
    // its free space. Files extracted before a failure stay in place.
    void extract(const boost::filesystem::path &target, bool overwrite);

    // The entry the archive is positioned on; returns 0, failures are thrown.
    int extractCurrentFile(const boost::filesystem::path &target, bool overwrite);

    // The sum of the entries' uncompressed sizes as the archive's directory states them.
    std::uintmax_t declaredSize() const;

    // Where extract() learns the target's free space; availableSpace unless replaced.
    void setFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }

private:
    // Declared before the handle: the handle's deleter writes it while the handle goes away.
    int m_closeResult = 0;
    std::shared_ptr<void> m_archive;
    boost::filesystem::path m_archivePath;
    boost::optional<std::string> m_password;
    FreeSpaceSource m_freeSpace = availableSpace;
};

} // namespace common::utils
