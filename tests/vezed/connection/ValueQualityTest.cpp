// What the operator sees of the connection's health, element by element, against the
// simulator: values that turn stale when the server goes away and good again when it returns,
// a name the server does not know, the status object's lost-communication state beside its
// delayed alarm, and what becomes of writes made while the server is away or that it refuses.
// The store, the elements and the status object live on the GUI thread and are wired to the
// connection as the program wires them.
#include "ConnectionTestSupport.h"

#include "vezed/app/StatusLink.h"
#include "vezed/app/VeZED.h"
#include "vezed/connection/Storage.h"
#include "vezed/connection/StorageLink.h"
#include "vezed/connection/Variable.h"
#include "vezed/support/ApplicationContext.h"

#include "LogCapture.h"
#include "StatusWithManualAlarmTimer.h"
#include "StoreTestMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using vezed::Connection;
using vezed::Storage;
using vezed::Variable;
using vezed::VeZED;

namespace {

const char *const PLANT = R"({"demo": false,
    "users": [{"name": "op", "password": "secret"},
              {"name": "viewer", "password": "look", "read": true, "write": false}],
    "variables": [
      {"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"},
      {"name": "Tank.Mask", "type": "T_INT", "min": "0", "max": "1000", "default": "7"}]})";

constexpr int INTERVAL_MS = 100;
constexpr int TIMEOUT_MS = 300;
// Generous for a loaded machine under the sanitizers; the rule itself is checked by order of
// events, not by time, wherever it can be.
constexpr int WAIT_MS = 20000;

// Runs a worker thread's calls on the GUI thread in the order of the events posted there, one
// event per call as a queued connection does (a hand-over would join a call to a batch posted
// before the values). Posted under a lock taken before each event is looked at, so that
// ThreadSanitizer sees the order too.
class GuiThreadProbe : public QObject {
public:
    void post(std::function<void()> call)
    {
        std::lock_guard lock(m_posting);
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }

protected:
    bool event(QEvent *event) override
    {
        {
            std::lock_guard lock(m_posting);
        }
        return QObject::event(event);
    }

private:
    std::mutex m_posting;
};

// One plant and one panel: two elements on the server's variables, one on a name it lacks.
struct Panel {
    explicit Panel(const QString &user, const QString &password, int writeLimitMs) : server(PLANT)
    {
        vezedtest::ConnectionSettings settings;
        settings.port = server.portText();
        settings.timeoutMs = TIMEOUT_MS;
        settings.intervalMs = INTERVAL_MS;
        settings.userName = user;
        settings.password = password;
        settings.writeLimitMs = writeLimitMs;
        connection = vezedtest::makeConnection(settings);
        vezed::linkStorageToConnection(*vezed::ApplicationContext::current()->getStorage(), *connection);
        vezed::linkStatusToConnection(status, *connection);
        status.setAlarmDelaySec(5);
        level.setName("Tank.Level");
        mask.setName("Tank.Mask");
        missing.setName("Tank.Missing");
    }
    ~Panel() { connection.reset(); }

    void start()
    {
        connection->start();
        QTRY_COMPARE_WITH_TIMEOUT(level.getQuality(), Variable::QUALITY_GOOD, WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(mask.getQuality(), Variable::QUALITY_GOOD, WAIT_MS);
    }

    // Stops the server and waits until the panel noticed.
    void serverAway()
    {
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(status.getCommunicationLost(), WAIT_MS);
    }

    std::size_t setRequestsSince(std::size_t from)
    {
        std::size_t sets = 0;
        const auto requests = server.requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            sets += requests[i].find("set(") != std::string::npos ? 1 : 0;
        }
        return sets;
    }

    vezedtest::WatchedServer server;
    vezedtest::StatusWithManualAlarmTimer status;
    std::unique_ptr<Connection> connection;
    Variable level;
    Variable mask;
    Variable missing;
};

enum class Outcome {
    ServerStopped,
    ServerSilent,
    ServerBack,
    UnknownName,
    WriteWithinLimit,
    WriteAfterLimit,
    WriteRefused,
};

} // namespace

Q_DECLARE_METATYPE(Outcome)

class ValueQualityTest : public QObject {
    Q_OBJECT

private slots:
    void operatorSeesWhatIsTrue_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("writeLimitMs");
        QTest::addColumn<int>("levelQuality");    // of Tank.Level at the end
        QTest::addColumn<int>("levelWrite");      // its write status at the end
        QTest::addColumn<QVariant>("levelValue"); // on the page at the end
        QTest::addColumn<QString>("serverLevel"); // on the server at the end
        QTest::addColumn<QString>("warning");     // a Warning that must be written, once

        QTest::newRow("server stopped") << Outcome::ServerStopped << "op"
                                        << "secret" << 30000 << int(Variable::QUALITY_STALE)
                                        << int(Variable::WRITE_NONE) << QVariant(20) << "20"
                                        << "";
        QTest::newRow("server silent") << Outcome::ServerSilent << "op"
                                       << "secret" << 30000 << int(Variable::QUALITY_STALE) << int(Variable::WRITE_NONE)
                                       << QVariant(20) << "20"
                                       << "";
        QTest::newRow("server back") << Outcome::ServerBack << "op"
                                     << "secret" << 30000 << int(Variable::QUALITY_GOOD) << int(Variable::WRITE_NONE)
                                     << QVariant(20) << "20"
                                     << "";
        QTest::newRow("name the server does not know")
            << Outcome::UnknownName << "op"
            << "secret" << 30000 << int(Variable::QUALITY_GOOD) << int(Variable::WRITE_NONE) << QVariant(20) << "20"
            << "variables unknown to the server: Tank.Missing";
        QTest::newRow("write during an outage, back within the limit")
            << Outcome::WriteWithinLimit << "op"
            << "secret" << 30000 << int(Variable::QUALITY_GOOD) << int(Variable::WRITE_SENT) << QVariant(640) << "640"
            << "";
        QTest::newRow("write during an outage, back after the limit")
            << Outcome::WriteAfterLimit << "op"
            << "secret" << 800 << int(Variable::QUALITY_GOOD) << int(Variable::WRITE_NOT_SENT) << QVariant(20) << "20"
            << "write to Tank.Level dropped: not sent within the write limit of 800 ms";
        QTest::newRow("write the server refuses")
            << Outcome::WriteRefused << "viewer"
            << "look" << 30000 << int(Variable::QUALITY_GOOD) << int(Variable::WRITE_NOT_SENT) << QVariant(20) << "20"
            << "the server refused the write to Tank.Level";
    }

    void operatorSeesWhatIsTrue()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, writeLimitMs);
        QFETCH(int, levelQuality);
        QFETCH(int, levelWrite);
        QFETCH(QVariant, levelValue);
        QFETCH(QString, serverLevel);
        QFETCH(QString, warning);

        vezedtest::LogCapture log(common::LogLevel::Warning);
        Panel panel(user, password, writeLimitMs);
        QSignalSpy levelQualities(&panel.level, &Variable::qualityChanged);
        QSignalSpy lost(&panel.status, &VeZED::communicationLostChanged);
        panel.start();

        switch (outcome) {
        case Outcome::ServerStopped: {
            // Good cycles renew the value without telling the page again.
            const uint successes = panel.status.getNumberOfCommunicationSuccesses();
            QTRY_VERIFY_WITH_TIMEOUT(panel.status.getNumberOfCommunicationSuccesses() >= successes + 5, WAIT_MS);
            QCOMPARE(levelQualities.count(), 1);
            QVERIFY(!panel.status.getCommunicationLost());

            // Lost from the first failure; the values turn stale in the same cycle, before the
            // page hears of it, long before the alarm's delay.
            connect(&panel.status, &VeZED::communicationLostChanged, this, [&panel](bool isLost) {
                if (isLost) {
                    QCOMPARE(panel.status.getNumberOfCommunicationErrors(), 1u);
                    QCOMPARE(panel.level.getQuality(), Variable::QUALITY_STALE);
                    QVERIFY(panel.status.getCommunicationLostSince().toDateTime().isValid());
                }
            });
            const QDateTime lastGood = panel.level.getLastReceived();
            panel.serverAway();
            QCOMPARE(lost.count(), 1);
            QCOMPARE(panel.status.getCommunicationLostSince().toDateTime(),
                     panel.status.getLastCommunicationErrorDT().toDateTime());
            QCOMPARE(panel.status.getCommunicationAlarm(), false);
            QCOMPARE(panel.status.startsMs, QList<qint64>{5000});
            QCOMPARE(panel.mask.getQuality(), Variable::QUALITY_STALE);
            // The time of the last server value stays that of the last good answer.
            QCOMPARE(panel.level.getLastReceived(), lastGood);
            // Further failures neither repeat the state nor tell the page again.
            const uint errors = panel.status.getNumberOfCommunicationErrors();
            QTRY_VERIFY_WITH_TIMEOUT(panel.status.getNumberOfCommunicationErrors() >= errors + 3, WAIT_MS);
            QCOMPARE(lost.count(), 1);
            QCOMPARE(levelQualities.count(), 2);
            panel.status.runOut();
            QCOMPARE(panel.status.getCommunicationAlarm(), true);
            QVERIFY(panel.status.getCommunicationLost());
            break;
        }
        case Outcome::ServerSilent: {
            // A server that takes every request and answers after the time-out: the value ages
            // out within the interval it should have been renewed in and the time-out of the
            // exchange that failed to renew it.
            panel.server.rewriteResponses([](std::string_view, std::string &) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2 * TIMEOUT_MS));
            });
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getQuality(), Variable::QUALITY_STALE, WAIT_MS);
            const qint64 aged = panel.level.getLastReceived().msecsTo(QDateTime::currentDateTime());
            // Slack for a loaded machine; a value kept good for another cycle or two would
            // still be caught.
            QVERIFY2(aged <= INTERVAL_MS + TIMEOUT_MS + 1000, qPrintable(QString::number(aged)));
            panel.server.rewriteResponses({});
            break;
        }
        case Outcome::ServerBack: {
            panel.serverAway();
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getQuality(), Variable::QUALITY_STALE, WAIT_MS);
            // The first good answer makes the values good: the values it brought are applied
            // before a report queued after them, that of the "get" that brought them.
            GuiThreadProbe probe;
            std::optional<Variable::Quality> atFirstGet;
            connect(
                panel.connection.get(), &Connection::communicationStatus, &probe,
                [&](vezed::ConnectionOperation::Operation op, bool success) {
                    probe.post([&, op, success] {
                        if (op == vezed::ConnectionOperation::OPERATION_GET && success && !atFirstGet) {
                            atFirstGet = panel.level.getQuality();
                        }
                    });
                },
                Qt::DirectConnection);
            panel.server.restart();
            QTRY_VERIFY_WITH_TIMEOUT(atFirstGet.has_value(), WAIT_MS);
            QCOMPARE(*atFirstGet, Variable::QUALITY_GOOD);
            QTRY_VERIFY_WITH_TIMEOUT(!panel.status.getCommunicationLost(), WAIT_MS);
            QVERIFY(!panel.status.getCommunicationLostSince().toDateTime().isValid());
            QVERIFY(panel.level.getLastReceived() >
                    panel.status.getLastCommunicationErrorDT().toDateTime().addMSecs(-1));
            break;
        }
        case Outcome::UnknownName: {
            QTRY_COMPARE_WITH_TIMEOUT(panel.missing.getQuality(), Variable::QUALITY_UNKNOWN, WAIT_MS);
            // Asked again every cycle, reported once.
            const uint successes = panel.status.getNumberOfCommunicationSuccesses();
            QTRY_VERIFY_WITH_TIMEOUT(panel.status.getNumberOfCommunicationSuccesses() >= successes + 5, WAIT_MS);
            QCOMPARE(panel.missing.getQuality(), Variable::QUALITY_UNKNOWN);
            QVERIFY(!panel.missing.getValue().isValid());
            QVERIFY(!panel.status.getCommunicationLost());
            break;
        }
        case Outcome::WriteWithinLimit: {
            panel.serverAway();
            panel.level.setValue(640);
            panel.mask.setValue(9);
            QCOMPARE(panel.level.getWriteStatus(), Variable::WRITE_PENDING);
            QCOMPARE(panel.mask.getWriteStatus(), Variable::WRITE_PENDING);
            // Failed cycles keep it waiting and the operator's value on the page.
            const uint errors = panel.status.getNumberOfCommunicationErrors();
            QTRY_VERIFY_WITH_TIMEOUT(panel.status.getNumberOfCommunicationErrors() >= errors + 3, WAIT_MS);
            QCOMPARE(panel.level.getWriteStatus(), Variable::WRITE_PENDING);
            QCOMPARE(panel.level.getValue(), QVariant(640));

            const std::size_t before = panel.server.requests().size();
            panel.server.restart();
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getWriteStatus(), Variable::WRITE_SENT, WAIT_MS);
            QTRY_COMPARE_WITH_TIMEOUT(panel.mask.getWriteStatus(), Variable::WRITE_SENT, WAIT_MS);
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getQuality(), Variable::QUALITY_GOOD, WAIT_MS);
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getState(), Variable::STATE_SYNCHRONIZED, WAIT_MS);
            // Once, both in one request, in name order.
            QCOMPARE(panel.setRequestsSince(before), 1u);
            bool inOrder = false;
            for (const std::string &request : panel.server.requests()) {
                inOrder = inOrder || request.find("set(Tank.Level=640;Tank.Mask=9;)") != std::string::npos;
            }
            QVERIFY(inOrder);
            QCOMPARE(QString::fromStdString(panel.server.variables().read("Tank.Mask").value_or("")), QString("9"));
            break;
        }
        case Outcome::WriteAfterLimit: {
            panel.serverAway();
            panel.level.setValue(640);
            QCOMPARE(panel.level.getWriteStatus(), Variable::WRITE_PENDING);
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getWriteStatus(), Variable::WRITE_NOT_SENT, WAIT_MS);
            // Until the server answers, the page keeps what the operator typed.
            QCOMPARE(panel.level.getValue(), QVariant(640));

            const std::size_t before = panel.server.requests().size();
            panel.server.restart();
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getValue(), QVariant(20), WAIT_MS);
            QTRY_VERIFY_WITH_TIMEOUT(!panel.status.getCommunicationLost(), WAIT_MS);
            const uint successes = panel.status.getNumberOfCommunicationSuccesses();
            QTRY_VERIFY_WITH_TIMEOUT(panel.status.getNumberOfCommunicationSuccesses() >= successes + 3, WAIT_MS);
            QCOMPARE(panel.setRequestsSince(before), 0u);
            break;
        }
        case Outcome::WriteRefused: {
            panel.level.setValue(640);
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getWriteStatus(), Variable::WRITE_NOT_SENT, WAIT_MS);
            QTRY_COMPARE_WITH_TIMEOUT(panel.level.getValue(), QVariant(20), WAIT_MS);
            // Reading goes on: the refusal is the write's, not the connection's.
            QVERIFY(!panel.status.getCommunicationLost());
            break;
        }
        }

        QCOMPARE(int(panel.level.getQuality()), levelQuality);
        QCOMPARE(int(panel.level.getWriteStatus()), levelWrite);
        QCOMPARE(panel.level.getValue(), levelValue);
        QCOMPARE(QString::fromStdString(panel.server.variables().read("Tank.Level").value_or("")), serverLevel);
        panel.connection->stop();
        if (!warning.isEmpty()) {
            std::size_t written = 0;
            for (const auto &record : log.records()) {
                written += record.line.find(warning.toStdString()) != std::string::npos ? 1 : 0;
            }
            QCOMPARE(written, std::size_t(1));
        }
    }

    // A write of a value the wire cannot carry never leaves the panel: it is shown as not sent
    // at once, not left pending.
    void writeTheWireCannotCarryIsNotSent()
    {
        vezedtest::LogCapture quiet(common::LogLevel::Critical);
        Panel panel("op", "secret", 30000);
        panel.start();
        panel.level.setValue(QStringLiteral("ends in a backslash\\"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.level.getWriteStatus(), Variable::WRITE_NOT_SENT, WAIT_MS);
    }

    // The outcome of a write reaches only an element still showing that write: a newer one
    // made while it was on its way stays pending until its own outcome.
    void outcomeOfAnOlderWriteLeavesANewerOnePending()
    {
        Variable element;
        element.setName("Tank.Level");
        element.setValue(5);
        QCOMPARE(element.getWriteStatus(), Variable::WRITE_PENDING);
        element.setValue(6);
        element.takeWriteOutcome(Variable::WRITE_SENT, "5");
        QCOMPARE(element.getWriteStatus(), Variable::WRITE_PENDING);
        element.takeWriteOutcome(Variable::WRITE_SENT, "6");
        QCOMPARE(element.getWriteStatus(), Variable::WRITE_SENT);
    }
};

int main(int argc, char **argv)
{
    return vezedtest::execInStoreApplication<ValueQualityTest>(argc, argv);
}

#include "ValueQualityTest.moc"
