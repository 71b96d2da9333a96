#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace common::utils {

// Bytes a path's file system still has for an ordinary writer.
using FreeSpaceSource = std::function<std::uintmax_t(const boost::filesystem::path &)>;
std::uintmax_t availableSpace(const boost::filesystem::path &path);

// Extracts a zip archive into a directory. The archive stays open for the object's whole
// life and its entry position is the object's state: one object serves one extraction on
// one thread. Entry names that are absolute or climb out of the target with ".." are refused.
// Failures throw ZipUnpackerException; file-system errors pass through as they are.
// An archive may claim little and expand to a lot: what its entries declare must fit the
// target's free space and the size limit before anything is written, no entry may give more
// than it declares, and the bytes written are counted against the limit as they come.
// Directories are made 0770 and files 0660 whatever the process's umask: a project's files
// belong to the panel's user and group, never to everybody.
class ZipUnpacker {
public:
    // Left free beyond the declared content: the system keeps running on that disk, and the
    // file system needs room of its own for the files and directories.
    static constexpr std::uintmax_t FREE_SPACE_MARGIN = 16 * 1024 * 1024;
    static constexpr std::uintmax_t NO_SIZE_LIMIT = static_cast<std::uintmax_t>(-1);

    ZipUnpacker(const boost::filesystem::path &archive, const boost::optional<std::string> &password);
    virtual ~ZipUnpacker();

    ZipUnpacker(const ZipUnpacker &) = delete;
    ZipUnpacker &operator=(const ZipUnpacker &) = delete;

    // Every entry in archive order; an archive without entries is an error (code -100).
    // Refused before the target is touched when the declared size and the margin do not fit
    // its free space. Content beyond the size limit (declared, or written) is refused with
    // ZipUnpackerSizeException before the limit is passed. Files extracted before a failure
    // stay in place.
    void extract(const boost::filesystem::path &target, bool overwrite);

    // The entry the archive is positioned on; returns 0, failures are thrown.
    int extractCurrentFile(const boost::filesystem::path &target, bool overwrite);

    // The sum of the entries' uncompressed sizes as the archive's directory states them.
    std::uintmax_t declaredSize() const;
    // That sum, and what those entries take on disk: each in whole blocks, an empty file or
    // a folder one block. The free space and the size limit are held to the second.
    std::pair<std::uintmax_t, std::uintmax_t> declaredSizes() const;

    // Where extract() learns the target's free space; availableSpace unless replaced.
    void setFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }
    // The most the whole archive may unpack to, in bytes on disk (each entry in whole
    // blocks, so that many tiny entries count as the disk they fill); NO_SIZE_LIMIT unless
    // set. extract() counts from the start again; entries extracted one by one count together.
    void setSizeLimit(std::uintmax_t bytes)
    {
        m_sizeLimit = bytes;
        m_sizeLeft = bytes;
    }

private:
    // Declared before the handle: the handle's deleter writes it while the handle goes away.
    int m_closeResult = 0;
    std::shared_ptr<void> m_archive;
    boost::filesystem::path m_archivePath;
    boost::optional<std::string> m_password;
    FreeSpaceSource m_freeSpace = availableSpace;
    std::uintmax_t m_sizeLimit = NO_SIZE_LIMIT;
    // What extract() may still write under the size limit.
    std::uintmax_t m_sizeLeft = NO_SIZE_LIMIT;
};

} // namespace common::utils
