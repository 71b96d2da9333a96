#pragma once

#include <QObject>
#include <QString>

#include "common/utils/ZipUnpacker.h"

#include <boost/filesystem/path.hpp>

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
        EXTRACTSTATUS_UNKNOWN_ERROR = 3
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

signals:
    void extracted(vezed::PackageExtractor::ExtractStatus status);

public slots:
    void extract();

private:
    ExtractStatus unpackAndReplace();

    boost::filesystem::path m_archive;
    boost::filesystem::path m_tmpDir;
    boost::filesystem::path m_targetDir;
    bool m_removeArchive;
    bool m_keepReplaced = false;
    common::utils::FreeSpaceSource m_freeSpace = common::utils::availableSpace;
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
