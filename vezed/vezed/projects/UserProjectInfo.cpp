/*
 * Holds one published project record and, when asked, polls its descriptor file for a newer
 * version of the same project name. runVersionChecker builds a fresh DownloadManager for each run
 * and arms a single-shot timer. Each timeout starts a fetch, each finished fetch re-arms the
 * timer, and each descriptor received is searched for the newest entry with this record's name.
 * That entry's version goes into theNewestVersion. stopVersionChecker runs at the start of every
 * run and in the destructor; it stops the timer and drops the manager, so at most one poller
 * exists per record.
 */
#include "vezed/projects/UserProjectInfo.h"

#include "vezed/download/DownloadManager.h"
#include "vezed/projects/NewestProject.h"
#include "vezed/support/ApplicationThread.h"
#include "vezed/support/NotifyingSetter.h"

#include "common/Log.h"

#include <utility>

namespace vezed {

UserProjectInfo::UserProjectInfo(QObject *parent) : QObject(parent)
{
    setUpTimer();
}

// The newest known version starts as this record's own, copied from m_version after it was moved
// in; that works because m_version is declared before m_theNewestVersion, and members initialise
// in declaration order.
UserProjectInfo::UserProjectInfo(QString name, QString url, QString version, QString author, QString creationDT,
                                 QString descFileUrl, QString comment, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_url(std::move(url)), m_version(std::move(version)),
      m_theNewestVersion(m_version), m_author(std::move(author)), m_creationDT(std::move(creationDT)),
      m_descFileUrl(std::move(descFileUrl)), m_comment(std::move(comment))
{
    setUpTimer();
}

UserProjectInfo::~UserProjectInfo()
{
    stopVersionChecker();
}

void UserProjectInfo::setUpTimer()
{
    // Single-shot, so the next fetch is scheduled only when allFinished restarts the timer, and
    // timer-driven fetches never overlap.
    m_versionCheckTimer.setSingleShot(true);
    connect(&m_versionCheckTimer, &QTimer::timeout, this, &UserProjectInfo::onVersionCheckTimeout);
    // Only a parentless record that is off the application thread is moved; a record with a parent
    // stays with it.
    moveToApplicationThread(this);
}

void UserProjectInfo::runVersionChecker(const std::string &language, const QString &publisherKey)
{
    // Calling again replaces the previous manager and its connections instead of adding a second
    // poller.
    stopVersionChecker();
    // Deleted through deleteLater, so dropping the last reference from inside one of the manager's
    // own signals does not destroy it while it is still emitting.
    m_versionCheckDownloader = QSharedPointer<DownloadManager>(new DownloadManager(), &QObject::deleteLater);
    m_versionCheckDownloader->setUrl(m_descFileUrl);
    // A newer version announced by a descriptor the publisher did not sign would be an
    // attacker's word.
    m_versionCheckDownloader->setPublisherKey(publisherKey);
    m_versionCheckDownloader->setArchive(false);
    m_versionCheckDownloader->setTimeout(VERSION_CHECK_TIMEOUT_S);
    // The language is captured by value, because the caller's string may be gone by the time the
    // descriptor arrives.
    connect(m_versionCheckDownloader.data(), &DownloadManager::allDataReceived, this,
            [this, language](const QByteArray &data) { onDescriptorReceived(data, language); });
    connect(m_versionCheckDownloader.data(), &DownloadManager::allFinished, this,
            [this]() { m_versionCheckTimer.start(VERSION_CHECK_INTERVAL_MS); });
    // The first fetch waits a full interval (60000 ms) instead of running at once.
    m_versionCheckTimer.start(VERSION_CHECK_INTERVAL_MS);
}

void UserProjectInfo::stopVersionChecker()
{
    m_versionCheckTimer.stop();
    if (m_versionCheckDownloader.isNull()) {
        return;
    }
    // Cut the manager off first: aborting a running fetch reports back synchronously, and
    // nothing of that may restart the timer or touch a record that is going away.
    m_versionCheckDownloader->disconnect(this);
    m_versionCheckDownloader->cancel();
    m_versionCheckDownloader.reset();
}

void UserProjectInfo::onVersionCheckTimeout()
{
    m_versionCheckTimer.stop();
    if (!m_versionCheckDownloader.isNull()) {
        m_versionCheckDownloader->download();
    }
}

void UserProjectInfo::onDescriptorReceived(const QByteArray &data, const std::string &language)
{
    // A null result leaves theNewestVersion as it was, for example when the descriptor has no
    // entry named like this record.
    const auto newest = selectTheNewestProject(language, data, m_descFileUrl.toStdString(), m_name);
    if (!newest.isNull()) {
        setTheNewestVersion(newest->getVersion());
    }
}

VEZED_NOTIFYING_SETTER(UserProjectInfo, setTheNewestVersion, m_theNewestVersion, theNewestVersionChanged,
                       const QString &)

} // namespace vezed
