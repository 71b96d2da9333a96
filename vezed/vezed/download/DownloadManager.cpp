#include "vezed/download/DownloadManager.h"

#include "vezed/download/PublisherKey.h"

#include "vezed/support/NotifyingSetter.h"
#include "vezed/support/Paths.h"

#include "common/Log.h"
#include "common/utils/FileDownloader.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>

#include <boost/filesystem/operations.hpp>

#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

namespace vezed {

namespace fs = boost::filesystem;

namespace {

constexpr qint64 READ_BUFFER_BYTES = 256 * 1024;
const char *const ONLY_HTTP = "only http and https addresses are fetched";
const char *const SIGNATURE_SUFFIX = ".minisig";

bool isRedirectRefused(const QUrl &from, const QUrl &target, std::string &reason)
{
    if (!DownloadManager::isFetchableUrl(target)) {
        reason = ONLY_HTTP;
        return true;
    }
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        // What an encrypted address asked for is not handed over in the clear.
        reason = "an https address is not followed to plain http";
        return true;
    }
    return false;
}

DownloadManager::DownloadStatus refusalStatus(common::utils::SignatureVerdict verdict)
{
    switch (verdict) {
    case common::utils::SignatureVerdict::OTHER_KEY:
        return DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER;
    case common::utils::SignatureVerdict::NOT_SIGNED:
    case common::utils::SignatureVerdict::NO_TRUSTED_KEY:
        return DownloadManager::DOWNLOADSTATUS_NOT_SIGNED;
    default:
        return DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID;
    }
}

} // namespace

bool DownloadManager::isFetchableUrl(const QUrl &url)
{
    // The scheme rule is the transfer library's; Qt adds what only a parsed address shows.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           common::utils::isFetchableUrl(url.toString(QUrl::FullyEncoded).toStdString());
}

QUrl DownloadManager::signatureUrl(const QUrl &url)
{
    QUrl signature(url);
    signature.setFragment(QString());
    signature.setPath(url.path(QUrl::FullyEncoded) + QLatin1String(SIGNATURE_SUFFIX), QUrl::TolerantMode);
    return signature;
}

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent), m_networkAccessManager(new QNetworkAccessManager, &QObject::deleteLater),
      m_handedOver(this, runCallsInOrder(this))
{
    common::Log(common::LogLevel::Debug) << "DownloadManager::DownloadManager()";
    m_inactivityTimer.setSingleShot(true);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &DownloadManager::onTimeout);
    connect(&m_speedTimer, &QTimer::timeout, this, &DownloadManager::onSpeedWindowEnd);
}

DownloadManager::~DownloadManager()
{
    common::Log(common::LogLevel::Debug) << "DownloadManager::~DownloadManager()";
    const bool runOpen = m_reply != nullptr;
    if (runOpen) {
        // The reply outlives this object (its manager goes with deleteLater); nothing it
        // reports from now on may reach these slots.
        disconnect(m_reply, nullptr, this, nullptr);
    }
    if (!m_signatureReply.isNull()) {
        disconnect(m_signatureReply.data(), nullptr, this, nullptr);
        m_signatureReply->abort();
    }
    // Not waited for: the check ends on its own and finds nobody to tell.
    dropSignatureCheck();
    stopExtraction();
    // Nobody is left to finish the run: what it put into the temporary directory goes now.
    if (runOpen && !isMemoryMode()) {
        m_file.close();
        discardTemporaryFile();
    }
}

void DownloadManager::setUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (m_url == parsed) {
        return;
    }
    m_url = parsed;
    emit urlChanged(m_url.toString());
}

void DownloadManager::trySetStatus(DownloadStatus status)
{
    if (m_status == status) {
        return;
    }
    if (status == DOWNLOADSTATUS_INPROGRESS || m_status == DOWNLOADSTATUS_INPROGRESS) {
        m_status = status;
        emit statusChanged(status);
    }
}

void DownloadManager::setProgress(double progress)
{
    m_progress = progress;
    emit progressChanged(progress);
}

void DownloadManager::restartInactivityTimer()
{
    if (m_timeout > 0) {
        m_inactivityTimer.start(std::min(m_timeout, INT_MAX / 1000) * 1000);
    }
}

void DownloadManager::setBodyLimit(qint64 bytes)
{
    m_bodyLimit = std::max<qint64>(bytes, 0);
}

qint64 DownloadManager::getBodyLimit() const
{
    if (isMemoryMode()) {
        return m_bodyLimit > 0 ? std::min(m_bodyLimit, MEMORY_BODY_LIMIT) : MEMORY_BODY_LIMIT;
    }
    return m_bodyLimit;
}

void DownloadManager::setLowSpeedLimit(qint64 bytesPerSecond, int windowMs)
{
    m_lowSpeedBytesPerSecond = std::max<qint64>(bytesPerSecond, 0);
    m_lowSpeedWindowMs = std::max(windowMs, 1);
}

void DownloadManager::download()
{
    if (m_reply != nullptr || m_refusedRunOpen) {
        return;
    }
    trySetStatus(DOWNLOADSTATUS_INPROGRESS);
    // A cancel or an abandoned body of the previous run must not leak into this one.
    m_canceled = false;
    m_failedReplyEnding = false;
    m_data.clear();
    m_received = 0;
    m_receivedInWindow = 0;
    m_lastRunUnchanged = false;
    m_bodyHash.reset();
    m_bodyDigest.clear();
    m_signatureText.clear();
    m_signatureFetchProblem.clear();
    m_signatureFetchVerdict = common::utils::SignatureVerdict::NOT_SIGNED;
    m_signedComment.clear();
    m_lastExtractStatus = PackageExtractor::EXTRACTSTATUS_OK;
    setSignatureState(SIGNATURESTATE_NONE);
    setSignerKeyId(QString());

    // Before any file is touched or any name looked up.
    if (!isFetchableUrl(m_url)) {
        refuse(std::string("refused address \"") + loggedUrl(m_url) + "\": " + ONLY_HTTP);
        return;
    }
    m_runKey = PublisherKey::parse(m_publisherKey);
    if (!m_publisherKey.trimmed().isEmpty() && !m_runKey) {
        // A key was meant to be set: nothing may come in unchecked because it was mistyped.
        setSignatureState(SIGNATURESTATE_REFUSED);
        refuse("refused " + loggedUrl(m_url) + ": the publisher key set is no minisign public key",
               DOWNLOADSTATUS_SIGNATURE_INVALID);
        return;
    }

    if (!isMemoryMode()) {
        if (m_tmpLocalPath.isEmpty() && m_archive) {
            setTmpLocalPath(makeTempPath(m_localPath));
        }
        if (m_tmpLocalFilePath.isEmpty()) {
            setTmpLocalFilePath(makeTempPath(m_url.fileName(QUrl::FullyDecoded)));
        }
        common::Log(common::LogLevel::Debug) << "DownloadManager, downloading " << loggedUrl(m_url)
                                             << " to tmp path: " << m_tmpLocalFilePath.toStdString();
        QDir().mkpath(QFileInfo(m_tmpLocalFilePath).absolutePath());
        m_file.setFileName(m_tmpLocalFilePath);
        static_cast<void>(m_file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else {
        common::Log(common::LogLevel::Debug) << "DownloadManager, downloading " << loggedUrl(m_url) << " to memory";
    }

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Every hop of a redirect is looked at here (onRedirected) before it is followed: the
    // address rules hold for where a server sends us as much as for where we started.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply = m_networkAccessManager->get(request);
    m_lastHop = m_url;
    // Unbounded by default: Qt's network thread would take in a fast body far ahead of the
    // limit checks here, so an endless one could fill memory before the first of them.
    m_reply->setReadBufferSize(READ_BUFFER_BYTES);
    setProgress(0);

    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadManager::updateProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &DownloadManager::networkError);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadManager::dataReady);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &DownloadManager::onRedirected);
    connect(m_reply, &QObject::destroyed, this, &DownloadManager::cleanup);

    restartInactivityTimer();
    if (m_lowSpeedBytesPerSecond > 0) {
        m_speedTimer.start(m_lowSpeedWindowMs);
    }
}

void DownloadManager::cancel()
{
    // Before the abort: the abort reports itself as a network error, and the operator's
    // cancel is what the run should end with.
    trySetStatus(DOWNLOADSTATUS_CANCELED);
    if (m_reply != nullptr) {
        m_canceled = true;
        if (!m_reply->isFinished()) {
            if (m_reply->error() == QNetworkReply::NoError) {
                m_reply->abort();
            } else {
                endFailedReply();
            }
        }
        if (!m_signatureReply.isNull()) {
            m_signatureReply->abort();
        }
        setProgress(0);
        if (m_signatureCheck != 0) {
            // The body is complete and only its check runs: the run ends now, and the check's
            // late result is dropped.
            dropSignatureCheck();
            emit downloadingFinished();
            if (!isMemoryMode()) {
                discardTemporaryFile();
            }
            workFinished();
        }
    }
}

void DownloadManager::endFailedReply()
{
    // Qt takes an abort of a reply that has already failed as an internal fault and may leave
    // such a reply open (a failed decode does: the server goes on sending, or holds the
    // connection). Nothing of it is used any more, so the run ends here; deleting the reply
    // closes its connection.
    if (m_failedReplyEnding) {
        return;
    }
    m_failedReplyEnding = true;
    QPointer<QNetworkReply> reply(m_reply);
    QMetaObject::invokeMethod(
        this,
        [this, reply] {
            if (reply.isNull() || m_reply != reply.data() || reply->isFinished()) {
                return;
            }
            common::Log(common::LogLevel::Debug) << "DownloadManager, ending failed transfer of " << loggedUrl(m_url);
            disconnect(reply.data(), &QNetworkReply::finished, this, nullptr);
            disconnect(reply.data(), &QNetworkReply::readyRead, this, nullptr);
            disconnect(reply.data(), &QNetworkReply::downloadProgress, this, nullptr);
            disconnect(reply.data(), &QNetworkReply::errorOccurred, this, nullptr);
            disconnect(reply.data(), &QNetworkReply::redirected, this, nullptr);
            downloadFinished();
        },
        Qt::QueuedConnection);
}

void DownloadManager::onTimeout()
{
    common::Log(common::LogLevel::Debug) << "DownloadManager - communication timeout occurred";
    cancel();
}

void DownloadManager::onSpeedWindowEnd()
{
    const qint64 needed = m_lowSpeedBytesPerSecond * m_lowSpeedWindowMs / 1000;
    const qint64 got = m_receivedInWindow;
    m_receivedInWindow = 0;
    if (m_reply != nullptr && got < needed) {
        giveUp(DOWNLOADSTATUS_TOO_SLOW, "transfer too slow (" + std::to_string(got) + " bytes in " +
                                            std::to_string(m_lowSpeedWindowMs) + " ms, at least " +
                                            std::to_string(needed) + " needed)");
    }
}

void DownloadManager::refuse(const std::string &reason, DownloadStatus status)
{
    common::Log(common::LogLevel::Error) << "DownloadManager, " << reason;
    trySetStatus(status);
    setProgress(0);
    m_refusedRunOpen = true;
    QMetaObject::invokeMethod(this, &DownloadManager::endRefusedRun, Qt::QueuedConnection);
}

void DownloadManager::endRefusedRun()
{
    m_refusedRunOpen = false;
    emit allFinished();
}

std::string DownloadManager::loggedUrl(const QUrl &url) const
{
    // Fully encoded, so that no line break or other control character of an address reaches
    // the log as such.
    return url.toEncoded(QUrl::RemovePassword).toStdString();
}

void DownloadManager::onRedirected(const QUrl &target)
{
    if (m_reply == nullptr) {
        return;
    }
    // Not the reply's address: Qt has already set that to the target when it asks.
    const QUrl from = m_lastHop;
    std::string refusal;
    if (!isRedirectRefused(from, target, refusal)) {
        common::Log(common::LogLevel::Debug)
            << "DownloadManager, following redirect of " << loggedUrl(from) << " to " << loggedUrl(target);
        m_lastHop = target;
        emit m_reply->redirectAllowed();
        return;
    }
    logRefusedRedirect(from, target, refusal);
    // Before the abort, which reports itself as a network error and ends the transfer at once;
    // the end of the transfer discards whatever the temporary file holds.
    trySetStatus(DOWNLOADSTATUS_REFUSED);
    m_speedTimer.stop();
    m_inactivityTimer.stop();
    m_reply->abort();
}

void DownloadManager::refuseUnfollowedRedirect()
{
    // Qt itself follows no redirect to a scheme it does not speak over http (file, ftp,
    // gopher...): it ends the reply with an error before onRedirected sees the hop. The answer
    // is still a refused address, and is reported as one.
    const int httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = m_reply->rawHeader("Location");
    if (httpStatus < 300 || httpStatus > 399 || location.isEmpty()) {
        return;
    }
    const QUrl from = m_lastHop;
    const QUrl target = from.resolved(QUrl::fromEncoded(location));
    if (isFetchableUrl(target)) {
        return;
    }
    logRefusedRedirect(from, target, ONLY_HTTP);
    trySetStatus(DOWNLOADSTATUS_REFUSED);
}

void DownloadManager::logRefusedRedirect(const QUrl &from, const QUrl &target, const std::string &reason) const
{
    common::Log(common::LogLevel::Error) << "DownloadManager, refused redirect of " << loggedUrl(from) << " to \""
                                         << loggedUrl(target) << "\": " << reason;
}

void DownloadManager::giveUp(DownloadStatus status, const std::string &reason)
{
    common::Log(common::LogLevel::Warning) << "DownloadManager, giving up " << loggedUrl(m_url) << ": " << reason;
    // Before the abort, which reports itself as a network error and ends the transfer at once.
    trySetStatus(status);
    m_speedTimer.stop();
    m_inactivityTimer.stop();
    if (m_reply != nullptr) {
        m_reply->abort();
    }
}

void DownloadManager::updateProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    restartInactivityTimer();
    if (bytesTotal == -1) {
        setProgress(0.5);
    } else if (bytesTotal != 0) {
        setProgress(static_cast<double>(bytesReceived) / static_cast<double>(bytesTotal));
    } else {
        setProgress(0);
    }
}

void DownloadManager::dataReady()
{
    if (m_reply == nullptr) {
        return;
    }
    const qint64 limit = getBodyLimit();
    if (limit > 0) {
        // A declared length beyond the limit is refused before a byte of it is kept.
        bool known = false;
        const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > limit) {
            giveUp(DOWNLOADSTATUS_TOO_LARGE,
                   "body of " + std::to_string(declared) + " bytes declared, the limit is " + std::to_string(limit));
            return;
        }
    }
    const QByteArray bytes = m_reply->readAll();
    m_received += bytes.size();
    m_receivedInWindow += bytes.size();
    if (limit > 0 && m_received > limit) {
        giveUp(DOWNLOADSTATUS_TOO_LARGE, "body goes beyond the limit of " + std::to_string(limit) + " bytes");
        return;
    }
    if (!isMemoryMode() && m_file.isOpen()) {
        // A short write leaves its error on the file, where the end of the transfer finds it.
        static_cast<void>(m_file.write(bytes));
        if (m_archive) {
            m_bodyHash.addData(bytes);
        }
    } else if (isMemoryMode()) {
        m_data.append(bytes);
    }
    // A file-mode body whose temporary file could not be opened is dropped here: the end of
    // the transfer reports the file system error, and holding the body in memory meanwhile
    // could exhaust it.
}

void DownloadManager::networkError(QNetworkReply::NetworkError code)
{
    if (m_reply != nullptr) {
        refuseUnfollowedRedirect();
    }
    common::Log(common::LogLevel::Warning) << "DownloadManager, an error occurred: " << static_cast<int>(code);
    if (m_reply != nullptr) {
        common::Log(common::LogLevel::Warning) << "network error: " << m_reply->errorString().toStdString();
    }
    trySetStatus(DOWNLOADSTATUS_NETWORK_ERROR);
    if (m_reply != nullptr && !m_reply->isFinished()) {
        endFailedReply();
    }
}

void DownloadManager::downloadFinished()
{
    m_inactivityTimer.stop();
    m_speedTimer.stop();
    if (m_reply == nullptr) {
        return;
    }
    bool bodyStored = false;
    if (!isMemoryMode() && m_file.isOpen()) {
        bodyStored = m_file.flush() && m_file.error() == QFileDevice::NoError;
        m_file.close();
    }

    if (m_canceled) {
        emit downloadingFinished();
        if (!isMemoryMode()) {
            discardTemporaryFile();
        }
        m_reply->deleteLater();
        return;
    }
    // The run already has its final status (a network error): whatever body came is an
    // error page or a fragment, and must neither replace a target nor reach the caller.
    if (m_status != DOWNLOADSTATUS_INPROGRESS) {
        emit downloadingFinished();
        if (!isMemoryMode()) {
            discardTemporaryFile();
        }
        workFinished();
        return;
    }
    if (!isMemoryMode() && !bodyStored) {
        emit downloadingFinished();
        common::Log(common::LogLevel::Warning) << "DownloadManager, can not write: " << m_tmpLocalFilePath.toStdString()
                                               << ", err: " << m_file.errorString().toStdString();
        trySetStatus(DOWNLOADSTATUS_FILESYSTEM_ERROR);
        discardTemporaryFile();
        workFinished();
        return;
    }
    if (!m_runKey) {
        // Nothing is held to a signature without a key, so none is asked for: a keyless
        // profile makes the requests it made before signatures existed, and a server that
        // leaves the signature unanswered does not hold the run.
        setSignatureState(SIGNATURESTATE_UNSIGNED);
        emit downloadingFinished();
        useBody();
        return;
    }
    fetchSignature();
}

void DownloadManager::fetchSignature()
{
    const QUrl address = signatureUrl(m_url);
    common::Log(common::LogLevel::Debug) << "DownloadManager, fetching signature " << loggedUrl(address);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_signatureReply = m_networkAccessManager->get(request);
    m_signatureLastHop = address;
    m_signatureReply->setReadBufferSize(SIGNATURE_BODY_LIMIT + 1);
    connect(m_signatureReply.data(), &QNetworkReply::readyRead, this, &DownloadManager::onSignatureData);
    connect(m_signatureReply.data(), &QNetworkReply::redirected, this, &DownloadManager::onSignatureRedirected);
    connect(m_signatureReply.data(), &QNetworkReply::finished, this, &DownloadManager::onSignatureFetched);
    connect(m_signatureReply.data(), &QNetworkReply::downloadProgress, this, &DownloadManager::restartInactivityTimer);
    restartInactivityTimer();
    // Bounded whatever time-out the caller set (none, for the project downloader): a server
    // that takes the request and never answers must not hold the update forever. Tied to the
    // reply, so the timer goes with it.
    QNetworkReply *reply = m_signatureReply.data();
    QTimer::singleShot(SIGNATURE_FETCH_LIMIT, reply, [this, reply] {
        if (m_signatureReply.data() != reply || reply->isFinished()) {
            return;
        }
        m_signatureFetchProblem = "no signature file within " + std::to_string(SIGNATURE_FETCH_LIMIT.count()) + " ms";
        m_signatureFetchVerdict = common::utils::SignatureVerdict::NOT_SIGNED;
        m_signatureText.clear();
        reply->abort();
    });
}

void DownloadManager::onSignatureData()
{
    if (m_signatureReply.isNull() || !m_signatureFetchProblem.empty()) {
        return;
    }
    m_signatureText.append(m_signatureReply->readAll());
    if (m_signatureText.size() > SIGNATURE_BODY_LIMIT) {
        m_signatureFetchProblem =
            "signature file goes beyond " + std::to_string(SIGNATURE_BODY_LIMIT) + " bytes: no minisign signature";
        m_signatureFetchVerdict = common::utils::SignatureVerdict::INVALID;
        m_signatureText.clear();
        m_signatureReply->abort();
    }
}

void DownloadManager::onSignatureRedirected(const QUrl &target)
{
    if (m_signatureReply.isNull()) {
        return;
    }
    const QUrl from = m_signatureLastHop;
    std::string refusal;
    if (!isRedirectRefused(from, target, refusal)) {
        m_signatureLastHop = target;
        emit m_signatureReply->redirectAllowed();
        return;
    }
    logRefusedRedirect(from, target, refusal);
    // A refused address, as for the body: before the abort, so that the run ends with it.
    setSignatureState(SIGNATURESTATE_REFUSED);
    trySetStatus(DOWNLOADSTATUS_REFUSED);
    m_signatureFetchProblem = "signature redirect refused: " + refusal;
    m_signatureReply->abort();
}

void DownloadManager::onSignatureFetched()
{
    m_inactivityTimer.stop();
    if (m_signatureReply.isNull()) {
        return;
    }
    QNetworkReply *reply = m_signatureReply.data();
    m_signatureReply = nullptr;
    reply->deleteLater();
    if (endedMeanwhile()) {
        return;
    }

    std::optional<std::string> signatureText;
    std::string fetchProblem = m_signatureFetchProblem;
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (fetchProblem.empty()) {
        if (reply->error() == QNetworkReply::NoError) {
            m_signatureText.append(reply->readAll());
            signatureText = m_signatureText.toStdString();
        } else if (httpStatus != 404 && httpStatus != 410) {
            // Only "not there" means unsigned; anything else is a signature we could not see.
            fetchProblem = "signature not fetched: " + reply->errorString().toStdString();
        }
    }
    m_signatureText.clear();
    judgeSignature(signatureText, fetchProblem, m_signatureFetchVerdict);
}

void DownloadManager::judgeSignature(const std::optional<std::string> &signatureText, const std::string &fetchProblem,
                                     common::utils::SignatureVerdict fetchVerdict)
{
    if (!fetchProblem.empty()) {
        common::utils::SignatureCheck check;
        check.verdict = fetchVerdict;
        check.reason = fetchProblem;
        applySignatureCheck(check);
        return;
    }
    common::Log(common::LogLevel::Debug) << "DownloadManager, checking the signature of " << loggedUrl(m_url);
    const std::uint64_t number = ++m_signatureChecksStarted;
    m_signatureCheck = number;
    // Everything the check needs goes with it by value: the manager may be gone before it ends.
    // The memory body is shared, not copied; the run's own copy is never written to.
    const bool memory = isMemoryMode();
    const QByteArray data = m_data;
    const std::string path = m_tmpLocalFilePath.toStdString();
    const std::string fileName = m_url.fileName(QUrl::FullyDecoded).toStdString();
    const std::optional<common::utils::MinisignKey> key = m_runKey;
    // The checks are the global pool's only tasks, so each is taken by a thread the pool starts
    // or wakes from its wait: both order the task's start for ThreadSanitizer too.
    // The result comes back through the hand-over, which drops it once this manager is gone.
    QThreadPool::globalInstance()->start(
        [this, sender = m_handedOver.sender(), number, memory, data, path, fileName, key, signatureText] {
            common::utils::SignatureCheck check;
            try {
                check = memory ? common::utils::checkMinisignData(std::string_view(data.constData(), data.size()),
                                                                  signatureText, key, fileName)
                               : common::utils::checkMinisignFile(path, signatureText, key, fileName);
            } catch (const std::exception &e) {
                // Only the crypto library failing throws; nothing is then known to be signed.
                check = common::utils::SignatureCheck();
                check.verdict = common::utils::SignatureVerdict::INVALID;
                check.reason = std::string("signature check failed: ") + e.what();
            }
            sender.add([this, number, check = std::move(check)] { signatureChecked(number, check); });
            // The pool's thread outlives the task and may outlive OpenSSL's own clean-up at the
            // program's end, which then never frees the thread's error queue: free it now.
            OPENSSL_thread_stop();
        });
}

void DownloadManager::customEvent(QEvent *event)
{
    if (!m_handedOver.handle(event)) {
        QObject::customEvent(event);
    }
}

bool DownloadManager::endedMeanwhile()
{
    if (!m_canceled && m_status == DOWNLOADSTATUS_INPROGRESS) {
        return false;
    }
    emit downloadingFinished();
    if (!isMemoryMode()) {
        discardTemporaryFile();
    }
    workFinished();
    return true;
}

void DownloadManager::signatureChecked(std::uint64_t number, const common::utils::SignatureCheck &result)
{
    if (number != m_signatureCheck) {
        return;
    }
    m_signatureCheck = 0;
    common::utils::SignatureCheck check = result;
    if (endedMeanwhile()) {
        return;
    }
    if (check.verdict == common::utils::SignatureVerdict::NOT_SIGNED && check.reason.empty()) {
        check.reason = "no signature at " + loggedUrl(signatureUrl(m_url));
    }
    applySignatureCheck(check);
}

void DownloadManager::dropSignatureCheck()
{
    // The check runs on; its result finds no check awaited.
    m_signatureCheck = 0;
}

void DownloadManager::applySignatureCheck(const common::utils::SignatureCheck &check)
{
    using common::utils::SignatureVerdict;
    const bool keySet = m_runKey.has_value();
    setSignerKeyId(QString::fromStdString(check.keyId));

    if (common::utils::signatureAccepted(check, keySet)) {
        setSignatureState(check.verdict == SignatureVerdict::GOOD             ? SIGNATURESTATE_VERIFIED
                          : check.verdict == SignatureVerdict::NO_TRUSTED_KEY ? SIGNATURESTATE_UNVERIFIED
                                                                              : SIGNATURESTATE_UNSIGNED);
        if (check.verdict == SignatureVerdict::GOOD) {
            m_signedComment = QString::fromStdString(check.trustedComment);
            common::Log(common::LogLevel::Info)
                << "DownloadManager, " << loggedUrl(m_url) << " signed by publisher " << check.keyId;
        }
        emit downloadingFinished();
        useBody();
        return;
    }
    if (!keySet) {
        // Without a key nothing is held to a signature; one that is there but unusable is
        // worth a word in the log, not a refusal.
        common::Log(common::LogLevel::Warning) << "DownloadManager, unusable signature for " << loggedUrl(m_url)
                                               << " (no publisher key set): " << check.reason;
        setSignatureState(SIGNATURESTATE_UNSIGNED);
        emit downloadingFinished();
        useBody();
        return;
    }
    common::Log(common::LogLevel::Error) << "DownloadManager, refused " << loggedUrl(m_url) << ": " << check.reason;
    setSignatureState(SIGNATURESTATE_REFUSED);
    trySetStatus(refusalStatus(check.verdict));
    emit downloadingFinished();
    if (!isMemoryMode()) {
        discardTemporaryFile();
    }
    workFinished();
}

void DownloadManager::useBody()
{
    if (isMemoryMode()) {
        emit allDataReceived(m_data);
        workFinished();
        return;
    }
    if (m_archive) {
        m_bodyDigest = m_bodyHash.result();
        if (isArchiveUnchanged()) {
            common::Log(common::LogLevel::Debug)
                << "DownloadManager, archive unchanged, not unpacked again: " << loggedUrl(m_url);
            m_lastRunUnchanged = true;
            discardTemporaryFile();
            workFinished();
            return;
        }
        startExtraction();
        return;
    }
    replaceTargetWithFile();
    workFinished();
}

void DownloadManager::startExtraction()
{
    auto *thread = new QThread;
    auto *extractor = new PackageExtractor(m_tmpLocalFilePath, m_tmpLocalPath, m_localPath, true);
    extractor->setFreeSpaceSource(m_freeSpace);
    extractor->setKeepReplaced(m_keepReplaced);
    extractor->setExpectedSha256(m_packageDigest);
    extractor->setSizeLimit(m_unpackLimit);
    extractor->moveToThread(thread);
    connect(thread, &QThread::started, extractor, &PackageExtractor::extract);
    // Direct on the extraction thread; the hand-over brings the result here, or drops it once
    // this manager is gone.
    connect(
        extractor, &PackageExtractor::extracted, extractor,
        [this, sender = m_handedOver.sender()](PackageExtractor::ExtractStatus status) {
            sender.add([this, status] { extracted(status); });
        },
        Qt::DirectConnection);
    connect(this, &DownloadManager::deletePackageExtractor, extractor, &QObject::deleteLater);
    connect(extractor, &QObject::destroyed, thread, &QThread::quit);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QObject::destroyed, this, &DownloadManager::workFinished);
    m_extractionThread = thread;
    m_extractor = extractor;
    thread->start();
}

void DownloadManager::replaceTargetWithFile()
{
    const fs::path target = toFsPath(m_localPath);
    const fs::path source = toFsPath(m_tmpLocalFilePath);

    common::Log(common::LogLevel::Debug) << "downloadFinished moving " << m_tmpLocalFilePath.toStdString() << " to "
                                         << m_localPath.toStdString();
    try {
        replacePath(target, source);
    } catch (const fs::filesystem_error &e) {
        common::Log(common::LogLevel::Warning)
            << "DownloadManager, can not rename: " << m_tmpLocalFilePath.toStdString()
            << " to: " << m_localPath.toStdString() << ", err: " << e.what();
        trySetStatus(DOWNLOADSTATUS_FILESYSTEM_ERROR);
    }
}

bool DownloadManager::isArchiveUnchanged() const
{
    return m_skipUnchangedArchive && !m_unpackedDigest.isEmpty() && m_unpackedDigest == m_bodyDigest &&
           m_unpackedTarget == m_localPath && QFileInfo::exists(m_localPath);
}

void DownloadManager::discardTemporaryFile()
{
    if (!m_tmpLocalFilePath.isEmpty() && QFileInfo(m_tmpLocalFilePath).isFile()) {
        QFile::remove(m_tmpLocalFilePath);
    }
}

void DownloadManager::workFinished()
{
    common::Log(common::LogLevel::Debug) << "DownloadManager::workFinished()";
    if (m_reply != nullptr) {
        m_reply->deleteLater();
    }
    m_data.clear();
}

void DownloadManager::extracted(PackageExtractor::ExtractStatus status)
{
    m_lastExtractStatus = status;
    if (status == PackageExtractor::EXTRACTSTATUS_OK) {
        m_unpackedDigest = m_bodyDigest;
        m_unpackedTarget = m_localPath;
    } else {
        m_unpackedDigest.clear();
        // The extractor uses the archive up only when it succeeds; a failed one is of no use
        // to anybody and must not pile up in the temporary directory. The extractor is done
        // with the file by the time its result arrives here.
        discardTemporaryFile();
    }
    if (m_status == DOWNLOADSTATUS_INPROGRESS) {
        switch (status) {
        case PackageExtractor::EXTRACTSTATUS_OK:
            trySetStatus(DOWNLOADSTATUS_OK);
            break;
        case PackageExtractor::EXTRACTSTATUS_EXTRACT_ERROR:
            trySetStatus(DOWNLOADSTATUS_ARCHIVE_ERROR);
            break;
        case PackageExtractor::EXTRACTSTATUS_FILESYSTEM_ERROR:
            trySetStatus(DOWNLOADSTATUS_FILESYSTEM_ERROR);
            break;
        case PackageExtractor::EXTRACTSTATUS_NOT_BOUND:
            // Signed, perhaps, but not the package its signed descriptor entry names.
            setSignatureState(SIGNATURESTATE_REFUSED);
            trySetStatus(DOWNLOADSTATUS_SIGNATURE_INVALID);
            break;
        case PackageExtractor::EXTRACTSTATUS_TOO_LARGE:
            trySetStatus(DOWNLOADSTATUS_TOO_LARGE);
            break;
        default:
            trySetStatus(DOWNLOADSTATUS_UNKNOWN_ERROR);
            break;
        }
    }
    emit deletePackageExtractor();
}

void DownloadManager::cleanup()
{
    common::Log(common::LogLevel::Debug) << "DownloadManager::cleanup()";
    m_reply = nullptr;
    m_extractionThread = nullptr;
    m_extractor = nullptr;
    if (m_status == DOWNLOADSTATUS_INPROGRESS) {
        trySetStatus(DOWNLOADSTATUS_OK);
    }
    emit allFinished();
}

void DownloadManager::stopExtraction()
{
    if (m_extractionThread.isNull()) {
        return;
    }
    QThread *thread = m_extractionThread.data();
    disconnect(thread, nullptr, this, nullptr);
    // The thread ends as soon as a running extraction returns. Its event loop is not run
    // again, so whatever is left of the run is deleted here once nothing runs on it.
    thread->quit();
    thread->wait();
    delete m_extractor.data();
    delete thread;
    m_extractionThread = nullptr;
}

VEZED_NOTIFYING_SETTER(DownloadManager, setArchive, m_archive, archiveChanged, bool)
VEZED_NOTIFYING_SETTER(DownloadManager, setLocalPath, m_localPath, localPathChanged, const QString &)
VEZED_NOTIFYING_SETTER(DownloadManager, setTmpLocalPath, m_tmpLocalPath, tmpLocalPathChanged, const QString &)
VEZED_NOTIFYING_SETTER(DownloadManager, setTmpLocalFilePath, m_tmpLocalFilePath, tmpLocalFilePathChanged,
                       const QString &)
VEZED_NOTIFYING_SETTER(DownloadManager, setTimeout, m_timeout, timeoutChanged, int)
VEZED_NOTIFYING_SETTER(DownloadManager, setPublisherKey, m_publisherKey, publisherKeyChanged, const QString &)
VEZED_NOTIFYING_SETTER(DownloadManager, setSignatureState, m_signatureState, signatureStateChanged, SignatureState)
VEZED_NOTIFYING_SETTER(DownloadManager, setSignerKeyId, m_signerKeyId, signerKeyIdChanged, const QString &)

} // namespace vezed
