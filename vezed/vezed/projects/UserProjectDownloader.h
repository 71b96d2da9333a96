#pragma once

#include "vezed/download/DownloadManager.h"
#include "vezed/projects/SignedProjectRecord.h"
#include "vezed/projects/UserProjectInfo.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vezed {

// Installs or updates a profile's user project in two stages: the descriptor goes to the
// profile's stored copy, the newest version of the project named there is picked, and its
// package is downloaded and unpacked into the project directory. The settings wizard binds
// the four paths to the selected profile and watches `running` and `progress`.
//
// With a publisher key set, the descriptor and the package are each used only when their
// signature verifies with it; a refusal leaves the stored descriptor and the installed
// project as they were. A version older than the installed one is not installed until the
// operator confirms it (confirmDowngrade).
//
// Each package is bound to its descriptor entry: an entry's `Sha256` is checked on the very
// file that is unpacked (with or without a key), and with a key set an entry without one is
// refused. With a key set the profile's SignedProjectRecord is kept too: a descriptor signed
// before the newest one seen, or offering a version before the newest signed one installed,
// is held like a downgrade (replaySuspected), on a first install too.
class UserProjectDownloader : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString descriptorUrl READ getDescriptorUrl WRITE setDescriptorUrl NOTIFY descriptorUrlChanged)
    Q_PROPERTY(QString descriptorLocalPath READ getDescriptorLocalPath WRITE setDescriptorLocalPath NOTIFY
                   descriptorLocalPathChanged)
    Q_PROPERTY(QString projectLocalDir READ getProjectLocalDir WRITE setProjectLocalDir NOTIFY projectLocalDirChanged)
    Q_PROPERTY(QString projectName READ getProjectName WRITE setProjectName NOTIFY projectNameChanged)
    Q_PROPERTY(QString projectUrl READ getProjectUrl WRITE setProjectUrl NOTIFY projectUrlChanged)
    // The host the package comes from, for the operator to check before trusting the project.
    Q_PROPERTY(QString projectHost READ getProjectHost NOTIFY projectHostChanged)
    Q_PROPERTY(QString projectVersion READ getProjectVersion WRITE setProjectVersion NOTIFY projectVersionChanged)
    Q_PROPERTY(double progress READ getProgress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ getRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(vezed::DownloadManager *downloadManager READ getDownloadManager CONSTANT)
    // The profile's publisher key for descriptor and package; empty: nothing is signature
    // checked, and the pages say "unsigned".
    Q_PROPERTY(QString publisherKey READ getPublisherKey WRITE setPublisherKey NOTIFY publisherKeyChanged)
    // The version the stored descriptor names for the installed project, when one is installed.
    Q_PROPERTY(QString installedVersion READ getInstalledVersion NOTIFY installedVersionChanged)
    // The newest version the last descriptor offered.
    Q_PROPERTY(QString offeredVersion READ getOfferedVersion NOTIFY offeredVersionChanged)
    // The last run stopped before installing an older version than the installed one.
    Q_PROPERTY(bool downgradePending READ getDowngradePending NOTIFY downgradePendingChanged)
    // The held version came with a descriptor older than what the profile already took from
    // its publisher: perhaps an old descriptor sent again.
    Q_PROPERTY(bool replaySuspected READ getReplaySuspected NOTIFY replaySuspectedChanged)
    // Why the last run refused its package, beyond what the download status says.
    Q_PROPERTY(PackageRefusal packageRefusal READ getPackageRefusal NOTIFY packageRefusalChanged)
    // The most a package may unpack to, in bytes (the settings' cap); the free space beside
    // the project, less a margin, bounds it further.
    Q_PROPERTY(qint64 unpackLimit READ getUnpackLimit WRITE setUnpackLimit NOTIFY unpackLimitChanged)

public:
    // A project is QML pages, images and translations: a few MiB. The cap keeps a broken or
    // hostile server from filling the disk before the unpack's own checks ever run.
    static constexpr qint64 PACKAGE_BODY_LIMIT = 256 * 1024 * 1024;
    static constexpr qint64 DEFAULT_UNPACK_LIMIT = static_cast<qint64>(DownloadManager::DEFAULT_UNPACK_LIMIT);

    enum PackageRefusal {
        PACKAGEREFUSAL_NONE = 0,
        // The package's bytes are not those its descriptor entry's digest names.
        PACKAGEREFUSAL_NOT_BOUND = 1,
        // A publisher key is set and the descriptor entry names no digest.
        PACKAGEREFUSAL_NO_DIGEST = 2,
        // The package unpacks beyond the cap or the free space.
        PACKAGEREFUSAL_TOO_LARGE = 3
    };
    Q_ENUM(PackageRefusal)

    explicit UserProjectDownloader(QObject *parent = nullptr);

    // Refused (nothing happens) while the operator at the panel may not install projects, as
    // is confirmDowngrade().
    Q_INVOKABLE void download();
    Q_INVOKABLE void cancel();
    // The operator accepts the older version offered by the last run: a new run installs it
    // (and only it: a descriptor that offers yet another older version asks again).
    Q_INVOKABLE void confirmDowngrade();

    // The package address of the newest version of the project in the stored descriptor, or
    // empty when the descriptor does not list it. Throws when the descriptor cannot be read.
    QString getProjectPackageUrl() const;

    QString getDescriptorUrl() const { return m_descriptorUrl; }
    QString getDescriptorLocalPath() const { return m_descriptorLocalPath; }
    QString getProjectLocalDir() const { return m_projectLocalDir; }
    QString getProjectName() const { return m_projectName; }
    QString getProjectUrl() const { return m_projectUrl; }
    QString getProjectHost() const;
    QString getProjectVersion() const { return m_projectVersion; }
    double getProgress() const { return m_downloadManager.getProgress(); }
    bool getRunning() const { return m_running; }
    DownloadManager *getDownloadManager() { return &m_downloadManager; }
    QString getPublisherKey() const { return m_publisherKey; }
    QString getInstalledVersion() const { return m_installedVersion; }
    QString getOfferedVersion() const { return m_offeredVersion; }
    bool getDowngradePending() const { return m_downgradePending; }
    bool getReplaySuspected() const { return m_replaySuspected; }
    PackageRefusal getPackageRefusal() const { return m_packageRefusal; }
    qint64 getUnpackLimit() const { return m_unpackLimit; }

    void setDescriptorUrl(const QString &value);
    void setDescriptorLocalPath(const QString &value);
    void setProjectLocalDir(const QString &value);
    void setProjectName(const QString &value);
    void setProjectUrl(const QString &value);
    void setProjectVersion(const QString &value);
    void setRunning(bool value);
    void setPublisherKey(const QString &value);
    void setUnpackLimit(qint64 value);

signals:
    void descriptorUrlChanged(const QString &value);
    void descriptorLocalPathChanged(const QString &value);
    void projectLocalDirChanged(const QString &value);
    void projectNameChanged(const QString &value);
    void projectUrlChanged(const QString &value);
    void projectHostChanged(const QString &value);
    void projectVersionChanged(const QString &value);
    void progressChanged(double value);
    void runningChanged(bool value);
    void publisherKeyChanged(const QString &value);
    void installedVersionChanged(const QString &value);
    void offeredVersionChanged(const QString &value);
    void downgradePendingChanged(bool value);
    void replaySuspectedChanged(bool value);
    void packageRefusalChanged(vezed::UserProjectDownloader::PackageRefusal value);
    void unpackLimitChanged(qint64 value);
    void descriptorDownloaded();
    void projectDownloaded();

private slots:
    void onFinished();
    void onDownloaded();

private:
    // The word the journal gives a package refused at `status` (a DownloadStatus), or "".
    QString projectRefusalWord(int status) const;
    // Journals how the run ended for the version on offer: `kind` with the key's fingerprint.
    void journalProjectEnd(const QString &kind, const QString &reason) const;
    // The newest record of projectName in the descriptor at `path`; throws when it cannot be
    // read.
    QSharedPointer<UserProjectInfo> newestIn(const QString &path) const;
    // Where the descriptor waits until its package is installed: the stored copy is replaced
    // only then, so it keeps naming what is installed.
    QString stagedDescriptorPath() const;
    void discardStagedDescriptor() const;
    // Replaces the stored descriptor with the staged one, if there is one.
    void storeStagedDescriptor();
    void startPackageStage();
    // The package stage for `newest`, unless its entry cannot be bound to the package.
    bool startPackageStageFor(const UserProjectInfo &newest);
    // With a key set and a descriptor fresh from the server: whether it is older than what the
    // profile's record holds. Notes the descriptor's signature time.
    bool isReplay(const UserProjectInfo &newest);
    // The profile's record after a descriptor was taken (`installed` false) or its package
    // installed (true).
    void updateSignedRecord(bool installed);
    QString signedRecordPath() const;
    // The publisher key as the record names it, however the profile writes it.
    QString recordKey() const;
    void setReplaySuspected(bool value);
    void setPackageRefusal(PackageRefusal value);
    void setInstalledVersion(const QString &value);
    void setOfferedVersion(const QString &value);
    void setDowngradePending(bool value);

    DownloadManager m_downloadManager;
    QString m_descriptorUrl;
    QString m_descriptorLocalPath;
    QString m_projectLocalDir;
    QString m_projectName;
    QString m_projectUrl;
    QString m_projectVersion;
    bool m_packageStage = false;
    bool m_running = false;
    QString m_publisherKey;
    QString m_installedVersion;
    QString m_offeredVersion;
    bool m_downgradePending = false;
    // The older version the operator agreed to, for the next run only.
    QString m_confirmedDowngrade;
    bool m_replaySuspected = false;
    PackageRefusal m_packageRefusal = PACKAGEREFUSAL_NONE;
    qint64 m_unpackLimit = DEFAULT_UNPACK_LIMIT;
    // This run's descriptor came fresh and verified with the key: the record follows it.
    bool m_signedRun = false;
    // The operator confirmed this run's version: the record takes it even though older.
    bool m_signedRunConfirmed = false;
    // The fresh descriptor's signature time; 0: none given.
    qint64 m_descriptorSignatureTime = 0;
};

} // namespace vezed
