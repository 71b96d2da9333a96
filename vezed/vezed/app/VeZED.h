#pragma once

#include "vezed/connection/ConnectionOperation.h"
#include "vezed/connection/MovedServerReport.h"
#include "vezed/discovery/AppManager.h"
#include "vezed/i18n/LangManager.h"
#include "vezed/profiles/ProfilesManager.h"
#include "vezed/support/ThreadHandOver.h"

#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace vezed {

class OperatorSession;

// The status object that pages read as `VeZED`: the health of the server connection, the
// operator's access rights as the server reports them, the last log line, the program
// version and the platform. It owns the managers the settings wizard works with.
class VeZED : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(vezed::VeZED)
    Q_PROPERTY(QString lastLogMsg READ getLastLogMsg NOTIFY lastLogMsgChanged)
    Q_PROPERTY(QString version READ getVersion NOTIFY versionChanged)
    Q_PROPERTY(bool fullScreenLocked READ getFullScreenLocked CONSTANT)
    Q_PROPERTY(
        uint numberOfCommunicationErrors READ getNumberOfCommunicationErrors NOTIFY numberOfCommunicationErrorsChanged)
    Q_PROPERTY(uint numberOfCommunicationSuccesses READ getNumberOfCommunicationSuccesses NOTIFY
                   numberOfCommunicationSuccessesChanged)
    Q_PROPERTY(CommunicationStatus lastCommunicationStatus READ getLastCommunicationStatus NOTIFY
                   lastCommunicationStatusChanged)
    Q_PROPERTY(
        QVariant lastCommunicationErrorDT READ getLastCommunicationErrorDT NOTIFY lastCommunicationErrorDTChanged)
    Q_PROPERTY(
        QVariant lastCommunicationSuccessDT READ getLastCommunicationSuccessDT NOTIFY lastCommunicationSuccessDTChanged)
    Q_PROPERTY(bool communicationAlarm READ getCommunicationAlarm NOTIFY communicationAlarmChanged)
    // From the first failed cycle to the next success: the values on the pages are no longer
    // current. The alarm above keeps its delay and says the failure has lasted.
    Q_PROPERTY(bool communicationLost READ getCommunicationLost NOTIFY communicationLostChanged)
    // When the failures began: a QDateTime, invalid while communication works.
    Q_PROPERTY(QVariant communicationLostSince READ getCommunicationLostSince NOTIFY communicationLostSinceChanged)
    // The project installed last did not load and the one it replaced is back; the root page
    // tells the operator until dismissed.
    Q_PROPERTY(bool projectRestored READ getProjectRestored NOTIFY projectRestoredChanged)
    // The server's uid answers from another address, which the connection goes to only once a
    // person follows it: {name, uid, configuredAddress, newAddress, time (a QDateTime)}; empty
    // while nothing waits for a decision.
    Q_PROPERTY(QVariantMap movedServer READ getMovedServer NOTIFY movedServerChanged)
    Q_PROPERTY(uint alarmDelaySec READ getAlarmDelaySec WRITE setAlarmDelaySec NOTIFY alarmDelaySecChanged)
    Q_PROPERTY(::vezed::discovery::AppManager *appManager READ getAppManager NOTIFY appMangerChanged)
    Q_PROPERTY(::vezed::i18n::LangManager *langManager READ getLangManager NOTIFY langMangerChanged)
    Q_PROPERTY(
        ::vezed::profiles::ProfilesManager *profilesManager READ getProfilesManager NOTIFY profilesManagerChanged)
    Q_PROPERTY(AuthorizationStatus authorized READ getAuthorized NOTIFY authorizedChanged)
    Q_PROPERTY(AuthorizationStatus canRead READ getCanRead NOTIFY canReadChanged)
    Q_PROPERTY(AuthorizationStatus canWrite READ getCanWrite NOTIFY canWriteChanged)
    Q_PROPERTY(OS os READ getOS CONSTANT)
    // Who is at the panel (the operators' session). Without operators nobody unlocks: the
    // role is Engineer, `locked` false and nothing is refused, as before operators existed.
    // Locked, the role is Viewer and the name empty. Pages grey what the role may not do; the
    // program refuses it whatever a page shows.
    Q_PROPERTY(bool operatorsExist READ getOperatorsExist NOTIFY operatorChanged)
    Q_PROPERTY(QStringList operatorNames READ getOperatorNames NOTIFY operatorChanged)
    // Why the operators' document cannot be used (nobody can unlock then), with its path and
    // the way out; empty when it can.
    Q_PROPERTY(QString operatorsProblem READ getOperatorsProblem NOTIFY operatorChanged)
    Q_PROPERTY(QString operatorName READ getOperatorName NOTIFY operatorChanged)
    Q_PROPERTY(Role operatorRole READ getOperatorRole NOTIFY operatorChanged)
    Q_PROPERTY(bool locked READ getLocked NOTIFY operatorChanged)
    // Seconds until an unattended panel locks, while it counts down; 0 otherwise. Any touch
    // of the window dismisses it.
    Q_PROPERTY(int lockCountdown READ getLockCountdown NOTIFY lockCountdownChanged)
    // With operators: the operator journal cannot be written, and why.
    Q_PROPERTY(bool journalFailing READ getJournalFailing NOTIFY journalChanged)
    Q_PROPERTY(QString journalProblem READ getJournalProblem NOTIFY journalChanged)

public:
    enum MessageBoxMode { MESSAGEBOXMODE_YES_NO = 0, MESSAGEBOXMODE_OK = 1 };
    Q_ENUM(MessageBoxMode)

    enum CommunicationStatus {
        COMMUNICATIONSTATUS_NOTREAD = 0,
        COMMUNICATIONSTATUS_SUCCESS = 1,
        COMMUNICATIONSTATUS_ERROR = 2
    };
    Q_ENUM(CommunicationStatus)

    enum AuthorizationStatus {
        AUTHORIZATIONSTATUS_DENIED = 0,
        AUTHORIZATIONSTATUS_GRANTED = 1,
        AUTHORIZATIONSTATUS_NOT_KNOWN = 2
    };
    Q_ENUM(AuthorizationStatus)

    // The numbers of common::LogLevel, so a page can log at any level.
    enum LogLevel {
        LOGLEVEL_TRACELO = 0,
        LOGLEVEL_TRACE = 1,
        LOGLEVEL_TRACEHI = 2,
        LOGLEVEL_DEBUGLO = 3,
        LOGLEVEL_DEBUG = 4,
        LOGLEVEL_DEBUGHI = 5,
        LOGLEVEL_INFO = 6,
        LOGLEVEL_NOTICE = 7,
        LOGLEVEL_WARNING = 8,
        LOGLEVEL_ERROR = 9,
        LOGLEVEL_CRITICAL = 10
    };
    Q_ENUM(LogLevel)

    enum View {
        VIEW_USER = 0,
        VIEW_LANGUAGE_MANAGEMENT = 1,
        VIEW_PROFILES_MANAGEMENT = 2,
        VIEW_PROJECT_UPDATE = 3,
        VIEW_APPLICATION_SETTINGS = 4,
        VIEW_AUTHORIZATION = 5
    };
    Q_ENUM(View)

    enum OS {
        OS_UNKNOWN = 0,
        OS_WINDOWS = 1,
        OS_LINUX_DESKTOP = 2,
        OS_LINUX_EMBEDDED = 3,
        OS_ANDROID = 4,
        OS_MACOS = 5,
        OS_IOS = 6
    };
    Q_ENUM(OS)

    // The operators' roles, by their numbers (Variable.writeRole counts alike).
    enum Role { ROLE_VIEWER = 0, ROLE_OPERATOR = 1, ROLE_ENGINEER = 2 };
    Q_ENUM(Role)

    enum UnlockResult {
        UNLOCKRESULT_ACCEPTED = 0,
        UNLOCKRESULT_WRONG_PIN = 1,
        // Too many wrong PINs: tries are refused for the seconds unlockFinished names.
        UNLOCKRESULT_LOCKED_OUT = 2,
        // There are no operators, or their document cannot be used.
        UNLOCKRESULT_UNAVAILABLE = 3
    };
    Q_ENUM(UnlockResult)

    explicit VeZED(QObject *parent = nullptr);
    ~VeZED() override;

    // `VeZED` in a page: the application's status object (null outside the program).
    static VeZED *qmlAttachedProperties(QObject *object);

    // Whether the platform forces the window full screen (the settings page then greys the
    // choice out and the start switches to full screen). Desktop and panel systems leave the
    // choice to the operator, and they are the only platforms this program is built for.
    static bool getFullScreenLocked() { return false; }
    static OS getOS();
    static QString getVersion();

    QString getLastLogMsg() const { return m_lastLogMsg; }
    uint getNumberOfCommunicationErrors() const { return m_numberOfCommunicationErrors; }
    uint getNumberOfCommunicationSuccesses() const { return m_numberOfCommunicationSuccesses; }
    CommunicationStatus getLastCommunicationStatus() const { return m_lastCommunicationStatus; }
    QVariant getLastCommunicationErrorDT() const { return m_lastCommunicationErrorDT; }
    QVariant getLastCommunicationSuccessDT() const { return m_lastCommunicationSuccessDT; }
    bool getCommunicationAlarm() const { return m_communicationAlarm; }
    bool getCommunicationLost() const { return m_communicationLost; }
    QVariant getCommunicationLostSince() const { return m_communicationLostSince; }
    bool getProjectRestored() const { return m_projectRestored; }
    QVariantMap getMovedServer() const;
    uint getAlarmDelaySec() const { return m_alarmDelaySec; }
    AuthorizationStatus getAuthorized() const { return m_authorized; }
    AuthorizationStatus getCanRead() const { return m_canRead; }
    AuthorizationStatus getCanWrite() const { return m_canWrite; }
    bool getOperatorsExist() const;
    QStringList getOperatorNames() const;
    QString getOperatorsProblem() const;
    QString getOperatorName() const;
    Role getOperatorRole() const;
    bool getLocked() const;
    int getLockCountdown() const;
    bool getJournalFailing() const;
    QString getJournalProblem() const;

    // The session whose operator the properties show and whose lock the invokables work; none
    // (the default) is a panel without operators. The session must outlive this object.
    void setOperatorSession(OperatorSession *session);

    // Each manager is created on first use and kept until clear(); the engine never takes
    // one over. The application manager follows the profiles manager's selection and the
    // settings from its creation on.
    discovery::AppManager *getAppManager();
    i18n::LangManager *getLangManager();
    profiles::ProfilesManager *getProfilesManager();

    void setCommunicationAlarm(bool alarm);
    void setProjectRestored(bool restored);
    void setAlarmDelaySec(uint delay);

    // Called by the log on whichever thread wrote the record; the line reaches
    // lastLogMsg later, on this object's thread. A null line is ignored.
    void setLastLogMsg(const char *line);
    // Any thread: runs `report` later on this object's thread, after every report handed over
    // before it.
    void handOver(std::function<void()> report);

    // Releases the application, profiles and language managers, in this order, announcing
    // each.
    void clear();

    Q_INVOKABLE void log(vezed::VeZED::LogLevel ll, const QString &msg);
    // Forgets the profiles, the language packs and the settings, then ends the program.
    Q_INVOKABLE void resetApplication();
    Q_INVOKABLE bool isUserProfileLoaded() const;
    Q_INVOKABLE void dismissProjectRestored() { setProjectRestored(false); }
    // The operator's answer to movedServer: follow the server to its new address, or leave
    // the connection where it is. Each is logged at Info.
    Q_INVOKABLE void followMovedServer();
    Q_INVOKABLE void dismissMovedServer();
    // The PIN is checked off this thread; unlockFinished answers. Refused tries are not
    // looked at, and no answer says more than right or wrong.
    Q_INVOKABLE void unlock(const QString &name, const QString &pin);
    Q_INVOKABLE void lock();
    // Someone is at the panel. The window's own input counts already; this is for input that
    // does not pass it.
    Q_INVOKABLE void touched();

public slots:
    // The operation is not looked at: every exchange counts alike.
    void communicationStatusChanged(vezed::ConnectionOperation::Operation op, bool success);
    void onAlarmTimer();
    void onAuthorized(bool authorized);
    void onAccessGranted(vezed::ConnectionOperation::Operation op, bool accessGranted);
    void onServerMoved(const vezed::MovedServerReport &report);
    void onMovedServerWithdrawn();

signals:
    void lastLogMsgChanged(QString logmsg);
    void versionChanged(QString version);
    void numberOfCommunicationErrorsChanged(uint numberOfCommunicationErrors);
    void numberOfCommunicationSuccessesChanged(uint numberOfCommunicationSuccesses);
    void lastCommunicationStatusChanged(vezed::VeZED::CommunicationStatus lastCommunicationStatus);
    void lastCommunicationErrorDTChanged(QVariant dt);
    void lastCommunicationSuccessDTChanged(QVariant dt);
    void communicationAlarmChanged(bool alarm);
    void communicationLostChanged(bool lost);
    void communicationLostSinceChanged(QVariant since);
    void projectRestoredChanged(bool restored);
    void movedServerChanged(QVariantMap movedServer);
    // A person chose to follow the server to host:port; the connection takes it.
    void movedServerFollowed(QString host, QString port);
    void alarmDelaySecChanged(uint delay);
    void authorizedChanged(vezed::VeZED::AuthorizationStatus authorized);
    void canReadChanged(vezed::VeZED::AuthorizationStatus canRead);
    void canWriteChanged(vezed::VeZED::AuthorizationStatus canWrite);
    // Spelled as pages already name them (docs/kept-texts.md).
    void appMangerChanged(::vezed::discovery::AppManager *appManager);
    void langMangerChanged(::vezed::i18n::LangManager *langManager);
    void profilesManagerChanged(::vezed::profiles::ProfilesManager *profilesManager);
    void operatorChanged();
    void lockCountdownChanged(int seconds);
    void journalChanged();
    // `seconds`: how long tries are refused, with UNLOCKRESULT_LOCKED_OUT.
    void unlockFinished(vezed::VeZED::UnlockResult result, int seconds);
    // The program refused an action of the operator at the panel, for `reason`.
    void operatorActionRefused(QString reason);

protected:
    void customEvent(QEvent *event) override;

    // The alarm's one-shot timer, which calls onAlarmTimer() when it runs out. Tests stand in
    // for it and fire it themselves, so the rule is checked without waiting.
    virtual void startAlarmTimer(std::chrono::milliseconds delay);
    virtual void stopAlarmTimer();

private:
    // A log line for lastLogMsg, or a connection worker's report (linkStatusToConnection) to run.
    struct HandedOver {
        QString logLine;
        std::function<void()> report;
    };
    void applyHandedOver(std::vector<HandedOver> &items);
    void setCommunicationLost(const QDateTime &since);
    // Only who may follow a moved server answers movedServer.
    bool mayFollowMovedServer() const;
    void setMovedServer(std::optional<MovedServerReport> report);
    // Journals the choice about a moved server, then runs `then`; with no operators at once.
    void journalMovedServer(const QString &kind, const MovedServerReport &report, std::function<void()> then);
    void setAuthorized(AuthorizationStatus value);
    void setCanRead(AuthorizationStatus value);
    void setCanWrite(AuthorizationStatus value);

    QString m_lastLogMsg;
    uint m_numberOfCommunicationErrors = 0;
    uint m_numberOfCommunicationSuccesses = 0;
    CommunicationStatus m_lastCommunicationStatus = COMMUNICATIONSTATUS_NOTREAD;
    QVariant m_lastCommunicationErrorDT;
    QVariant m_lastCommunicationSuccessDT;
    bool m_communicationAlarm = false;
    bool m_communicationLost = false;
    QVariant m_communicationLostSince;
    bool m_projectRestored = false;
    std::optional<MovedServerReport> m_movedServer;
    uint m_alarmDelaySec = 10;
    AuthorizationStatus m_authorized = AUTHORIZATIONSTATUS_NOT_KNOWN;
    AuthorizationStatus m_canRead = AUTHORIZATIONSTATUS_NOT_KNOWN;
    AuthorizationStatus m_canWrite = AUTHORIZATIONSTATUS_NOT_KNOWN;
    QTimer m_alarmTimer;
    QSharedPointer<discovery::AppManager> m_appManager;
    QSharedPointer<i18n::LangManager> m_langManager;
    QSharedPointer<profiles::ProfilesManager> m_profilesManager;
    OperatorSession *m_operatorSession = nullptr;

    // What other threads hand to this object's thread, in the order handed (see HandedOver).
    // One hand-over for both kinds, so a log line and a report keep their order between them.
    // Last: goes first, before the members the items change.
    ThreadHandOver<HandedOver> m_handedOver;
};

} // namespace vezed
