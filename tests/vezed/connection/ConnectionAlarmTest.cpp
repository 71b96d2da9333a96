// The connection worker wired to the status object as the application wires it (its reports
// handed over to the GUI thread): a server that goes away starts the communication alarm's
// timer once, its running out raises the alarm, and the first good cycle after its return lowers it.
#include "ConnectionTestSupport.h"

#include "vezed/app/StatusLink.h"
#include "vezed/app/VeZED.h"

#include "LogCapture.h"
#include "StatusWithManualAlarmTimer.h"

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

        vezedtest::StatusWithManualAlarmTimer status;
        status.setAlarmDelaySec(1);
        vezed::linkStatusToConnection(status, *connection);
        QSignalSpy alarm(&status, &VeZED::communicationAlarmChanged);
        QSignalSpy failures(&status, &VeZED::numberOfCommunicationErrorsChanged);

        connection->addedVariable("Pump.Speed");
        connection->start();
        QTRY_VERIFY_WITH_TIMEOUT(status.getNumberOfCommunicationSuccesses() >= 2, 30000);
        QCOMPARE(status.getCommunicationAlarm(), false);
        QVERIFY(status.startsMs.isEmpty());

        // Every failed cycle is reported while the server is away; the first one of them
        // started the alarm's timer, and only that one.
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 3, 30000);
        QCOMPARE(status.startsMs, QList<qint64>{1000});
        QCOMPARE(status.getCommunicationAlarm(), false);
        status.runOut();
        QCOMPARE(alarm.count(), 1);
        QCOMPARE(alarm.last().at(0).toBool(), true);

        server.restart();
        QVERIFY(alarm.wait(30000));
        QCOMPARE(alarm.last().at(0).toBool(), false);
        QCOMPARE(status.getLastCommunicationStatus(), VeZED::COMMUNICATIONSTATUS_SUCCESS);
        QCOMPARE(status.stops, 1);
        connection.reset();
    }
};

QTEST_GUILESS_MAIN(ConnectionAlarmTest)
#include "ConnectionAlarmTest.moc"
