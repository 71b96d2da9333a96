#pragma once

#include "vezed/download/PackageExtractor.h"

#include <QByteArray>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace vezed {

// Fetches one URL at a time for the pages: into memory, into a file that replaces a target,
// or as a zip archive that is unpacked on a worker thread and then replaces a target
// directory. Lives on the GUI thread; everything it reports goes through properties and
// signals, and `allFinished` is the last signal of every run.
class DownloadManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool archive READ getArchive WRITE setArchive NOTIFY archiveChanged)
    Q_PROPERTY(QString url READ getUrl WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString localPath READ getLocalPath WRITE setLocalPath NOTIFY localPathChanged)
    Q_PROPERTY(QString tmpLocalPath READ getTmpLocalPath WRITE setTmpLocalPath NOTIFY tmpLocalPathChanged)
    Q_PROPERTY(
        QString tmpLocalFilePath READ getTmpLocalFilePath WRITE setTmpLocalFilePath NOTIFY tmpLocalFilePathChanged)
    Q_PROPERTY(double progress READ getProgress NOTIFY progressChanged)
    Q_PROPERTY(DownloadStatus status READ getStatus WRITE trySetStatus NOTIFY statusChanged)
    Q_PROPERTY(int timeout READ getTimeout WRITE setTimeout NOTIFY timeoutChanged)

public:
    enum DownloadStatus {
        DOWNLOADSTATUS_OK = 0,
        DOWNLOADSTATUS_INPROGRESS = 1,
        DOWNLOADSTATUS_CANCELED = 2,
        DOWNLOADSTATUS_FILESYSTEM_ERROR = 3,
        DOWNLOADSTATUS_ARCHIVE_ERROR = 4,
        DOWNLOADSTATUS_NETWORK_ERROR = 5,
        DOWNLOADSTATUS_UNKNOWN_ERROR = 6,
        DOWNLOADSTATUS_TOO_LARGE = 7,
        DOWNLOADSTATUS_TOO_SLOW = 8
    };
    Q_ENUM(DownloadStatus)

    // A body held in memory is a project descriptor or a language list, a few KiB in
    // practice; anything far beyond is a broken or hostile server, not a bigger descriptor.
    static constexpr qint64 MEMORY_BODY_LIMIT = 4 * 1024 * 1024;
    // A transfer that keeps sending a byte now and then never trips the inactivity time-out;
    // averaged over a window, it still shows for what it is. Slow links stay far above this.
    static constexpr qint64 DEFAULT_LOW_SPEED_BYTES_PER_SECOND = 1024;
    static constexpr int DEFAULT_LOW_SPEED_WINDOW_MS = 60 * 1000;

    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    DownloadManager(const DownloadManager &) = delete;
    DownloadManager &operator=(const DownloadManager &) = delete;

    Q_INVOKABLE void download();
    Q_INVOKABLE void cancel();

    bool getArchive() const { return m_archive; }
    QString getUrl() const { return m_url.toString(); }
    QString getLocalPath() const { return m_localPath; }
    QString getTmpLocalPath() const { return m_tmpLocalPath; }
    QString getTmpLocalFilePath() const { return m_tmpLocalFilePath; }
    double getProgress() const { return m_progress; }
    DownloadStatus getStatus() const { return m_status; }
    int getTimeout() const { return m_timeout; }

    void setArchive(bool archive);
    void setUrl(const QString &url);
    void setLocalPath(const QString &localPath);
    void setTmpLocalPath(const QString &tmpLocalPath);
    void setTmpLocalFilePath(const QString &tmpLocalFilePath);
    void setTimeout(int timeout);
    // The most a run may receive, 0 for the mode's own limit: MEMORY_BODY_LIMIT in memory,
    // none for files. A memory body never goes beyond MEMORY_BODY_LIMIT whatever is set.
    void setBodyLimit(qint64 bytes);
    qint64 getBodyLimit() const;
    // A run that receives less than this on average over a whole window ends too slow;
    // 0 bytes per second turns the rule off. Takes effect with the next run.
    void setLowSpeedLimit(qint64 bytesPerSecond, int windowMs);
    // Where an archive run learns how much room the disk has before it unpacks; tests stand
    // in a small disk here.
    void setFreeSpaceSource(common::utils::FreeSpaceSource source) { m_freeSpace = std::move(source); }

    // In progress is taken from any other status; a final status only while in progress, so
    // the first final status of a run is the one that stays.
    void trySetStatus(DownloadStatus status);

signals:
    void archiveChanged(bool archive);
    void urlChanged(const QString &url);
    void localPathChanged(const QString &localPath);
    void tmpLocalPathChanged(const QString &tmpLocalPath);
    void tmpLocalFilePathChanged(const QString &tmpLocalFilePath);
    void progressChanged(double progress);
    void statusChanged(vezed::DownloadManager::DownloadStatus status);
    void timeoutChanged(int timeout);

    void allFinished();
    void downloadingFinished();
    void deletePackageExtractor();
    void allDataReceived(const QByteArray &data);

private slots:
    void updateProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished();
    void dataReady();
    void workFinished();
    void networkError(QNetworkReply::NetworkError code);
    void extracted(vezed::PackageExtractor::ExtractStatus status);
    void onTimeout();
    void onSpeedWindowEnd();
    void cleanup();

private:
    bool isMemoryMode() const { return m_localPath.isEmpty(); }
    void setProgress(double progress);
    void restartInactivityTimer();
    void startExtraction();
    void replaceTargetWithFile();
    void discardTemporaryFile();
    void stopExtraction();
    // Ends the transfer with a final status of its own; what came so far is discarded.
    void giveUp(DownloadStatus status, const std::string &reason);

    QSharedPointer<QNetworkAccessManager> m_networkAccessManager;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    QString m_localPath;
    QString m_tmpLocalPath;
    QString m_tmpLocalFilePath;
    QFile m_file;
    double m_progress = 0;
    bool m_canceled = false;
    // Both delete themselves at the end of a run; guarded so that a manager destroyed during
    // an extraction can finish what is left. The extractor's guard is read only once its
    // thread has ended.
    QPointer<QThread> m_extractionThread;
    QPointer<PackageExtractor> m_extractor;
    bool m_archive = true;
    DownloadStatus m_status = DOWNLOADSTATUS_OK;
    int m_timeout = -1;
    QTimer m_inactivityTimer;
    QByteArray m_data;
    qint64 m_bodyLimit = 0;
    qint64 m_received = 0;
    qint64 m_lowSpeedBytesPerSecond = DEFAULT_LOW_SPEED_BYTES_PER_SECOND;
    int m_lowSpeedWindowMs = DEFAULT_LOW_SPEED_WINDOW_MS;
    qint64 m_receivedInWindow = 0;
    QTimer m_speedTimer;
    common::utils::FreeSpaceSource m_freeSpace = common::utils::availableSpace;
};

} // namespace vezed
