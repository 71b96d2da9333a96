#pragma once

#include "vezed/download/PackageExtractor.h"
#include "vezed/support/ThreadHandOver.h"

#include "common/utils/Minisign.h"

#include <QByteArray>
#include <QCryptographicHash>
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

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    // The publisher's key (minisign's base64 line); empty: nothing is held to a signature.
    Q_PROPERTY(QString publisherKey READ getPublisherKey WRITE setPublisherKey NOTIFY publisherKeyChanged)
    Q_PROPERTY(SignatureState signatureState READ getSignatureState NOTIFY signatureStateChanged)
    // The key id of the last run's signature, verified or not; empty without one, and without a
    // publisher key (no signature is then fetched).
    Q_PROPERTY(QString signerKeyId READ getSignerKeyId NOTIFY signerKeyIdChanged)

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
        DOWNLOADSTATUS_TOO_SLOW = 8,
        // The address (or a redirect it led to) is no http or https address, or a redirect led
        // from https to plain http: nothing was fetched from it.
        DOWNLOADSTATUS_REFUSED = 9,
        // With a publisher key set: the body came without a signature beside it.
        DOWNLOADSTATUS_NOT_SIGNED = 10,
        // With a publisher key set: the signature does not verify, or names another file.
        DOWNLOADSTATUS_SIGNATURE_INVALID = 11,
        // With a publisher key set: signed, but with another key.
        DOWNLOADSTATUS_OTHER_PUBLISHER = 12
    };
    Q_ENUM(DownloadStatus)

    // What the last run's signature showed, for the pages.
    enum SignatureState {
        // No run got as far as the signature (yet).
        SIGNATURESTATE_NONE = 0,
        // No key set (no signature is then asked for): taken as it came.
        SIGNATURESTATE_UNSIGNED = 1,
        // A signature by signerKeyId that no key was held against: taken, and never shown as
        // verified. Runs no longer report it (without a key nothing is fetched to learn a
        // signer); kept so that the pages' values stay as they were.
        SIGNATURESTATE_UNVERIFIED = 2,
        // Verified with the publisher key.
        SIGNATURESTATE_VERIFIED = 3,
        // Refused: the status says why.
        SIGNATURESTATE_REFUSED = 4
    };
    Q_ENUM(SignatureState)

    // A ".minisig" file is four short lines; anything far beyond is no signature.
    // minisign's own limit on a trusted comment is 8192 bytes; the rest of a signature file is
    // some hundred.
    static constexpr qint64 SIGNATURE_BODY_LIMIT = 16 * 1024;
    // The signature file is small: asked for and not there within this, the file counts as
    // not signed.
    static constexpr std::chrono::milliseconds SIGNATURE_FETCH_LIMIT{10000};

    // A body held in memory is a project descriptor or a language list, a few KiB in
    // practice; anything far beyond is a broken or hostile server, not a bigger descriptor.
    static constexpr qint64 MEMORY_BODY_LIMIT = 4 * 1024 * 1024;
    // What an archive may unpack to unless its owner sets its own cap (setUnpackLimit): far
    // beyond any project or language pack, far below a bomb's worth.
    static constexpr std::uintmax_t DEFAULT_UNPACK_LIMIT = std::uintmax_t{1024} * 1024 * 1024;
    // A transfer that keeps sending a byte now and then never trips the inactivity time-out;
    // averaged over a window, it still shows for what it is. Slow links stay far above this.
    static constexpr qint64 DEFAULT_LOW_SPEED_BYTES_PER_SECOND = 1024;
    static constexpr int DEFAULT_LOW_SPEED_WINDOW_MS = 60 * 1000;

    // Whether an address may be fetched at all: an absolute http or https address with a host.
    // Anything else (file, ftp, gopher, data, qrc, a relative or empty address) would read
    // local files or reach other services on behalf of whoever wrote the address.
    static bool isFetchableUrl(const QUrl &url);
    // Where the detached signature of `url` is published: beside it, with ".minisig" added.
    static QUrl signatureUrl(const QUrl &url);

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
    QString getPublisherKey() const { return m_publisherKey; }
    SignatureState getSignatureState() const { return m_signatureState; }
    QString getSignerKeyId() const { return m_signerKeyId; }

    void setArchive(bool archive);
    void setUrl(const QString &url);
    void setLocalPath(const QString &localPath);
    void setTmpLocalPath(const QString &tmpLocalPath);
    void setTmpLocalFilePath(const QString &tmpLocalFilePath);
    void setTimeout(int timeout);
    // Takes effect with the next run: from then on a body is used only when its signature
    // verifies with this key and names the file it came as.
    void setPublisherKey(const QString &keyBase64);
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
    // An archive's unpack keeps the content it replaces as "<local path>.previous" (see
    // PackageExtractor::setKeepReplaced).
    void setKeepReplaced(bool keep) { m_keepReplaced = keep; }
    // What an archive run's package must hash to (SHA-256, lowercase hex), checked on the
    // file the unpack reads (PackageExtractor::setExpectedSha256); empty: not checked. A
    // package that does not match ends SIGNATURE_INVALID. And the most it may unpack to (a
    // package beyond ends TOO_LARGE).
    void setPackageDigest(const QByteArray &sha256Hex) { m_packageDigest = sha256Hex; }
    void setUnpackLimit(std::uintmax_t bytes) { m_unpackLimit = bytes; }
    // How the last run's unpack ended (EXTRACTSTATUS_OK before any).
    PackageExtractor::ExtractStatus getLastExtractStatus() const { return m_lastExtractStatus; }
    // The trusted comment of the last run's signature, once verified with the publisher key;
    // empty otherwise.
    QString getSignedComment() const { return m_signedComment; }

    // With this on, an archive whose body is byte for byte the one this manager last unpacked
    // into the same, still existing target is not unpacked again: the run ends OK at once
    // and reports itself unchanged.
    void setSkipUnchangedArchive(bool skip) { m_skipUnchangedArchive = skip; }
    // Whether the last run found its archive unchanged (see setSkipUnchangedArchive).
    bool getLastRunUnchanged() const { return m_lastRunUnchanged; }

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
    void publisherKeyChanged(const QString &publisherKey);
    void signatureStateChanged(vezed::DownloadManager::SignatureState signatureState);
    void signerKeyIdChanged(const QString &signerKeyId);

    void allFinished();
    void downloadingFinished();
    void deletePackageExtractor();
    void allDataReceived(const QByteArray &data);

protected:
    void customEvent(QEvent *event) override;

private slots:
    void updateProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished();
    void dataReady();
    void workFinished();
    void networkError(QNetworkReply::NetworkError code);
    void onTimeout();
    void onSpeedWindowEnd();
    void onRedirected(const QUrl &target);
    void onSignatureData();
    void onSignatureRedirected(const QUrl &target);
    void onSignatureFetched();
    void cleanup();

private:
    bool isMemoryMode() const { return m_localPath.isEmpty(); }
    void setProgress(double progress);
    void restartInactivityTimer();
    // The body is complete and stored: its signature is fetched before anything is done
    // with it.
    void fetchSignature();
    // A fetch problem stands for the signature: the check is then `fetchVerdict` with it as
    // the reason. Otherwise the signature is checked on a pool thread (see SignatureCheckRun).
    void judgeSignature(const std::optional<std::string> &signatureText, const std::string &fetchProblem,
                        common::utils::SignatureVerdict fetchVerdict);
    // The check's result, back on the GUI thread; the result of a check that is no longer
    // awaited (canceled, or from an earlier run) is dropped.
    // A run cancelled or ended while its signature was on its way: it ends here, and nothing
    // that came back is used. False while the run goes on.
    bool endedMeanwhile();
    void signatureChecked(std::uint64_t check, const common::utils::SignatureCheck &result);
    // Lets go of a running check: its result reaches this manager no more.
    void dropSignatureCheck();
    // Goes on, or ends the run, as the check says.
    void applySignatureCheck(const common::utils::SignatureCheck &check);
    // Goes on with a body whose signature was accepted: hands it over, replaces the target
    // or unpacks it.
    void useBody();
    void setSignatureState(SignatureState state);
    void setSignerKeyId(const QString &keyId);
    void startExtraction();
    // The extractor's result, back on the GUI thread.
    void extracted(vezed::PackageExtractor::ExtractStatus status);
    void replaceTargetWithFile();
    void discardTemporaryFile();
    bool isArchiveUnchanged() const;
    void stopExtraction();
    // Ends the transfer with a final status of its own; what came so far is discarded.
    void giveUp(DownloadStatus status, const std::string &reason);
    // A run whose address is refused ends without a request and without touching a file;
    // its end is still reported the usual way, after the caller's download() has returned.
    void refuse(const std::string &reason, DownloadStatus status = DOWNLOADSTATUS_REFUSED);
    void endRefusedRun();
    // A redirect Qt would not follow by itself, to an address we refuse anyway: the run ends
    // refused rather than with a bare network error.
    void refuseUnfollowedRedirect();
    // Ends a run whose reply has failed without finishing, at the next turn of the event loop.
    void endFailedReply();
    void logRefusedRedirect(const QUrl &from, const QUrl &target, const std::string &reason) const;
    // The address as records show it: a password in it stays out of the log.
    std::string loggedUrl(const QUrl &url) const;

    QSharedPointer<QNetworkAccessManager> m_networkAccessManager;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    // Where the running transfer's last hop went: a redirect is judged against it.
    QUrl m_lastHop;
    QString m_localPath;
    QString m_tmpLocalPath;
    QString m_tmpLocalFilePath;
    QFile m_file;
    double m_progress = 0;
    bool m_canceled = false;
    // An end of a failed, unfinished reply is queued (see endFailedReply).
    bool m_failedReplyEnding = false;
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
    bool m_keepReplaced = false;
    // A refused run has no reply; this stands in for it until the run's end is reported.
    bool m_refusedRunOpen = false;
    bool m_skipUnchangedArchive = false;
    bool m_lastRunUnchanged = false;
    QString m_publisherKey;
    // Parsed when a run starts, so a key changed during the run does not change its rules.
    std::optional<common::utils::MinisignKey> m_runKey;
    SignatureState m_signatureState = SIGNATURESTATE_NONE;
    QString m_signerKeyId;
    // The running signature fetch, after the body's reply has finished and before the run
    // uses the body. What it brings stays in memory and is never stored.
    QPointer<QNetworkReply> m_signatureReply;
    QUrl m_signatureLastHop;
    QByteArray m_signatureText;
    // Why the signature fetch ended early (too large, refused redirect); empty otherwise.
    std::string m_signatureFetchProblem;
    common::utils::SignatureVerdict m_signatureFetchVerdict = common::utils::SignatureVerdict::NOT_SIGNED;
    // The number of the check of the body against its signature while it runs on a pool
    // thread (hashing a package of some 50 MiB takes long enough to freeze the pages); 0 while
    // none is awaited.
    std::uint64_t m_signatureCheck = 0;
    std::uint64_t m_signatureChecksStarted = 0;
    QCryptographicHash m_bodyHash{QCryptographicHash::Sha256};
    QByteArray m_bodyDigest;
    // What the last complete unpack of this manager put where.
    QByteArray m_unpackedDigest;
    QString m_unpackedTarget;
    QByteArray m_packageDigest;
    std::uintmax_t m_unpackLimit = DEFAULT_UNPACK_LIMIT;
    PackageExtractor::ExtractStatus m_lastExtractStatus = PackageExtractor::EXTRACTSTATUS_OK;
    QString m_signedComment;
    // What the signature check and the extractor report, on its way to this object's thread.
    // Last: goes first, so nothing of it arrives once the members it uses are gone.
    ThreadCallHandOver m_handedOver;
};

} // namespace vezed
