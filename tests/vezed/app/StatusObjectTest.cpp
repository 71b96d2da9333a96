// The status object: connection counters and alarm, access rights, the last log line (also
// when many threads log at once), its face in QML and the application reset. Runs inside a
// real application object, started in a temporary working directory.
#include "vezed/app/VeZED.h"

#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfilesManager.h"
#include "vezed/settings/Config.h"
#include "vezed/settings/SettingsNavigator.h"

#include "common/Log.h"

#include "WorkingDirectory.h"

#include "StatusWithManualAlarmTimer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using vezed::ConnectionOperation;
using vezed::VeZED;
using vezedtest::StatusWithManualAlarmTimer;

namespace {

// The operation reported with each simulated exchange; the tests here vary only success and
// failure, never the operation.
constexpr auto OP_GET = ConnectionOperation::OPERATION_GET;

// Names of the status object's notify signals in the order they are emitted.
class SignalRecorder {
public:
    // Connects one lambda per notify signal; because each appends its name when the signal fires,
    // the list holds the exact emission order, e.g. "successDT", "successes", "status" for a first
    // success.
    explicit SignalRecorder(VeZED &status)
    {
        record(status, &VeZED::lastCommunicationSuccessDTChanged, "successDT");
        record(status, &VeZED::numberOfCommunicationSuccessesChanged, "successes");
        record(status, &VeZED::lastCommunicationErrorDTChanged, "errorDT");
        record(status, &VeZED::numberOfCommunicationErrorsChanged, "errors");
        record(status, &VeZED::authorizedChanged, "authorized");
        record(status, &VeZED::canReadChanged, "canRead");
        record(status, &VeZED::canWriteChanged, "canWrite");
        record(status, &VeZED::communicationAlarmChanged, "alarm");
        record(status, &VeZED::lastCommunicationStatusChanged, "status");
    }

    // Hands back the names recorded so far and leaves the list empty, so a test can drop the
    // signals of its setup steps and look only at those of the last step.
    QStringList take() { return std::exchange(m_names, {}); }

private:
    // A template so one helper accepts signals with different argument lists; the lambda takes no
    // arguments and ignores whatever the signal carries.
    template <typename Signal>
    void record(VeZED &status, Signal signal, const char *name)
    {
        // With m_context as the receiver, every lambda is disconnected when the recorder is
        // destroyed, so a status object outliving it never calls into a dead recorder. The names
        // are string literals, so the captured pointer stays valid.
        QObject::connect(&status, signal, &m_context, [this, name] { m_names.append(QString::fromLatin1(name)); });
    }

    // Exists only as the context of the connections above, tying their lifetime to the recorder.
    QObject m_context;
    QStringList m_names;
};

// Replays a script of exchanges: 'S' reports a successful GET, any other character a failed one.
// "SSF" gives two successes, then one failure; an empty script emits nothing.
void applySteps(VeZED &status, const QString &steps)
{
    for (const QChar step : steps) {
        status.communicationStatusChanged(OP_GET, step == QLatin1Char('S'));
    }
}

// Relies on main having built the vezed::System as the application object before any test runs;
// the tests using it share the application's status object and settings.
vezed::System &theSystem()
{
    return *qobject_cast<vezed::System *>(QCoreApplication::instance());
}

// Returns the file decoded as UTF-8, or a null string when it cannot be opened, so a comparison
// with a saved copy fails instead of stopping the test.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

// QTest runs the slots in declaration order. Tests that build a local VeZED start from the initial
// state; those reaching the status object through theSystem() share it, and the settings, with
// every test before them.
class StatusObjectTest : public QObject {
    Q_OBJECT

private slots:
    void startsUnknownAndUnread()
    {
        VeZED status;
        QCOMPARE(status.getVersion(), QString("5.1.2.1533"));
        QCOMPARE(status.getOS(), VeZED::OS_LINUX_DESKTOP);
        QCOMPARE(status.getFullScreenLocked(), false);
        // Not-read differs from both success and error, so a page can tell that no exchange has
        // happened yet.
        QCOMPARE(status.getLastCommunicationStatus(), VeZED::COMMUNICATIONSTATUS_NOTREAD);
        QCOMPARE(status.getAuthorized(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        QCOMPARE(status.getCanRead(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        QCOMPARE(status.getCanWrite(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        // The default delay of 10 s is what successBeforeTheDelayStopsTheTimer sees as its first
        // 10000 ms start.
        QCOMPARE(status.getAlarmDelaySec(), 10u);
        QCOMPARE(status.getCommunicationAlarm(), false);
        // Pages read the time stamps as date-times, invalid until the first exchange.
        for (const QVariant &stamp : {status.getLastCommunicationErrorDT(), status.getLastCommunicationSuccessDT()}) {
            // The getters return a QVariant holding a QDateTime, not a null QVariant, so bindings
            // always get a date-time.
            QCOMPARE(stamp.typeId(), QMetaType::QDateTime);
            QVERIFY(!stamp.toDateTime().isValid());
        }
    }

    void exchangesUpdateCountersAndStatus_data()
    {
        // Each row is a script for applySteps; only the signals of its last step are compared.
        QTest::addColumn<QString>("steps"); // S: success, F: failure
        QTest::addColumn<uint>("successes");
        QTest::addColumn<uint>("errors");
        QTest::addColumn<VeZED::CommunicationStatus>("finalStatus");
        QTest::addColumn<QStringList>("lastStepSignals");

        // What a step that changes the status to success emits: time stamp, counter, then the
        // status.
        const QStringList toSuccess{"successDT", "successes", "status"};
        // A failure that begins a streak also announces all three access rights, reset to unknown,
        // before the status.
        const QStringList toError{"errorDT", "errors", "authorized", "canRead", "canWrite", "status"};
        QTest::newRow("first success") << "S" << 1u << 0u << VeZED::COMMUNICATIONSTATUS_SUCCESS << toSuccess;
        // The status is already success, so the second one only stamps and counts.
        QTest::newRow("second success only counts")
            << "SS" << 2u << 0u << VeZED::COMMUNICATIONSTATUS_SUCCESS << QStringList{"successDT", "successes"};
        QTest::newRow("first failure") << "F" << 0u << 1u << VeZED::COMMUNICATIONSTATUS_ERROR << toError;
        QTest::newRow("failure after success") << "SSF" << 2u << 1u << VeZED::COMMUNICATIONSTATUS_ERROR << toError;
        // Only the first failure of a streak changes the status and the rights; the fifth only
        // stamps and counts.
        QTest::newRow("five failures only count after the first")
            << "FFFFF" << 0u << 5u << VeZED::COMMUNICATIONSTATUS_ERROR << QStringList{"errorDT", "errors"};
        // After two failures the success switches the status back, so it emits the full success
        // list.
        QTest::newRow("success ends an error streak")
            << "FFS" << 1u << 2u << VeZED::COMMUNICATIONSTATUS_SUCCESS << toSuccess;
        // The success ends the streak, so the next failure starts a new one and again resets the
        // rights.
        QTest::newRow("new streak after recovery") << "FSF" << 1u << 2u << VeZED::COMMUNICATIONSTATUS_ERROR << toError;
    }

    void exchangesUpdateCountersAndStatus()
    {
        QFETCH(QString, steps);
        QFETCH(uint, successes);
        QFETCH(uint, errors);
        QFETCH(VeZED::CommunicationStatus, finalStatus);
        QFETCH(QStringList, lastStepSignals);

        VeZED status;
        SignalRecorder recorder(status);
        // before and after bracket the last step, so its time stamp must fall between them.
        const QDateTime before = QDateTime::currentDateTime();
        // Applies all but the last step and discards their signals; for "SSF" that is "SS", then
        // "F" is recorded alone.
        applySteps(status, steps.chopped(1));
        recorder.take();
        applySteps(status, steps.right(1));
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(recorder.take(), lastStepSignals);
        QCOMPARE(status.getNumberOfCommunicationSuccesses(), successes);
        QCOMPARE(status.getNumberOfCommunicationErrors(), errors);
        QCOMPARE(status.getLastCommunicationStatus(), finalStatus);
        // The last step's stamp is the success or the error time, depending on its letter.
        const QVariant stamp =
            steps.endsWith('S') ? status.getLastCommunicationSuccessDT() : status.getLastCommunicationErrorDT();
        QVERIFY(stamp.toDateTime() >= before && stamp.toDateTime() <= after);
        // The alarm delay is 10 s and no event loop runs here, so no row may raise the alarm.
        QCOMPARE(status.getCommunicationAlarm(), false);
    }

    void firstFailureForgetsTheAccessRights()
    {
        VeZED status;
        // Grants authorization and read access, then succeeds once, so the rights are known before
        // the streak begins.
        status.onAuthorized(true);
        status.onAccessGranted(ConnectionOperation::OPERATION_GET, true);
        status.communicationStatusChanged(OP_GET, true);
        // Spies are created after the setup so they count only the failures' announcements.
        QSignalSpy authorized(&status, &VeZED::authorizedChanged);
        QSignalSpy canRead(&status, &VeZED::canReadChanged);
        QSignalSpy canWrite(&status, &VeZED::canWriteChanged);

        status.communicationStatusChanged(OP_GET, false);
        // The second failure of the same streak must not announce the rights again.
        status.communicationStatusChanged(OP_GET, false);

        QCOMPARE(status.getAuthorized(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        QCOMPARE(status.getCanRead(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        // canWrite was unknown already and is announced all the same, once per streak.
        for (QSignalSpy *spy : {&authorized, &canRead, &canWrite}) {
            QCOMPARE(spy->count(), 1);
            // The announcement carries the new value, unknown, as the signal's argument.
            QCOMPARE(spy->at(0).at(0).value<VeZED::AuthorizationStatus>(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        }
    }

    void alarmRisesOnlyWhenTheFirstFailuresTimerRunsOut()
    {
        // startsMs logs the interval of each timer start, stops and running its state, and
        // runOut() plays the timer's expiry.
        StatusWithManualAlarmTimer status;
        status.setAlarmDelaySec(7);
        QSignalSpy alarm(&status, &VeZED::communicationAlarmChanged);

        applySteps(status, "SF");
        // One start at the first failure after the success: 7 s becomes 7000 ms.
        QCOMPARE(status.startsMs, QList<qint64>{7000});
        QVERIFY(status.running);
        QCOMPARE(status.getCommunicationAlarm(), false);
        // Later failures of the streak leave the timer alone: the alarm measures the streak
        // from its first failure.
        applySteps(status, "FFFF");
        QCOMPARE(status.startsMs.size(), 1);
        QCOMPARE(status.stops, 0);
        QCOMPARE(status.getNumberOfCommunicationErrors(), 5u);
        QCOMPARE(alarm.count(), 0);

        // The alarm rises only now, when the timer of the streak's first failure expires.
        status.runOut();
        QCOMPARE(alarm.count(), 1);
        QCOMPARE(alarm.at(0).at(0).toBool(), true);
        QCOMPARE(status.getCommunicationAlarm(), true);
        // With the alarm up, a further failure neither restarts the timer nor announces the alarm
        // again.
        applySteps(status, "F");
        QCOMPARE(alarm.count(), 1);
        QCOMPARE(status.startsMs.size(), 1);

        QSignalSpy statusChanges(&status, &VeZED::lastCommunicationStatusChanged);
        // The first success lowers the alarm and switches the status; the second changes neither,
        // hence two alarm signals in all and one status change.
        applySteps(status, "SS");
        QCOMPARE(alarm.count(), 2);
        QCOMPARE(alarm.at(1).at(0).toBool(), false);
        QCOMPARE(status.getLastCommunicationStatus(), VeZED::COMMUNICATIONSTATUS_SUCCESS);
        QCOMPARE(statusChanges.count(), 1);
    }

    void successBeforeTheDelayStopsTheTimer()
    {
        StatusWithManualAlarmTimer status;
        QSignalSpy alarm(&status, &VeZED::communicationAlarmChanged);
        // Two failures start the timer once; the success stops it before the default delay runs
        // out.
        applySteps(status, "FFS");
        QCOMPARE(status.startsMs.size(), 1);
        QCOMPARE(status.stops, 1);
        QVERIFY(!status.running);
        QCOMPARE(alarm.count(), 0);
        QCOMPARE(status.getCommunicationAlarm(), false);

        // The next streak times itself afresh, with the delay set by then.
        status.setAlarmDelaySec(3);
        applySteps(status, "F");
        // The first streak used the default 10000 ms, the second the 3000 ms set in between.
        QCOMPARE(status.startsMs, (QList<qint64>{10000, 3000}));
        QVERIFY(status.running);
    }

    void theApplicationsTimerRaisesTheAlarm()
    {
        // No delay: the real timer runs out as soon as the event loop turns.
        VeZED status;
        // A delay of zero makes the timer due at the next turn of the event loop.
        status.setAlarmDelaySec(0);
        QSignalSpy alarm(&status, &VeZED::communicationAlarmChanged);
        status.communicationStatusChanged(OP_GET, false);
        // The failure only starts the timer; the alarm is never raised synchronously.
        QCOMPARE(alarm.count(), 0);
        // wait() spins the event loop, letting the real timer fire, for at most 30 s.
        QVERIFY(alarm.wait(30000));
        QCOMPARE(status.getCommunicationAlarm(), true);
    }

    void authorizationNotifiesOnlyOnChange_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<VeZED::AuthorizationStatus>("expected");
        QTest::addColumn<int>("notifications");

        QTest::newRow("granted") << QList<bool>{true} << VeZED::AUTHORIZATIONSTATUS_GRANTED << 1;
        QTest::newRow("denied") << QList<bool>{false} << VeZED::AUTHORIZATIONSTATUS_DENIED << 1;
        // A repeated answer changes nothing, so only the first notifies.
        QTest::newRow("granted twice") << QList<bool>{true, true} << VeZED::AUTHORIZATIONSTATUS_GRANTED << 1;
        // Each change notifies: granted, then denied, two signals.
        QTest::newRow("granted then denied") << QList<bool>{true, false} << VeZED::AUTHORIZATIONSTATUS_DENIED << 2;
    }

    void authorizationNotifiesOnlyOnChange()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(VeZED::AuthorizationStatus, expected);
        QFETCH(int, notifications);

        VeZED status;
        QSignalSpy spy(&status, &VeZED::authorizedChanged);
        for (const bool answer : answers) {
            status.onAuthorized(answer);
        }
        QCOMPARE(status.getAuthorized(), expected);
        QCOMPARE(spy.count(), notifications);
        // Authorization answers leave the read right untouched.
        QCOMPARE(status.getCanRead(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
    }

    void accessIsRoutedByOperation_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<VeZED::AuthorizationStatus>("canRead");
        QTest::addColumn<VeZED::AuthorizationStatus>("canWrite");

        const auto unknown = VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN;
        // Describe and get both route to canRead; set routes to canWrite.
        QTest::newRow("describe granted")
            << int(ConnectionOperation::OPERATION_DESC) << true << VeZED::AUTHORIZATIONSTATUS_GRANTED << unknown;
        QTest::newRow("get denied") << int(ConnectionOperation::OPERATION_GET) << false
                                    << VeZED::AUTHORIZATIONSTATUS_DENIED << unknown;
        QTest::newRow("set granted") << int(ConnectionOperation::OPERATION_SET) << true << unknown
                                     << VeZED::AUTHORIZATIONSTATUS_GRANTED;
        QTest::newRow("set denied") << int(ConnectionOperation::OPERATION_SET) << false << unknown
                                    << VeZED::AUTHORIZATIONSTATUS_DENIED;
        // The operation count and a value outside the enum, carried in by the cast below, change
        // neither right.
        QTest::newRow("count is no operation") << int(ConnectionOperation::OPERATION_NUM) << true << unknown << unknown;
        QTest::newRow("out of range") << 17 << true << unknown << unknown;
    }

    void accessIsRoutedByOperation()
    {
        QFETCH(int, operation);
        QFETCH(bool, granted);
        QFETCH(VeZED::AuthorizationStatus, canRead);
        QFETCH(VeZED::AuthorizationStatus, canWrite);

        VeZED status;
        QSignalSpy readSpy(&status, &VeZED::canReadChanged);
        QSignalSpy writeSpy(&status, &VeZED::canWriteChanged);
        const auto op = static_cast<ConnectionOperation::Operation>(operation);
        // Called twice with the same answer: a spy count of one shows the repeat is not announced.
        status.onAccessGranted(op, granted);
        status.onAccessGranted(op, granted);

        QCOMPARE(status.getCanRead(), canRead);
        QCOMPARE(status.getCanWrite(), canWrite);
        // Access answers never touch the authorization status.
        QCOMPARE(status.getAuthorized(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
        QCOMPARE(readSpy.count(), canRead == VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN ? 0 : 1);
        QCOMPARE(writeSpy.count(), canWrite == VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN ? 0 : 1);
    }

    void operationsTravelThroughQueuedConnections()
    {
        // The connection worker reports from its own thread; the operation must survive the
        // queue to reach the right property.
        VeZED status;
        // A queued invokeMethod from a foreign thread posts the call to the status object's
        // thread, which runs it only when its event loop turns.
        std::thread worker([&status] {
            QMetaObject::invokeMethod(&status, "onAccessGranted", Qt::QueuedConnection,
                                      Q_ARG(vezed::ConnectionOperation::Operation, ConnectionOperation::OPERATION_SET),
                                      Q_ARG(bool, true));
        });
        // Joining first ensures the call is posted before the wait begins.
        worker.join();
        // QTRY spins the event loop, delivering the queued call, and retries for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(status.getCanWrite(), VeZED::AUTHORIZATIONSTATUS_GRANTED, 5000);
        QCOMPARE(status.getCanRead(), VeZED::AUTHORIZATIONSTATUS_NOT_KNOWN);
    }

    void settersNotifyOnlyOnChange()
    {
        VeZED status;
        QSignalSpy delay(&status, &VeZED::alarmDelaySecChanged);
        QSignalSpy alarm(&status, &VeZED::communicationAlarmChanged);
        // 10 is already the delay, so only the change to 12 notifies; the repeated 12 does not.
        status.setAlarmDelaySec(10);
        status.setAlarmDelaySec(12);
        status.setAlarmDelaySec(12);
        // false is the initial alarm, so only the first true notifies.
        status.setCommunicationAlarm(false);
        status.setCommunicationAlarm(true);
        status.setCommunicationAlarm(true);
        QCOMPARE(delay.count(), 1);
        QCOMPARE(delay.at(0).at(0).toUInt(), 12u);
        QCOMPARE(alarm.count(), 1);
    }

    void lastLogMsgNotifiesOnlyOnNewLines_data()
    {
        QTest::addColumn<QStringList>("lines"); // a null entry stands for a null pointer
        QTest::addColumn<QStringList>("notified");

        QTest::newRow("same line twice") << QStringList{"a", "a"} << QStringList{"a"};
        QTest::newRow("alternating") << QStringList{"a", "b", "a"} << QStringList{"a", "b", "a"};
        // The empty line equals the initial one, so nothing is announced and the last message
        // stays empty.
        QTest::newRow("empty line is the initial one") << QStringList{""} << QStringList{};
        QTest::newRow("null pointers are ignored") << QStringList{QString(), "a", QString(), "a"} << QStringList{"a"};
        QTest::newRow("utf-8") << QStringList{QString::fromUtf8("Ćma ✓"), QString::fromUtf8("Ćma ✓")}
                               << QStringList{QString::fromUtf8("Ćma ✓")};
    }

    void lastLogMsgNotifiesOnlyOnNewLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, notified);

        VeZED status;
        QSignalSpy spy(&status, &VeZED::lastLogMsgChanged);
        for (const QString &line : lines) {
            // Null entries are passed as a null pointer; the UTF-8 temporary lives until the call
            // returns.
            status.setLastLogMsg(line.isNull() ? nullptr : line.toUtf8().constData());
        }
        // Delivers any events posted to the status object, so a notification travelling as a
        // posted event reaches the spy before it is read.
        QCoreApplication::sendPostedEvents(&status);

        QStringList seen;
        for (const QList<QVariant> &arguments : spy) {
            seen.append(arguments.at(0).toString());
        }
        QCOMPARE(seen, notified);
        QCOMPARE(status.getLastLogMsg(), notified.isEmpty() ? QString() : notified.last());
    }

    void lastLogMsgFromManyThreads_data()
    {
        QTest::addColumn<bool>("ownLinePerThread");
        QTest::newRow("one line from every thread") << false;
        QTest::newRow("each thread its own line") << true;
    }

    void lastLogMsgFromManyThreads()
    {
        QFETCH(bool, ownLinePerThread);
        // Eight threads of 500 calls each: 4000 calls to setLastLogMsg at once.
        constexpr int threadCount = 8;
        constexpr int linesPerThread = 500;

        VeZED status;
        QSignalSpy spy(&status, &VeZED::lastLogMsgChanged);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&status, t, ownLinePerThread] {
                const QByteArray line = "line " + QByteArray::number(ownLinePerThread ? t : 0);
                for (int i = 0; i < linesPerThread; ++i) {
                    status.setLastLogMsg(line.constData());
                }
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
        QCoreApplication::sendPostedEvents(&status);

        QStringList seen;
        for (const QList<QVariant> &arguments : spy) {
            seen.append(arguments.at(0).toString());
        }
        QVERIFY(!seen.isEmpty());
        QCOMPARE(status.getLastLogMsg(), seen.last());
        // No two consecutive notifications repeat a line, even under contention.
        for (int i = 1; i < seen.size(); ++i) {
            QVERIFY2(seen.at(i) != seen.at(i - 1), qPrintable(seen.at(i)));
        }
        if (!ownLinePerThread) {
            // Identical lines from all threads produce exactly one notification.
            QCOMPARE(seen, QStringList{"line 0"});
            return;
        }
        // At most one notification per call, 4000 in all.
        QVERIFY(seen.size() <= threadCount * linesPerThread);
        for (int t = 0; t < threadCount; ++t) {
            // Every thread's line was announced at least once.
            QVERIFY2(seen.contains("line " + QString::number(t)), qPrintable(QString::number(t)));
        }
    }

    void recordsFromWorkerThreadsReachTheApplicationsStatus()
    {
        VeZED *status = theSystem().getVeZED();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 50; ++i) {
                    // Warnings pass the application's Info threshold, so each record reaches the
                    // status object.
                    common::Log(common::LogLevel::Warning) << "worker " << t << " record " << i;
                }
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
        // Each thread's last record is one of the last four; the very last of all is shown.
        QTRY_VERIFY_WITH_TIMEOUT(status->getLastLogMsg().endsWith(" record 49"), 5000);
    }

    void pagesLogThroughTheStatusObject_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("passes"); // the application's threshold is Info
        QTest::newRow("info") << int(VeZED::LOGLEVEL_INFO) << true;
        QTest::newRow("critical") << int(VeZED::LOGLEVEL_CRITICAL) << true;
        QTest::newRow("debug") << int(VeZED::LOGLEVEL_DEBUG) << false;
        QTest::newRow("tracelo") << int(VeZED::LOGLEVEL_TRACELO) << false;
    }

    void pagesLogThroughTheStatusObject()
    {
        QFETCH(int, level);
        QFETCH(bool, passes);

        VeZED *status = theSystem().getVeZED();
        // The data tag makes each row's marker distinct from the lines left by earlier rows.
        const QString marker = QString("marker %1").arg(QTest::currentDataTag());
        // A critical line logged first means a filtered marker leaves "before" as the last line,
        // so the check below fails rather than matching an earlier line.
        status->log(VeZED::LOGLEVEL_CRITICAL, "before");
        status->log(static_cast<VeZED::LogLevel>(level), marker);
        QCoreApplication::sendPostedEvents(status);
        // Lines logged through log() carry "(QML) " before their text.
        QCOMPARE(status->getLastLogMsg().endsWith("(QML) " + marker), passes);
    }

    void pagesSeeTheApplicationsStatusObject()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The page reads VeZED as the singleton of the module registered in main, which is the
        // application's own status object.
        component.setData("import QtQml\n"
                          "import VeZED\n"
                          "QtObject {\n"
                          "    property string version: VeZED.version\n"
                          "    property bool onLinux: VeZED.os === VeZED.OS_LINUX_DESKTOP\n"
                          "    property int successes: VeZED.numberOfCommunicationSuccesses\n"
                          "    property bool succeeded:\n"
                          "        VeZED.lastCommunicationStatus === VeZED.COMMUNICATIONSTATUS_SUCCESS\n"
                          "    function setDelay(delay) { VeZED.alarmDelaySec = delay }\n"
                          "    function logWarning(text) { VeZED.log(VeZED.LOGLEVEL_WARNING, text) }\n"
                          "}\n",
                          QUrl());
        // create() returns null on failure; the unique_ptr deletes the page at the end of the
        // test.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));

        VeZED *status = theSystem().getVeZED();
        QCOMPARE(page->property("version").toString(), QString("5.1.2.1533"));
        QCOMPARE(page->property("onLinux").toBool(), true);
        // The count is read first because the shared status object may already hold successes from
        // earlier tests.
        const int before = page->property("successes").toInt();
        status->communicationStatusChanged(OP_GET, true);
        // The binding follows numberOfCommunicationSuccessesChanged, so the page sees the new
        // count at once.
        QCOMPARE(page->property("successes").toInt(), before + 1);
        QCOMPARE(page->property("succeeded").toBool(), true);

        // QML function arguments arrive as QVariant, so the values are passed that way.
        QVERIFY(QMetaObject::invokeMethod(page.get(), "setDelay", Q_ARG(QVariant, 12)));
        QCOMPARE(status->getAlarmDelaySec(), 12u);
        QVERIFY(QMetaObject::invokeMethod(page.get(), "logWarning", Q_ARG(QVariant, "from a page")));
        QCoreApplication::sendPostedEvents(status);
        QVERIFY(status->getLastLogMsg().endsWith("(QML) from a page"));
    }

    void profilesManagerIsCreatedOnFirstUseAndReleasedByClear()
    {
        VeZED status;
        QSignalSpy changed(&status, &VeZED::profilesManagerChanged);
        // The first get creates the manager and announces it with its pointer; the second returns
        // the same one silently.
        vezed::profiles::ProfilesManager *first = status.getProfilesManager();
        QVERIFY(first != nullptr);
        QCOMPARE(status.getProfilesManager(), first);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<vezed::profiles::ProfilesManager *>(), first);
        // C++ ownership keeps QML's garbage collector from deleting a manager a page has read.
        QCOMPARE(QQmlEngine::objectOwnership(first), QQmlEngine::CppOwnership);

        // clear() releases the manager and announces null; a second clear() has nothing to release
        // and stays silent.
        status.clear();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<vezed::profiles::ProfilesManager *>(), nullptr);
        status.clear();
        QCOMPARE(changed.count(), 2);
        // A get after clear() creates a new manager, announced as the third signal.
        QVERIFY(status.getProfilesManager() != nullptr);
        QCOMPARE(changed.count(), 3);
    }

    // The wizard's managers: one each, owned by the program; the application manager brings
    // the profiles manager it listens to; clear() releases them in a fixed order.
    void wizardManagersAreCreatedOnceAndReleasedInOrder()
    {
        VeZED status;
        QStringList announced;
        // Builds a slot per manager that records "name+" when one appears and "name-" when it is
        // released.
        const auto note = [&announced](const char *name) {
            return [&announced, name](QObject *manager) {
                announced.append(QString::fromLatin1(name) + (manager != nullptr ? "+" : "-"));
            };
        };
        QObject::connect(&status, &VeZED::appMangerChanged, &status, note("app"));
        QObject::connect(&status, &VeZED::profilesManagerChanged, &status, note("profiles"));
        QObject::connect(&status, &VeZED::langMangerChanged, &status, note("lang"));

        vezed::discovery::AppManager *appManager = status.getAppManager();
        vezed::i18n::LangManager *langManager = status.getLangManager();
        QVERIFY(appManager != nullptr && langManager != nullptr);
        QCOMPARE(status.getAppManager(), appManager);
        QCOMPARE(status.getLangManager(), langManager);
        QCOMPARE(QQmlEngine::objectOwnership(appManager), QQmlEngine::CppOwnership);
        QCOMPARE(QQmlEngine::objectOwnership(langManager), QQmlEngine::CppOwnership);
        // The profiles manager appears before the application manager that brings it, and the
        // language manager last.
        QCOMPARE(announced, QStringList({"profiles+", "app+", "lang+"}));

        announced.clear();
        status.clear();
        // The application manager goes before the profiles manager it listens to, then the
        // language manager.
        QCOMPARE(announced, QStringList({"app-", "profiles-", "lang-"}));
        announced.clear();
        status.clear();
        QVERIFY(announced.isEmpty());
    }

    void pagesReachTheProfilesButNoCurrentProfileWithoutAProject()
    {
        // The relative path lands in the temporary working directory made in main.
        QVERIFY(QDir().mkpath("profiles/Office"));
        QFile profile("profiles/Office/profcfg.qml");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("import VeZED\nProfileConfig { vxServerHostName: \"plc\" }\n");
        profile.close();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "import VeZED\n"
                          "QtObject {\n"
                          "    property int rows: VeZED.profilesManager.profiles.rowCount()\n"
                          "    function selectFirst() { VeZED.profilesManager.selectProfile(0) }\n"
                          "    property string host: VeZED.profilesManager.selectedProfile\n"
                          "        ? VeZED.profilesManager.selectedProfile.vxServerHostName : \"none\"\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        // The single profile directory gives one row.
        QCOMPARE(page->property("rows").toInt(), 1);
        // No profile is selected yet, so the binding falls back to "none".
        QCOMPARE(page->property("host").toString(), QString("none"));
        QVERIFY(QMetaObject::invokeMethod(page.get(), "selectFirst"));
        // Selecting row 0 exposes the profile read from its file, with its host name.
        QCOMPARE(page->property("host").toString(), QString("plc"));

        // Selecting a profile in the manager does not make it the program's current profile.
        QVERIFY(theSystem().getCurrentProfileConfig().isNull());
        QCOMPARE(vezed::profiles::ProfileConfig::qmlAttachedProperties(page.get()), nullptr);
        QVERIFY(!theSystem().getVeZED()->isUserProfileLoaded());
    }

    // Ends the application's event loop, so it runs a loop of its own; kept last all the same.
    // A page may set any text as the log's level or sink; the page change that applies the
    // settings warns and keeps the log as it was instead of ending the program.
    void logSettingsAPageChangeCannotApplyKeepThePreviousOnes_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("sink");
        // A null sink leaves the sink setting untouched; likewise a null level.
        QTest::newRow("unknown level") << "verbose" << QString();
        QTest::newRow("empty level") << " " << QString();
        QTest::newRow("unknown sink") << QString() << "printer";
        QTest::newRow("both unknown") << "loud"
                                      << "printer";
    }

    void logSettingsAPageChangeCannotApplyKeepThePreviousOnes()
    {
        QFETCH(QString, level);
        QFETCH(QString, sink);
        vezed::System &system = theSystem();
        vezed::Config &config = *system.getConfig();
        // The settings and the live log state are saved so they can be restored for the tests
        // after this one.
        const QString savedLevel = config.getLogLevel();
        const QString savedSink = config.getLogSink();
        const common::LogLevel threshold = common::Log::getThreshold();
        const auto logSink = common::Log::getSink();
        if (!level.isNull()) {
            config.setLogLevel(level);
        }
        if (!sink.isNull()) {
            config.setLogSink(sink);
        }

        // Leaving the settings pages applies them.
        system.onBeforePageChanged(QUrl(QString::fromLatin1(vezed::VEZED_APPLICATION_SETTINGS_FORM)),
                                   QUrl(QStringLiteral("qrc:///VeZED/RootPage.qml")));
        // The rejected settings left the threshold and the sink as they were.
        QCOMPARE(common::Log::getThreshold(), threshold);
        QVERIFY(common::Log::getSink() == logSink);
        // QTRY because the warning may reach the status object only once the event loop turns.
        QTRY_VERIFY(system.getVeZED()->getLastLogMsg().contains("log settings not applied, the previous ones stay"));

        // Restores the settings and applies them again, so later tests log as before.
        config.setLogLevel(savedLevel);
        config.setLogSink(savedSink);
        system.updateLogging();
    }

    void resetForgetsProfilesAndLanguagesButNotTheSettingsFile()
    {
        // A profile tree and a language pack give the reset something to remove.
        QVERIFY(QDir().mkpath("profiles/site A/project"));
        QFile profile("profiles/site A/profcfg.qml");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.close();
        QVERIFY(QDir().mkpath("lang"));
        QFile pack("lang/vezed_de.qm");
        QVERIFY(pack.open(QIODevice::WriteOnly));
        pack.close();

        const QSharedPointer<vezed::Config> config = theSystem().getConfig();
        config->setWndWidth(1234);
        config->setCurrentLanguage("de");
        // Writes config.qml in the working directory; its text must survive the reset unchanged.
        QVERIFY(config->saveSettings());
        const QString savedSettings = readAll("config.qml");
        QVERIFY(savedSettings.contains("1234"));

        // Makes sure a profiles manager exists, so the reset must release it and announce null
        // exactly once.
        QVERIFY(theSystem().getVeZED()->getProfilesManager() != nullptr);
        QSignalSpy managerChanged(theSystem().getVeZED(), &VeZED::profilesManagerChanged);
        // The reset is posted so it runs once exec() has started the loop it ends.
        QTimer::singleShot(0, theSystem().getVeZED(), &VeZED::resetApplication);
        QTimer guard;
        guard.setSingleShot(true);
        // If the reset never ends the loop, the guard exits with 99 after 10 s and the exit code
        // check fails.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        const int exitCode = QCoreApplication::exec();
        guard.stop();

        QCOMPARE(exitCode, 0);
        QCOMPARE(managerChanged.count(), 1);
        QCOMPARE(managerChanged.at(0).at(0).value<vezed::profiles::ProfilesManager *>(), nullptr);
        QVERIFY(!QDir("profiles").exists());
        QVERIFY(!QDir("lang").exists());
        // The in-memory settings return to their defaults: width 800, no language.
        QCOMPARE(config->getWndWidth(), 800u);
        QCOMPARE(config->getCurrentLanguage(), QString());
        // The reset changes the settings in memory only; the file on disk keeps its saved text.
        QCOMPARE(readAll("config.qml"), savedSettings);
        QVERIFY(!theSystem().getVeZED()->isUserProfileLoaded());
    }
};

int main(int argc, char **argv)
{
    // The application object builds its directory tree in the working directory.
    vezedtest::WorkingDirectory workingDirectory;
    // Without a temporary working directory the application would build its tree elsewhere, so the
    // test stops with 2.
    if (!workingDirectory.isValid()) {
        return 2;
    }
    // The VeZED module is registered before the application object exists, so pages created during
    // the tests can import it.
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(argc, argv);
    // The test object is made after the System, since its slots expect the application object in
    // place.
    StatusObjectTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StatusObjectTest.moc"
