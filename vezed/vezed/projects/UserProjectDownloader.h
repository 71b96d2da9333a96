#pragma once

#include "vezed/download/DownloadManager.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vezed {

// Installs or updates a profile's user project in two stages: the descriptor goes to the
// profile's stored copy, the newest version of the project named there is picked, and its
// package is downloaded and unpacked into the project directory. The settings wizard binds
// the four paths to the selected profile and watches `running` and `progress`.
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

public:
    // A project is QML pages, images and translations: a few MiB. The cap keeps a broken or
    // hostile server from filling the disk before the unpack's own checks ever run.
    static constexpr qint64 PACKAGE_BODY_LIMIT = 256 * 1024 * 1024;

    explicit UserProjectDownloader(QObject *parent = nullptr);

    Q_INVOKABLE void download();
    Q_INVOKABLE void cancel();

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

    void setDescriptorUrl(const QString &value);
    void setDescriptorLocalPath(const QString &value);
    void setProjectLocalDir(const QString &value);
    void setProjectName(const QString &value);
    void setProjectUrl(const QString &value);
    void setProjectVersion(const QString &value);
    void setRunning(bool value);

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
    void descriptorDownloaded();
    void projectDownloaded();

private slots:
    void onFinished();
    void onDownloaded();

private:
    DownloadManager m_downloadManager;
    QString m_descriptorUrl;
    QString m_descriptorLocalPath;
    QString m_projectLocalDir;
    QString m_projectName;
    QString m_projectUrl;
    QString m_projectVersion;
    bool m_packageStage = false;
    bool m_running = false;
};

} // namespace vezed
