#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

#include <memory>
#include <string>

namespace common::utils {

// Extracts a zip archive into a directory. The archive stays open for the object's whole
// life and its entry position is the object's state: one object serves one extraction on
// one thread. Entry names that are absolute or climb out of the target with ".." are refused.
// Failures throw ZipUnpackerException; file-system errors pass through as they are.
class ZipUnpacker {
public:
    ZipUnpacker(const boost::filesystem::path &archive, const boost::optional<std::string> &password);
    virtual ~ZipUnpacker();

    ZipUnpacker(const ZipUnpacker &) = delete;
    ZipUnpacker &operator=(const ZipUnpacker &) = delete;

    // Every entry in archive order; an archive without entries is an error (code -100).
    // Files extracted before a failure stay in place.
    void extract(const boost::filesystem::path &target, bool overwrite);

    // The entry the archive is positioned on; returns 0, failures are thrown.
    int extractCurrentFile(const boost::filesystem::path &target, bool overwrite);

private:
    // Declared before the handle: the handle's deleter writes it while the handle goes away.
    int m_closeResult = 0;
    std::shared_ptr<void> m_archive;
    boost::filesystem::path m_archivePath;
    boost::optional<std::string> m_password;
};

} // namespace common::utils
