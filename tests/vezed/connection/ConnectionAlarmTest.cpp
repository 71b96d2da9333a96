// The connection worker wired to the status object as the application wires it (status
// signals queued to the GUI thread): a server that goes away raises the communication alarm
// after its delay, and the first good cycle after its return lowers it.
#include "ConnectionTestSupport.h"

#include "vezed/app/VeZED.h"

#include "LogCapture.h"

#include <QSignalSpy>
#include <QTest>

using vezed::Connection;
using vezed::VeZED;

class ConnectionAlarmTest : public QObject {
    Q_OBJECT

private slots:
    void alarmFollowsTheServerAwayAndBack()
    {
        vezedtest::LogCapture quiet(common::LogLevel::Critical);
        vezedtest::WatchedServer server(R"({"demo": false, "variables": [
            {"name": "Pump.Speed", "type": "T_INT", "default": "1450"}]})");
        vezedtest::ConnectionSettings settings;
        settings.port = server.portText();
        settings.timeoutMs = 300;
        auto connection = vezedtest::makeConnection(settings);

        VeZED status;
        status.setAlarmDelaySec(1);
        connect(connection.get(), &Connection::communicationStatus, &status, &VeZED::communicationStatusChanged,
                Qt::QueuedConnection);
        QSignalSpy alarm(&status, &VeZED::communicationAlarmChanged);
        QSignalSpy failures(&status, &VeZED::numberOfCommunicationErrorsChanged);

        connection->addedVariable("Pump.Speed");
        connection->start();
        QTRY_VERIFY_WITH_TIMEOUT(status.getNumberOfCommunicationSuccesses() >= 2, 10000);
        QCOMPARE(status.getCommunicationAlarm(), false);

        server.stop();
        QElapsedTimer away;
        away.start();
        QVERIFY(alarm.wait(10000));
        QCOMPARE(alarm.last().at(0).toBool(), true);
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(away.elapsed() >= 900, qPrintable(QString::number(away.elapsed())));
        // Every failed cycle was reported while the server was away.
        QVERIFY2(failures.count() >= 3, qPrintable(QString::number(failures.count())));

        server.restart();
        QVERIFY(alarm.wait(10000));
        QCOMPARE(alarm.last().at(0).toBool(), false);
        QCOMPARE(status.getLastCommunicationStatus(), VeZED::COMMUNICATIONSTATUS_SUCCESS);
        connection.reset();
    }
};

QTEST_GUILESS_MAIN(ConnectionAlarmTest)
#include "ConnectionAlarmTest.moc"
