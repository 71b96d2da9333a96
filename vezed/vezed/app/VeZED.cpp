/*
 * Gathers the program's shared runtime state for QML: communication outcomes become counters,
 * timestamps, a lost flag and an alarm raised once errors have lasted the configured delay. It
 * also exposes the operator session's state, lets the operator follow or dismiss a moved-server
 * report through the journal, and creates the application, profiles and language managers on first
 * use. Log lines and reports from any thread go into m_handedOver and reach applyHandedOver on
 * this object's thread, by way of customEvent. Until setOperatorSession supplies a session, the
 * operator getters fall back to defaults: role Engineer, unlocked, and following a moved server
 * allowed.
 */
#include "vezed/app/VeZED.h"

#include "vezed/app/AppVersion.h"
#include "vezed/operators/OperatorSession.h"
#include "vezed/settings/Config.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/NotifyingSetter.h"
#include "vezed/support/Paths.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QQmlEngine>

#include <algorithm>
#include <limits>
#include <utility>

namespace vezed {

// The three date-times start invalid, which means no success, no error and no loss so far.
// m_handedOver gets the callback that applies each batch handed over to this thread.
VeZED::VeZED(QObject *parent)
    : QObject(parent), m_lastCommunicationErrorDT(QDateTime()), m_lastCommunicationSuccessDT(QDateTime()),
      m_communicationLostSince(QDateTime()),
      m_handedOver(this, [this](std::vector<HandedOver> &items) { applyHandedOver(items); })
{
    common::Log(common::LogLevel::Debug) << "VeZED::VeZED()";
    // Single-shot: within one error streak the alarm fires at most once, and a later success stops
    // it before it fires.
    m_alarmTimer.setSingleShot(true);
    connect(&m_alarmTimer, &QTimer::timeout, this, &VeZED::onAlarmTimer);
}

VeZED::~VeZED()
{
    m_alarmTimer.stop();
    common::Log(common::LogLevel::Debug) << "VeZED::~VeZED()";
}

// Every attached use in QML resolves to the one VeZED of the current ApplicationContext, or to
// null when there is no context.
VeZED *VeZED::qmlAttachedProperties(QObject *)
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr ? context->getVeZED() : nullptr;
}

// Android is tested before Linux because Qt defines Q_OS_LINUX on Android builds too, so the order
// decides OS_ANDROID.
VeZED::OS VeZED::getOS()
{
#if defined(Q_OS_WIN)
    return OS_WINDOWS;
#elif defined(Q_OS_ANDROID)
    return OS_ANDROID;
#elif defined(Q_OS_LINUX)
    return OS_LINUX_DESKTOP;
#elif defined(Q_OS_IOS)
    return OS_IOS;
#elif defined(Q_OS_MACOS)
    return OS_MACOS;
#else
    return OS_UNKNOWN;
#endif
}

QString VeZED::getVersion()
{
    return QString::asprintf("%d.%d.%d.%d", VEZED_VERSION_MAJOR, VEZED_VERSION_MINOR, VEZED_VERSION_PATCH,
                             VEZED_VERSION_BUILD);
}

void VeZED::setLastLogMsg(const char *line)
{
    if (line == nullptr) {
        return;
    }
    // Any thread may log. The line is handed to this object's thread and compared there, so
    // lastLogMsg has a single writer and duplicates in a row are recognised in writing order.
    // Nothing here may write a log record: it would come straight back.
    m_handedOver.add({QString::fromUtf8(line), {}});
}

void VeZED::handOver(std::function<void()> report)
{
    // An empty log line marks the item as a report, so applyHandedOver runs it in its place among
    // the log lines instead of comparing it.
    m_handedOver.add({QString(), std::move(report)});
}

void VeZED::customEvent(QEvent *event)
{
    // Events that m_handedOver does not recognise go on to QObject's handling.
    if (!m_handedOver.handle(event)) {
        QObject::customEvent(event);
    }
}

// Items are taken in the order they were added. Lines A, A, B emit lastLogMsgChanged twice,
// because the second A equals the stored message.
void VeZED::applyHandedOver(std::vector<HandedOver> &items)
{
    for (const HandedOver &item : items) {
        if (item.report) {
            item.report();
        } else if (item.logLine != m_lastLogMsg) {
            m_lastLogMsg = item.logLine;
            emit lastLogMsgChanged(m_lastLogMsg);
        }
    }
}

void VeZED::clear()
{
    // The application manager goes first: it listens to the profiles manager, and its
    // destructor gives a stopped worker a moment to end before the rest goes.
    if (m_appManager) {
        m_appManager.reset();
        // Each reset is followed by a null notification, so QML bindings drop the pointer; the
        // getter creates a new manager on its next call.
        emit appMangerChanged(nullptr);
    }
    if (m_profilesManager) {
        m_profilesManager.reset();
        emit profilesManagerChanged(nullptr);
    }
    if (m_langManager) {
        m_langManager.reset();
        emit langMangerChanged(nullptr);
    }
}

// Created on first call and then reused. Getting the profiles manager here creates it too, if it
// does not exist yet.
discovery::AppManager *VeZED::getAppManager()
{
    if (m_appManager) {
        return m_appManager.data();
    }
    m_appManager = QSharedPointer<discovery::AppManager>::create();
    discovery::AppManager *manager = m_appManager.data();
    // CppOwnership keeps the QML engine's garbage collector from deleting an object the shared
    // pointer owns.
    QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);

    profiles::ProfilesManager *profilesManager = getProfilesManager();
    connect(profilesManager, &profiles::ProfilesManager::selectedProfileChanged, manager,
            &discovery::AppManager::profileConfigChanged);
    // The connections only carry later changes, so the current profile and settings are passed in
    // once by hand.
    manager->profileConfigChanged(profilesManager->getSelectedProfile().data());

    if (ApplicationContext *context = ApplicationContext::current()) {
        if (Config *config = context->getConfig().data()) {
            connect(config, &Config::configChanged, manager, &discovery::AppManager::configChanged);
            manager->configChanged(config);
        }
    }
    emit appMangerChanged(manager);
    return manager;
}

// Created once; langMangerChanged is emitted only at creation, later calls just return the
// pointer.
i18n::LangManager *VeZED::getLangManager()
{
    if (!m_langManager) {
        m_langManager = QSharedPointer<i18n::LangManager>::create();
        QQmlEngine::setObjectOwnership(m_langManager.data(), QQmlEngine::CppOwnership);
        emit langMangerChanged(m_langManager.data());
    }
    return m_langManager.data();
}

profiles::ProfilesManager *VeZED::getProfilesManager()
{
    if (!m_profilesManager) {
        m_profilesManager = QSharedPointer<profiles::ProfilesManager>::create();
        QQmlEngine::setObjectOwnership(m_profilesManager.data(), QQmlEngine::CppOwnership);
        emit profilesManagerChanged(m_profilesManager.data());
    }
    return m_profilesManager.data();
}

void VeZED::log(LogLevel ll, const QString &msg)
{
    // The "(QML) " prefix tells records written from QML apart from the C++ ones in the same log.
    common::Log(static_cast<common::LogLevel>(ll)) << "(QML) " << msg.toUtf8().constData();
}

// The managers go before their directories are deleted. The settings are only reset in memory, and
// then the event loop is asked to end with 0.
void VeZED::resetApplication()
{
    clear();
    QDir(getProfilesDirectoryPath()).removeRecursively();
    QDir(getLangDirectoryPath()).removeRecursively();
    // The defaults are not written: the next start reads the settings file as it was, unless
    // a page saves them before the program ends.
    if (ApplicationContext *context = ApplicationContext::current()) {
        if (Config *config = context->getConfig().data()) {
            config->reset();
        }
    }
    QCoreApplication::exit(0);
}

// A project counts as loaded exactly while the context holds a current profile config.
bool VeZED::isUserProfileLoaded() const
{
    ApplicationContext *context = ApplicationContext::current();
    return context != nullptr && !context->getCurrentProfileConfig().isNull();
}

void VeZED::communicationStatusChanged(ConnectionOperation::Operation, bool success)
{
    // A success always updates the counter and time and ends a loss; only a change of status goes
    // further.
    if (success) {
        ++m_numberOfCommunicationSuccesses;
        m_lastCommunicationSuccessDT = QDateTime::currentDateTime();
        emit lastCommunicationSuccessDTChanged(m_lastCommunicationSuccessDT);
        emit numberOfCommunicationSuccessesChanged(m_numberOfCommunicationSuccesses);
        setCommunicationLost(QDateTime());
        if (m_lastCommunicationStatus == COMMUNICATIONSTATUS_SUCCESS) {
            return;
        }
        // Coming out of an error streak, the pending alarm is stopped and a raised alarm is
        // cleared; coming from the unknown status there is nothing to stop.
        if (m_lastCommunicationStatus == COMMUNICATIONSTATUS_ERROR) {
            stopAlarmTimer();
            setCommunicationAlarm(false);
        }
        m_lastCommunicationStatus = COMMUNICATIONSTATUS_SUCCESS;
        emit lastCommunicationStatusChanged(m_lastCommunicationStatus);
        return;
    }

    ++m_numberOfCommunicationErrors;
    m_lastCommunicationErrorDT = QDateTime::currentDateTime();
    emit lastCommunicationErrorDTChanged(m_lastCommunicationErrorDT);
    emit numberOfCommunicationErrorsChanged(m_numberOfCommunicationErrors);
    // Only the first error of a loss sets the start time, so communicationLostSince keeps the time
    // of the first failure while errors continue.
    if (!m_communicationLost) {
        setCommunicationLost(m_lastCommunicationErrorDT.toDateTime());
    }
    // Only the first failure of a streak starts the timer, so the alarm measures how long the
    // errors have lasted rather than how long since the latest one.
    if (m_lastCommunicationStatus == COMMUNICATIONSTATUS_ERROR) {
        return;
    }
    // The delay is given in seconds and converted to milliseconds: 30 becomes 30000 ms.
    startAlarmTimer(std::chrono::seconds(m_alarmDelaySec));
    // What the server granted before the failure may no longer hold; pages are told even
    // when the value was unknown already.
    m_authorized = AUTHORIZATIONSTATUS_NOT_KNOWN;
    m_canRead = AUTHORIZATIONSTATUS_NOT_KNOWN;
    m_canWrite = AUTHORIZATIONSTATUS_NOT_KNOWN;
    emit authorizedChanged(m_authorized);
    emit canReadChanged(m_canRead);
    emit canWriteChanged(m_canWrite);
    m_lastCommunicationStatus = COMMUNICATIONSTATUS_ERROR;
    emit lastCommunicationStatusChanged(m_lastCommunicationStatus);
}

// An invalid time means not lost. Calls that do not change the state return early, so the start
// time is only written on a change.
void VeZED::setCommunicationLost(const QDateTime &since)
{
    const bool lost = since.isValid();
    if (lost == m_communicationLost) {
        return;
    }
    // The time first: a page that reacts to the state reads when it began.
    m_communicationLostSince = since;
    emit communicationLostSinceChanged(m_communicationLostSince);
    m_communicationLost = lost;
    emit communicationLostChanged(m_communicationLost);
}

void VeZED::startAlarmTimer(std::chrono::milliseconds delay)
{
    // A delay beyond what a timer can hold (about 24 days) waits as long as it can.
    const auto longest = std::chrono::milliseconds(std::numeric_limits<int>::max());
    // int max is 2147483647 ms, about 24.8 days; a delay of 30 days (2592000000 ms) is cut to
    // that.
    m_alarmTimer.start(std::min(delay, longest));
}

void VeZED::stopAlarmTimer()
{
    m_alarmTimer.stop();
}

// Reached only when no success stopped the timer during the whole delay.
void VeZED::onAlarmTimer()
{
    setCommunicationAlarm(true);
}

void VeZED::onAuthorized(bool authorized)
{
    setAuthorized(authorized ? AUTHORIZATIONSTATUS_GRANTED : AUTHORIZATIONSTATUS_DENIED);
}

void VeZED::onAccessGranted(ConnectionOperation::Operation op, bool accessGranted)
{
    const AuthorizationStatus status = accessGranted ? AUTHORIZATIONSTATUS_GRANTED : AUTHORIZATIONSTATUS_DENIED;
    // Describing and getting both count as reading; operations other than DESC, GET and SET leave
    // the rights unchanged.
    switch (op) {
    case ConnectionOperation::OPERATION_DESC:
    case ConnectionOperation::OPERATION_GET:
        setCanRead(status);
        break;
    case ConnectionOperation::OPERATION_SET:
        setCanWrite(status);
        break;
    default:
        break;
    }
}

QVariantMap VeZED::getMovedServer() const
{
    // QML sees an empty map when there is no report, and otherwise the keys below; "time" comes
    // from foundAtMs.
    if (!m_movedServer) {
        return {};
    }
    return {{"name", m_movedServer->name},
            {"uid", m_movedServer->uid},
            {"configuredAddress", m_movedServer->configuredAddress()},
            {"newAddress", m_movedServer->foundAddress()},
            {"time", QDateTime::fromMSecsSinceEpoch(m_movedServer->foundAtMs)}};
}

void VeZED::onServerMoved(const MovedServerReport &report)
{
    setMovedServer(report);
}

void VeZED::onMovedServerWithdrawn()
{
    setMovedServer(std::nullopt);
}

void VeZED::followMovedServer()
{
    // Without permission, or without a report, nothing changes and the report stays shown.
    if (!m_movedServer || !mayFollowMovedServer()) {
        return;
    }
    // A copy is needed because setMovedServer below clears m_movedServer, which the journal call
    // and the deferred emit still use.
    const MovedServerReport report = *m_movedServer;
    common::Log(common::LogLevel::Info) << "the operator chose to follow the server " << report.name.toStdString()
                                        << " (" << report.uid.toStdString() << ") from "
                                        << report.configuredAddress().toStdString() << " to "
                                        << report.foundAddress().toStdString();
    setMovedServer(std::nullopt);
    // The connection moves once the record of who moved it is kept.
    const QPointer<VeZED> self(this);
    // The callback may run after this object is gone; the QPointer turns that into a no-op.
    journalMovedServer(QStringLiteral("moved-server-followed"), report, [self, report] {
        if (self) {
            emit self->movedServerFollowed(report.foundHost, report.foundPort);
        }
    });
}

// Without an operator session nothing is journaled and the follow-up runs at once; with one, the
// session decides when it runs.
void VeZED::journalMovedServer(const QString &kind, const MovedServerReport &report, std::function<void()> then)
{
    const QList<QPair<QString, QString>> fields{{QStringLiteral("uid"), report.uid},
                                                {QStringLiteral("from"), report.configuredAddress()},
                                                {QStringLiteral("to"), report.foundAddress()}};
    if (m_operatorSession != nullptr) {
        m_operatorSession->journalAction(kind, fields, std::move(then));
    } else if (then) {
        then();
    }
}

void VeZED::dismissMovedServer()
{
    if (!m_movedServer) {
        return;
    }
    common::Log(common::LogLevel::Info) << "the operator chose not to follow the server "
                                        << m_movedServer->name.toStdString() << " (" << m_movedServer->uid.toStdString()
                                        << ") to " << m_movedServer->foundAddress().toStdString() << "; it stays at "
                                        << m_movedServer->configuredAddress().toStdString();
    // The report goes in by reference, so it is cleared only after the journal call has used it.
    journalMovedServer(QStringLiteral("moved-server-dismissed"), *m_movedServer, {});
    setMovedServer(std::nullopt);
}

bool VeZED::mayFollowMovedServer() const
{
    // Allowed when there is no session, or when the session's refusal text for this action is
    // empty.
    return m_operatorSession == nullptr || m_operatorSession->refusal(OperatorAction::FollowMovedServer).isEmpty();
}

void VeZED::setOperatorSession(OperatorSession *session)
{
    // Signals of the previous session to this object are cut, so its changes no longer reach QML.
    if (m_operatorSession != nullptr) {
        disconnect(m_operatorSession, nullptr, this, nullptr);
    }
    m_operatorSession = session;
    if (session != nullptr) {
        connect(session, &OperatorSession::changed, this, &VeZED::operatorChanged);
        connect(session, &OperatorSession::lockCountdownChanged, this, &VeZED::lockCountdownChanged);
        connect(&session->journal(), &OperatorJournal::failingChanged, this, &VeZED::journalChanged);
        connect(&session->journal(), &OperatorJournal::problemChanged, this, &VeZED::journalChanged);
        connect(session, &OperatorSession::refused, this, &VeZED::operatorActionRefused);
        connect(
            session, &OperatorSession::unlockFinished, this, [this](OperatorSession::UnlockResult result, int seconds) {
                // The QML enum must keep the session's numeric values for the direct cast below to
                // be correct.
                static_assert(static_cast<int>(OperatorSession::UnlockResult::Accepted) == UNLOCKRESULT_ACCEPTED &&
                              static_cast<int>(OperatorSession::UnlockResult::WrongPin) == UNLOCKRESULT_WRONG_PIN &&
                              static_cast<int>(OperatorSession::UnlockResult::LockedOut) == UNLOCKRESULT_LOCKED_OUT &&
                              static_cast<int>(OperatorSession::UnlockResult::Unavailable) == UNLOCKRESULT_UNAVAILABLE);
                emit unlockFinished(static_cast<UnlockResult>(result), seconds);
            });
    }
    // Emitted even when the session is set to null, so QML rereads the fallback values.
    emit operatorChanged();
    emit lockCountdownChanged(getLockCountdown());
    emit journalChanged();
}

bool VeZED::getOperatorsExist() const
{
    return m_operatorSession != nullptr && m_operatorSession->operatorsExist();
}

QStringList VeZED::getOperatorNames() const
{
    return m_operatorSession != nullptr ? m_operatorSession->operatorNames() : QStringList();
}

QString VeZED::getOperatorsProblem() const
{
    return m_operatorSession != nullptr ? m_operatorSession->problem() : QString();
}

QString VeZED::getOperatorName() const
{
    return m_operatorSession != nullptr ? m_operatorSession->operatorName() : QString();
}

VeZED::Role VeZED::getOperatorRole() const
{
    static_assert(static_cast<int>(OperatorRole::Viewer) == ROLE_VIEWER &&
                  static_cast<int>(OperatorRole::Operator) == ROLE_OPERATOR &&
                  static_cast<int>(OperatorRole::Engineer) == ROLE_ENGINEER);
    // Without a session every action counts as allowed, which matches the highest role.
    return m_operatorSession != nullptr ? static_cast<Role>(m_operatorSession->role()) : ROLE_ENGINEER;
}

bool VeZED::getLocked() const
{
    return m_operatorSession != nullptr && m_operatorSession->locked();
}

int VeZED::getLockCountdown() const
{
    return m_operatorSession != nullptr ? m_operatorSession->lockCountdown() : 0;
}

bool VeZED::getJournalFailing() const
{
    // A journal problem counts as failing only while operators are configured.
    return m_operatorSession != nullptr && m_operatorSession->operatorsExist() &&
           m_operatorSession->journal().failing();
}

QString VeZED::getJournalProblem() const
{
    return m_operatorSession != nullptr ? m_operatorSession->journal().problem() : QString();
}

void VeZED::unlock(const QString &name, const QString &pin)
{
    if (m_operatorSession != nullptr) {
        m_operatorSession->unlock(name, pin);
    } else {
        // Without a session the page still gets an answer: Unavailable, with 0 seconds.
        emit unlockFinished(UNLOCKRESULT_UNAVAILABLE, 0);
    }
}

void VeZED::lock()
{
    if (m_operatorSession != nullptr) {
        m_operatorSession->lock();
    }
}

void VeZED::touched()
{
    if (m_operatorSession != nullptr) {
        m_operatorSession->touched();
    }
}

void VeZED::setMovedServer(std::optional<MovedServerReport> report)
{
    // Clearing when nothing is set emits nothing; a new report always emits, even one equal to the
    // current one.
    if (!report && !m_movedServer) {
        return;
    }
    m_movedServer = std::move(report);
    emit movedServerChanged(getMovedServer());
}

VEZED_NOTIFYING_SETTER(VeZED, setCommunicationAlarm, m_communicationAlarm, communicationAlarmChanged, bool)
VEZED_NOTIFYING_SETTER(VeZED, setProjectRestored, m_projectRestored, projectRestoredChanged, bool)
VEZED_NOTIFYING_SETTER(VeZED, setAlarmDelaySec, m_alarmDelaySec, alarmDelaySecChanged, uint)
VEZED_NOTIFYING_SETTER(VeZED, setAuthorized, m_authorized, authorizedChanged, AuthorizationStatus)
VEZED_NOTIFYING_SETTER(VeZED, setCanRead, m_canRead, canReadChanged, AuthorizationStatus)
VEZED_NOTIFYING_SETTER(VeZED, setCanWrite, m_canWrite, canWriteChanged, AuthorizationStatus)

} // namespace vezed
