#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "common/utils/ZipUnpacker.h"

#include <boost/filesystem/path.hpp>

#include <functional>

namespace vezed {

// Unpacks a downloaded zip archive beside its target and swaps the result into place, so the
// target is either the old content or a complete new one. Meant to be moved to a worker
// thread of its own: it touches only the paths it was given and reports through `extracted`.
class PackageExtractor : public QObject {
    Q_OBJECT

public:
    enum ExtractStatus {
        EXTRACTSTATUS_OK = 0,
        EXTRACTSTATUS_EXTRACT_ERROR = 1,
        EXTRACTSTATUS_FILESYSTEM_ERROR = 2,
        EXTRACTSTATUS_UNKNOWN_ERROR = 3,
        // The archive's bytes are not the ones its expected digest names: nothing unpacked.
        EXTRACTSTATUS_NOT_BOUND = 4,
        // The content goes beyond the size limit: what was unpacked is gone again.
        EXTRACTSTATUS_TOO_LARGE = 5
    };
    Q_ENUM(ExtractStatus)

    PackageExtractor(const QString &archive, const QString &tmpDir, const QString &targetDir, bool removeArchive);
    ~PackageExtractor() override;

    PackageExtractor(const PackageExtractor &) = delete;
    PackageExtractor &operator=(const PackageExtractor &) = delete;

    // Where the unpack learns the free space beside the target; the disk's own by default.
    void setFreeSpaceSource(common::utils::FreeSpaceSource source) { m_freeSpace = std::move(source); }
    // Keeps the target the new content replaces as "<target>.previous" (one generation)
    // instead of deleting it, for a program that can go back to it.
    void setKeepReplaced(bool keep) { m_keepReplaced = keep; }
    // The archive's SHA-256 as lowercase hex; empty: not checked. The archive is opened once,
    // hashed and unpacked from that same open file, so a file put in its place by name after
    // the check is never unpacked.
    void setExpectedSha256(const QByteArray &hex) { m_expectedSha256 = hex; }
    // The most the archive may unpack to, in bytes (see ZipUnpacker::setSizeLimit).
    void setSizeLimit(std::uintmax_t bytes) { m_sizeLimit = bytes; }
    // Runs once the archive is open and its digest checked, before a byte is unpacked: where
    // a test puts another file in the archive's place by name.
    void setBeforeUnpack(std::function<void()> hook) { m_beforeUnpack = std::move(hook); }

signals:
    void extracted(vezed::PackageExtractor::ExtractStatus status);

public slots:
    void extract();

private:
    ExtractStatus unpackAndReplace();
    // Whether the open archive `fd` hashes to the expected digest.
    bool isBound(int fd) const;

    boost::filesystem::path m_archive;
    boost::filesystem::path m_tmpDir;
    boost::filesystem::path m_targetDir;
    bool m_removeArchive;
    bool m_keepReplaced = false;
    common::utils::FreeSpaceSource m_freeSpace = common::utils::availableSpace;
    QByteArray m_expectedSha256;
    std::uintmax_t m_sizeLimit = common::utils::ZipUnpacker::NO_SIZE_LIMIT;
    std::function<void()> m_beforeUnpack;
};

// QString to a file-system path without a detour through the locale's narrow encoding.
boost::filesystem::path toFsPath(const QString &path);

// Puts `replacement` (a file or a directory) in the place of `target`. The old target is
// moved aside first and put back when the replacement cannot take its place, so a failure
// (thrown as boost::filesystem::filesystem_error) never leaves the target missing. With
// `keptAs` (not empty) the old target ends there, replacing whatever was there, instead of
// being deleted.
void replacePath(const boost::filesystem::path &target, const boost::filesystem::path &replacement,
                 const boost::filesystem::path &keptAs = {});

} // namespace vezed
