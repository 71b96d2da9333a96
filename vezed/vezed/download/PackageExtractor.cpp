/*
 * Unpacks a downloaded zip archive into a scratch directory and moves the result over a target,
 * reporting one status per extract() call through the extracted signal. extract() turns every
 * exception from unpackAndReplace() into a status and deletes the scratch directory on any
 * failure. unpackAndReplace() opens the archive once by name and may check its SHA-256 on that
 * descriptor. It then unpacks through the descriptor's /proc path and swaps the result in with
 * replacePath(), deleting the archive only after the descriptor is closed.
 */
#include "vezed/download/PackageExtractor.h"

#include "common/Exceptions.h"
#include "common/Log.h"
#include "common/utils/ZipUnpacker.h"

#include <QCryptographicHash>
#include <QFile>

#include <boost/filesystem/operations.hpp>
#include <boost/optional.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <exception>

namespace vezed {

namespace fs = boost::filesystem;

namespace {

// An archive opened once by name; the unpacker reopens that same file through /proc, never
// by the name again.
struct OpenArchive {
    // O_NOFOLLOW makes the open fail when the archive's name is itself a symbolic link.
    explicit OpenArchive(const fs::path &path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW))
    {
        if (fd < 0) {
            COMMON_THROW(common::utils::ZipUnpackerException, "archive file not exists: ", path.string());
        }
    }
    ~OpenArchive() { ::close(fd); }
    OpenArchive(const OpenArchive &) = delete;
    OpenArchive &operator=(const OpenArchive &) = delete;

    // For descriptor 7 this gives /proc/self/fd/7, which names the file already open rather than
    // whatever the archive's name points at now.
    fs::path procPath() const { return fs::path("/proc/self/fd") / std::to_string(fd); }

    const int fd;
};

} // namespace

boost::filesystem::path toFsPath(const QString &path)
{
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    // The names the system itself uses for the file, whatever the process's locale says.
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

void replacePath(const fs::path &target, const fs::path &replacement, const fs::path &keptAs)
{
    fs::path aside;
    // symlink_status looks at a link itself, so a dangling symbolic link at the target is also
    // moved aside instead of being written over.
    if (fs::exists(fs::symlink_status(target))) {
        aside = target;
        // Each '%' becomes a random hex digit, e.g. /data/pack.old-3f0a-9c21, so the aside name is
        // unlikely to clash with one left by an earlier failure.
        aside += fs::unique_path(".old-%%%%-%%%%");
        fs::rename(target, aside);
    }
    try {
        fs::rename(replacement, target);
    } catch (...) {
        if (!aside.empty()) {
            boost::system::error_code ignored;
            fs::rename(aside, target, ignored);
        }
        throw;
    }
    if (!aside.empty() && !keptAs.empty()) {
        boost::system::error_code error;
        // Whatever already sits at keptAs is one generation older and is dropped first so that the
        // rename can take its place.
        fs::remove_all(keptAs, error);
        fs::rename(aside, keptAs, error);
        if (!error) {
            return;
        }
        common::Log(common::LogLevel::Warning)
            << "can not keep " << target.string() << " as " << keptAs.string() << ": " << error.message();
    }
    // Reached when nothing is to be kept or keeping failed: the old content is deleted, and a
    // failure to delete only logs, since the new target is already in place.
    if (!aside.empty()) {
        boost::system::error_code error;
        fs::remove_all(aside, error);
        if (error) {
            common::Log(common::LogLevel::Warning) << "can not remove " << aside.string() << ": " << error.message();
        }
    }
}

PackageExtractor::PackageExtractor(const QString &archive, const QString &tmpDir, const QString &targetDir,
                                   bool removeArchive)
    : m_archive(toFsPath(archive)), m_tmpDir(toFsPath(tmpDir)), m_targetDir(toFsPath(targetDir)),
      m_removeArchive(removeArchive)
{
    common::Log(common::LogLevel::Debug) << "PackageExtractor::PackageExtractor()";
}

PackageExtractor::~PackageExtractor()
{
    common::Log(common::LogLevel::Debug) << "PackageExtractor::~PackageExtractor()";
}

void PackageExtractor::extract()
{
    ExtractStatus status = EXTRACTSTATUS_UNKNOWN_ERROR;
    try {
        status = unpackAndReplace();
    } catch (const common::utils::ZipUnpackerSizeException &e) {
        common::Log(common::LogLevel::Error) << "archive extraction " << m_archive << " refused: " << e.what();
        status = EXTRACTSTATUS_TOO_LARGE;
    } catch (const common::utils::ZipUnpackerException &e) {
        common::Log(common::LogLevel::Warning) << "archive extraction " << m_archive << " error: " << e.what();
        status = EXTRACTSTATUS_EXTRACT_ERROR;
    } catch (const std::exception &e) {
        common::Log(common::LogLevel::Warning) << "archive extraction " << m_archive << " error: " << e.what();
        status = EXTRACTSTATUS_FILESYSTEM_ERROR;
    } catch (...) {
        common::Log(common::LogLevel::Warning) << "archive extraction " << m_archive << " unknown error";
        status = EXTRACTSTATUS_UNKNOWN_ERROR;
    }
    if (status != EXTRACTSTATUS_OK) {
        // A partial unpack is of no use to anyone and may be most of a disk.
        boost::system::error_code ignored;
        fs::remove_all(m_tmpDir, ignored);
    }
    emit extracted(status);
}

bool PackageExtractor::isBound(int fd) const
{
    QFile file;
    // DontCloseHandle leaves the descriptor to OpenArchive, which closes it once the unpack has
    // used it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return false;
    }
    // The expected digest is lowered before the comparison, so uppercase hex matches too; a failed
    // open or read counts as not bound.
    return hash.result().toHex() == m_expectedSha256.toLower();
}

PackageExtractor::ExtractStatus PackageExtractor::unpackAndReplace()
{
    common::Log(common::LogLevel::Debug) << "extract archive " << m_archive.string() << " -> " << m_tmpDir.string();
    fs::remove_all(m_tmpDir);
    {
        // The one open of the archive by its name: the digest is taken and the content
        // unpacked from this descriptor, whatever happens to the name meanwhile. Closed,
        // like the unpacker, before the archive is deleted.
        const OpenArchive archive(m_archive);
        if (!m_expectedSha256.isEmpty() && !isBound(archive.fd)) {
            common::Log(common::LogLevel::Error)
                << "archive " << m_archive.string()
                << " refused: its SHA-256 is not the one of its signed descriptor entry, nothing unpacked";
            return EXTRACTSTATUS_NOT_BOUND;
        }
        if (m_beforeUnpack) {
            m_beforeUnpack();
        }
        common::utils::ZipUnpacker unpacker(archive.procPath(), boost::none);
        unpacker.setFreeSpaceSource(m_freeSpace);
        unpacker.setSizeLimit(m_sizeLimit);
        unpacker.extract(m_tmpDir, true);

        // Only a complete unpack gets here, so the old target is never traded for a partial one.
        common::Log(common::LogLevel::Debug)
            << "extract rename " << m_tmpDir.string() << " -> " << m_targetDir.string();
        fs::path keptAs;
        if (m_keepReplaced) {
            keptAs = m_targetDir;
            keptAs += ".previous";
        }
        replacePath(m_targetDir, m_tmpDir, keptAs);
    }

    // Reached only after the swap, so a failed removal returns FILESYSTEM_ERROR although the
    // target already holds the new content; an archive already gone also makes remove return
    // false.
    if (m_removeArchive) {
        boost::system::error_code error;
        if (!fs::remove(m_archive, error)) {
            common::Log(common::LogLevel::Warning) << "can not remove archive " << m_archive;
            return EXTRACTSTATUS_FILESYSTEM_ERROR;
        }
    }
    return EXTRACTSTATUS_OK;
}

} // namespace vezed
