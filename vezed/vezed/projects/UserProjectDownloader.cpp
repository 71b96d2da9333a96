/*
 * Runs a profile's project install as two downloads through one DownloadManager, with
 * m_packageStage telling onDownloaded and onFinished which stage just ended. download() resets the
 * run's flags, reads the installed version from the stored descriptor and fetches the descriptor
 * into a staged path. When that stage ends, onFinished picks the newest entry and either holds it
 * as a downgrade or possible replay, or starts the package stage for it. When the package stage
 * ends, onFinished swaps the staged descriptor in, updates the signed record and journals the
 * outcome. Every end of a run discards the staged copy and clears running.
 */
#include "vezed/projects/UserProjectDownloader.h"

#include "vezed/download/PackageExtractor.h"
#include "vezed/download/PublisherKey.h"
#include "vezed/projects/NewestProject.h"
#include "vezed/projects/UserProjectInfo.h"
#include "vezed/support/NotifyingSetter.h"
#include "vezed/support/OperatorAction.h"
#include "vezed/support/Paths.h"

#include "common/Log.h"
#include "vxproject/ProjectDescriptor.h"
#include "vxproject/ProjectVersionOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <exception>
#include <optional>

namespace vezed {

namespace {

// The descriptor's comments do not matter here, only the package address.
constexpr const char *DESCRIPTOR_LANGUAGE = "en";

// Ends a descriptor stage without reading any descriptor: the operator's cancel, an address
// that is refused, or a descriptor whose signature is refused. The operator has to see that
// outcome, not the one of a package named by an older copy of the descriptor.
bool endsTheRun(DownloadManager::DownloadStatus status)
{
    // Any other status, a failed download included, lets onFinished fall back to reading the
    // stored descriptor.
    switch (status) {
    case DownloadManager::DOWNLOADSTATUS_CANCELED:
    case DownloadManager::DOWNLOADSTATUS_REFUSED:
    case DownloadManager::DOWNLOADSTATUS_NOT_SIGNED:
    case DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID:
    case DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER:
        return true;
    default:
        return false;
    }
}

} // namespace

UserProjectDownloader::UserProjectDownloader(QObject *parent) : QObject(parent)
{
    // allFinished ends both stages, so onFinished must tell them apart through m_packageStage.
    connect(&m_downloadManager, &DownloadManager::allFinished, this, &UserProjectDownloader::onFinished);
    connect(&m_downloadManager, &DownloadManager::downloadingFinished, this, &UserProjectDownloader::onDownloaded);
    connect(&m_downloadManager, &DownloadManager::progressChanged, this, &UserProjectDownloader::progressChanged);
}

void UserProjectDownloader::download()
{
    // A second start mid-run would reset m_packageStage and the stage flags under a download still
    // in flight.
    if (m_running) {
        common::Log(common::LogLevel::Warning) << "UserProjectDownloader - previous work not finished";
        return;
    }
    // Returns before any state is touched, so a refused call leaves the last run's pending and
    // refusal flags visible.
    if (!operatorActionRefusal(OperatorAction::InstallProject).isEmpty()) {
        return;
    }
    // m_confirmedDowngrade is not reset here, so that a value set by confirmDowngrade reaches this
    // run's onFinished.
    setRunning(true);
    m_packageStage = false;
    m_signedRun = false;
    m_signedRunConfirmed = false;
    m_descriptorSignatureTime = 0;
    setDowngradePending(false);
    setReplaySuspected(false);
    setPackageRefusal(PACKAGEREFUSAL_NONE);
    // What is installed is what the stored descriptor names, as long as a project is there.
    QString installed;
    // Without both a project directory and a stored descriptor, installed stays empty and no
    // offered version counts as older.
    if (QDir(m_projectLocalDir).exists() && QFileInfo(m_descriptorLocalPath).isFile()) {
        try {
            const QSharedPointer<UserProjectInfo> stored = newestIn(m_descriptorLocalPath);
            // A descriptor that names no entry for the project also leaves installed empty.
            installed = stored ? stored->getVersion() : QString();
        } catch (const std::exception &e) {
            common::Log(common::LogLevel::Warning)
                << "UserProjectDownloader: stored descriptor unreadable: " << e.what();
        }
    }
    setInstalledVersion(installed);
    // Removes a staged copy left by an earlier run before this run downloads a new one to the same
    // path.
    discardStagedDescriptor();
    m_downloadManager.setPublisherKey(m_publisherKey);
    // Descriptor settings: no unpacking, nothing kept aside, and no digest, so the last package's
    // digest is not checked against the descriptor.
    m_downloadManager.setArchive(false);
    m_downloadManager.setKeepReplaced(false);
    m_downloadManager.setPackageDigest(QByteArray());
    // Stored in a file, but read whole into memory right after: it gets the memory limit.
    m_downloadManager.setBodyLimit(DownloadManager::MEMORY_BODY_LIMIT);
    // Downloads to the staged path, not the stored one, which keeps naming the installed project
    // until its package is in.
    m_downloadManager.setLocalPath(stagedDescriptorPath());
    m_downloadManager.setUrl(m_descriptorUrl);
    m_downloadManager.download();
}

void UserProjectDownloader::cancel()
{
    m_downloadManager.cancel();
}

void UserProjectDownloader::confirmDowngrade()
{
    // Only a finished run that held a version can be confirmed.
    if (m_running || !m_downgradePending) {
        return;
    }
    // Only one who may install confirms: the confirmation outlives this call.
    if (!operatorActionRefusal(OperatorAction::InstallProject).isEmpty()) {
        return;
    }
    common::Log(common::LogLevel::Info) << "UserProjectDownloader: operator confirmed version "
                                        << m_offeredVersion.toStdString() << " in place of "
                                        << m_installedVersion.toStdString();
    // onFinished compares this with the next offered version: if the descriptor then offers
    // another version, the confirmation does not apply and the operator is asked again.
    m_confirmedDowngrade = m_offeredVersion;
    // download() clears downgradePending, so the held state ends as the new run starts.
    download();
}

QSharedPointer<UserProjectInfo> UserProjectDownloader::newestIn(const QString &path) const
{
    // The descriptor address is passed as the records' source.
    return selectTheNewestProject(DESCRIPTOR_LANGUAGE, path.toStdString(), m_descriptorUrl.toStdString(),
                                  m_projectName);
}

QString UserProjectDownloader::getProjectPackageUrl() const
{
    // An exception from reading the descriptor propagates to the caller.
    const QSharedPointer<UserProjectInfo> newest = newestIn(m_descriptorLocalPath);
    return newest ? newest->getUrl() : QString();
}

QString UserProjectDownloader::stagedDescriptorPath() const
{
    // With no stored path there is no staged path either, and discarding or storing does nothing.
    if (m_descriptorLocalPath.isEmpty()) {
        return QString();
    }
    // Named after the profile's folder too, so two profiles never share the staged copy.
    const QFileInfo stored(m_descriptorLocalPath);
    // For example, a stored path ".../alpha/desc.xml" gives the temp name "alpha-desc.xml.staged".
    return makeTempPath(stored.absoluteDir().dirName() + QLatin1Char('-') + stored.fileName() +
                        QStringLiteral(".staged"));
}

void UserProjectDownloader::discardStagedDescriptor() const
{
    const QString staged = stagedDescriptorPath();
    // The result of the removal is not checked.
    if (!staged.isEmpty() && QFileInfo(staged).isFile()) {
        QFile::remove(staged);
    }
}

void UserProjectDownloader::storeStagedDescriptor()
{
    const QString staged = stagedDescriptorPath();
    // No staged file, as after a failed descriptor download: the stored descriptor stays as it is.
    if (staged.isEmpty() || !QFileInfo(staged).isFile()) {
        return;
    }
    try {
        // Creates the folder on a first install, when no stored descriptor exists yet.
        QDir().mkpath(QFileInfo(m_descriptorLocalPath).absolutePath());
        // The descriptor it replaces is kept beside it like the project it named, so the
        // project and its descriptor go back together should the new project not load.
        replacePath(toFsPath(m_descriptorLocalPath), toFsPath(staged),
                    toFsPath(m_descriptorLocalPath + QStringLiteral(".previous")));
    } catch (const std::exception &e) {
        // The project is in place; the next run reads the older descriptor and fetches the
        // newest package again.
        common::Log(common::LogLevel::Warning) << "UserProjectDownloader: can not store descriptor "
                                               << m_descriptorLocalPath.toStdString() << ": " << e.what();
    }
}

void UserProjectDownloader::onDownloaded()
{
    // The same manager signal serves both stages; m_packageStage decides which one the wizard
    // hears of.
    if (m_packageStage) {
        emit projectDownloaded();
    } else {
        emit descriptorDownloaded();
    }
}

void UserProjectDownloader::startPackageStage()
{
    // Set before download() so the signals from this download are routed as the package stage.
    m_packageStage = true;
    m_downloadManager.setPublisherKey(m_publisherKey);
    m_downloadManager.setArchive(true);
    // The project it replaces stays until the new one has loaded (the application object
    // brings it back when the new one fails).
    m_downloadManager.setKeepReplaced(true);
    m_downloadManager.setBodyLimit(PACKAGE_BODY_LIMIT);
    // A negative limit becomes 0; for example -5 gives 0.
    m_downloadManager.setUnpackLimit(static_cast<std::uintmax_t>(std::max<qint64>(m_unpackLimit, 0)));
    m_downloadManager.setLocalPath(m_projectLocalDir);
    m_downloadManager.setUrl(m_projectUrl);
    // Clears the temporary file path for the package download.
    m_downloadManager.setTmpLocalFilePath(QString());
    m_downloadManager.download();
}

QString UserProjectDownloader::recordKey() const
{
    // The key line alone: a whole ".pub" file in the profile would not survive the record's
    // one-line fields, and the record would silently speak of no key at all.
    const QString line = PublisherKey().keyLine(m_publisherKey);
    // When keyLine finds no key line, the trimmed text of the whole key is used.
    return line.isEmpty() ? m_publisherKey.trimmed() : line;
}

QString UserProjectDownloader::signedRecordPath() const
{
    return m_descriptorLocalPath.isEmpty() ? QString() : SignedProjectRecord::pathBeside(m_descriptorLocalPath);
}

bool UserProjectDownloader::isReplay(const UserProjectInfo &newest)
{
    // A signature without a time leaves 0, and then only the version comparison can flag a replay.
    const std::optional<qint64> signedAt = minisignSignatureTime(m_downloadManager.getSignedComment());
    m_descriptorSignatureTime = signedAt.value_or(0);
    if (!signedAt) {
        common::Log(common::LogLevel::Warning)
            << "UserProjectDownloader: the signature of " << m_descriptorUrl.toStdString()
            << " gives no time; only its version is held to the record";
    }
    const SignedProjectRecord record = SignedProjectRecord::read(signedRecordPath());
    // A record about another key or project, or none at all, gives no ground for a replay.
    if (!record.isAbout(recordKey(), m_projectName)) {
        return false;
    }
    // For example, record time 1000 and descriptor signed at 900: signedBefore is true.
    const bool signedBefore = signedAt && *signedAt < record.signatureTime;
    // For example, the record holds 1.4 and the descriptor offers 1.2: versionBefore is true. An
    // empty record version is skipped.
    const bool versionBefore =
        !record.version.isEmpty() &&
        vxproject::isVersionBefore(newest.getVersion().toStdString(), record.version.toStdString());
    if (signedBefore || versionBefore) {
        common::Log(common::LogLevel::Warning)
            << "UserProjectDownloader: descriptor " << m_descriptorUrl.toStdString() << " offers "
            << m_projectName.toStdString() << " " << newest.getVersion().toStdString() << " signed at "
            << m_descriptorSignatureTime << ", but the profile already took version " << record.version.toStdString()
            << " and a descriptor signed at " << record.signatureTime
            << ": held as a possible replay until the operator confirms it";
    }
    return signedBefore || versionBefore;
}

void UserProjectDownloader::updateSignedRecord(bool installed)
{
    // Only a run whose descriptor came fresh and verified with the key moves the record.
    if (!m_signedRun) {
        return;
    }
    const QString path = signedRecordPath();
    const SignedProjectRecord before = SignedProjectRecord::read(path);
    SignedProjectRecord record = before;
    // A record about another key or project is started over with no version and time 0.
    if (!record.isAbout(recordKey(), m_projectName)) {
        record = SignedProjectRecord{recordKey(), m_projectName, QString(), 0};
    }
    // What the operator confirmed replaces what was there: asking again at every run for the
    // version already chosen would teach nothing but tapping "yes".
    if (m_signedRunConfirmed || m_descriptorSignatureTime > record.signatureTime) {
        record.signatureTime = m_descriptorSignatureTime;
    }
    // The version changes only once a package is installed, and only forward unless the operator
    // confirmed it.
    if (installed && (m_signedRunConfirmed || record.version.isEmpty() ||
                      vxproject::isVersionBefore(record.version.toStdString(), m_offeredVersion.toStdString()))) {
        record.version = m_offeredVersion;
    }
    // The record is written only when a field changed.
    if (!(record == before)) {
        static_cast<void>(record.write(path));
    }
}

bool UserProjectDownloader::startPackageStageFor(const UserProjectInfo &newest)
{
    // Without a key an entry with no digest passes and its package is unpacked unchecked; with a
    // key it is refused.
    if (newest.getSha256().isEmpty() && !m_publisherKey.trimmed().isEmpty()) {
        common::Log(common::LogLevel::Error)
            << "UserProjectDownloader: refused " << m_projectName.toStdString() << " "
            << newest.getVersion().toStdString() << ": its descriptor entry names no "
            << vxproject::descriptor::SHA256_ATTRIBUTE
            << " digest, so the package could not be bound to what the publisher signed";
        setPackageRefusal(PACKAGEREFUSAL_NO_DIGEST);
        journalProjectEnd(QStringLiteral("project-refused"), QStringLiteral("no-digest"));
        // The manager is moved through in-progress to signature-invalid so the run ends as a
        // signature refusal, not as a finished descriptor download.
        m_downloadManager.trySetStatus(DownloadManager::DOWNLOADSTATUS_INPROGRESS);
        m_downloadManager.trySetStatus(DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID);
        return false;
    }
    // Records the descriptor's signature time before the package comes; the version waits for the
    // install.
    updateSignedRecord(false);
    // The entry's digest is checked against the very file that is unpacked.
    m_downloadManager.setPackageDigest(newest.getSha256().toLatin1());
    startPackageStage();
    return true;
}

QString UserProjectDownloader::projectRefusalWord(int status) const
{
    // An extractor refusal takes precedence over what the status alone would say.
    switch (m_packageRefusal) {
    case PACKAGEREFUSAL_NOT_BOUND:
        return QStringLiteral("not-bound");
    case PACKAGEREFUSAL_TOO_LARGE:
        return QStringLiteral("too-large");
    default:
        break;
    }
    switch (status) {
    case DownloadManager::DOWNLOADSTATUS_NOT_SIGNED:
        return QStringLiteral("not-signed");
    case DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID:
        return QStringLiteral("signature-invalid");
    case DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER:
        return QStringLiteral("other-publisher");
    case DownloadManager::DOWNLOADSTATUS_REFUSED:
        return QStringLiteral("refused");
    default:
        // An empty word, as for a cancel or a network failure, means onFinished journals nothing.
        return {};
    }
}

void UserProjectDownloader::journalProjectEnd(const QString &kind, const QString &reason) const
{
    QList<QPair<QString, QString>> fields{{QStringLiteral("project"), m_projectName},
                                          {QStringLiteral("version"), m_offeredVersion},
                                          {QStringLiteral("key"), PublisherKey().fingerprint(m_publisherKey)}};
    // The reason is left out for an installed project.
    if (!reason.isEmpty()) {
        fields.append({QStringLiteral("reason"), reason});
    }
    journalOperatorAction(kind, fields);
}

void UserProjectDownloader::onFinished()
{
    const DownloadManager::DownloadStatus status = m_downloadManager.getStatus();
    // Descriptor stage, unless it ended with a cancel or a refused address or signature.
    if (!m_packageStage && !endsTheRun(status)) {
        // A descriptor that came in whole is read from where it waits; after a failed
        // download the stored copy is read instead, which may still name the project.
        const QString staged = stagedDescriptorPath();
        // Fresh only when the download succeeded and its file is there; otherwise the stored copy
        // is read.
        const bool fresh = status == DownloadManager::DOWNLOADSTATUS_OK && QFileInfo(staged).isFile();
        try {
            const QSharedPointer<UserProjectInfo> newest = newestIn(fresh ? staged : m_descriptorLocalPath);
            setProjectUrl(newest ? newest->getUrl() : QString());
            setOfferedVersion(newest ? newest->getVersion() : QString());
            // A first install has no installed version, so nothing counts as older.
            const bool older =
                newest && !m_installedVersion.isEmpty() &&
                vxproject::isVersionBefore(m_offeredVersion.toStdString(), m_installedVersion.toStdString());
            // A stored copy is never treated as signed, even when it once verified.
            m_signedRun = fresh && newest && !m_publisherKey.trimmed().isEmpty() &&
                          m_downloadManager.getSignatureState() == DownloadManager::SIGNATURESTATE_VERIFIED;
            const bool replay = m_signedRun && isReplay(*newest);
            // For example, with "1.2" confirmed and "1.2" offered this is true; with "1.1" offered
            // it is false and the run holds again.
            const bool confirmed = m_confirmedDowngrade == m_offeredVersion;
            // A held run starts no package stage and falls through to the common end, which clears
            // running.
            if ((older || replay) && !confirmed) {
                if (older) {
                    common::Log(common::LogLevel::Warning)
                        << "UserProjectDownloader: version " << m_offeredVersion.toStdString() << " of "
                        << m_projectName.toStdString() << " is older than the installed "
                        << m_installedVersion.toStdString() << "; not installed without the operator's confirmation";
                }
                setReplaySuspected(replay);
                setDowngradePending(true);
            } else if (!m_projectUrl.isEmpty()) {
                // True only when the confirmation actually let through an older or suspect
                // version.
                m_signedRunConfirmed = confirmed && (older || replay);
                m_confirmedDowngrade.clear();
                // Returning keeps running set and the staged copy in place for the package stage.
                if (startPackageStageFor(*newest)) {
                    return;
                }
            } else {
                common::Log(common::LogLevel::Warning)
                    << "UserProjectDownloader: not found package url for project " << m_projectName.toStdString()
                    << " in descriptor: " << m_descriptorUrl.toStdString();
            }
        } catch (const std::exception &e) {
            common::Log(common::LogLevel::Warning)
                << "Project package url determining error: " << m_descriptorUrl.toStdString() << " ("
                << (fresh ? staged : m_descriptorLocalPath).toStdString() << "): " << e.what();
        }
    }
    // The stored descriptor names what is installed: it is replaced only together with the
    // project.
    if (m_packageStage && status == DownloadManager::DOWNLOADSTATUS_OK) {
        storeStagedDescriptor();
        updateSignedRecord(true);
    }
    if (m_packageStage) {
        // The extractor's last status explains refusals that the download status does not.
        switch (m_downloadManager.getLastExtractStatus()) {
        case PackageExtractor::EXTRACTSTATUS_NOT_BOUND:
            setPackageRefusal(PACKAGEREFUSAL_NOT_BOUND);
            break;
        case PackageExtractor::EXTRACTSTATUS_TOO_LARGE:
            setPackageRefusal(PACKAGEREFUSAL_TOO_LARGE);
            break;
        default:
            break;
        }
        // Right after: the package is unpacked, or refused, by now.
        if (status == DownloadManager::DOWNLOADSTATUS_OK) {
            journalProjectEnd(QStringLiteral("project-installed"), QString());
        } else if (const QString refusal = projectRefusalWord(status); !refusal.isEmpty()) {
            journalProjectEnd(QStringLiteral("project-refused"), refusal);
        }
    }
    // At every run's end, held, refused or finished, no staged copy outlives the run.
    discardStagedDescriptor();
    // A confirmation counts for one run only, whether or not it was used.
    m_confirmedDowngrade.clear();
    if (m_running) {
        setRunning(false);
    }
}

void UserProjectDownloader::setProjectUrl(const QString &value)
{
    // An unchanged value emits nothing.
    if (m_projectUrl == value) {
        return;
    }
    // Taken before the change, so projectHostChanged fires only when the host itself differs, not
    // for another path on the same host.
    const QString hostBefore = getProjectHost();
    m_projectUrl = value;
    emit projectUrlChanged(m_projectUrl);
    if (getProjectHost() != hostBefore) {
        emit projectHostChanged(getProjectHost());
    }
}

QString UserProjectDownloader::getProjectHost() const
{
    // An address that cannot be parsed gives an empty host.
    return QUrl(m_projectUrl, QUrl::TolerantMode).host();
}

VEZED_NOTIFYING_SETTER(UserProjectDownloader, setDescriptorUrl, m_descriptorUrl, descriptorUrlChanged, const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setDescriptorLocalPath, m_descriptorLocalPath, descriptorLocalPathChanged,
                       const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setProjectLocalDir, m_projectLocalDir, projectLocalDirChanged,
                       const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setProjectName, m_projectName, projectNameChanged, const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setProjectVersion, m_projectVersion, projectVersionChanged,
                       const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setPublisherKey, m_publisherKey, publisherKeyChanged, const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setInstalledVersion, m_installedVersion, installedVersionChanged,
                       const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setOfferedVersion, m_offeredVersion, offeredVersionChanged,
                       const QString &)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setDowngradePending, m_downgradePending, downgradePendingChanged, bool)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setReplaySuspected, m_replaySuspected, replaySuspectedChanged, bool)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setPackageRefusal, m_packageRefusal, packageRefusalChanged,
                       PackageRefusal)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setUnpackLimit, m_unpackLimit, unpackLimitChanged, qint64)
VEZED_NOTIFYING_SETTER(UserProjectDownloader, setRunning, m_running, runningChanged, bool)

} // namespace vezed
