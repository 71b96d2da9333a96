#pragma once

#include "vezed/projects/UserProjectInfo.h"
#include "vezed/download/DownloadManager.h"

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

public:
    // A project is QML pages, images and translations: a few MiB. The cap keeps a broken or
    // hostile server from filling the disk before the unpack's own checks ever run.
    static constexpr qint64 PACKAGE_BODY_LIMIT = 256 * 1024 * 1024;

    explicit UserProjectDownloader(QObject *parent = nullptr);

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

    void setDescriptorUrl(const QString &value);
    void setDescriptorLocalPath(const QString &value);
    void setProjectLocalDir(const QString &value);
    void setProjectName(const QString &value);
    void setProjectUrl(const QString &value);
    void setProjectVersion(const QString &value);
    void setRunning(bool value);
    void setPublisherKey(const QString &value);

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
    void descriptorDownloaded();
    void projectDownloaded();

private slots:
    void onFinished();
    void onDownloaded();

private:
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
};

} // namespace vezed
