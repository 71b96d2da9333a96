// The moved-server banner as the root page shows it, on the status object the connection is
// linked to as the application links it: a report the worker raises reaches the banner with
// the question, the uid, both addresses and the time; Follow reaches the connection, Dismiss
// does not, and a report the configured address made void leaves the banner.
#include "ConnectionTestSupport.h"

#include "vezed/app/StatusLink.h"
#include "vezed/app/VeZED.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/support/ApplicationContext.h"

#include "LogCapture.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>
#include <thread>

using vezed::Connection;
using vezed::MovedServerReport;
using vezed::VeZED;

namespace {

// Provides the status object to the banner, as the application object does, and nothing else.
class StatusHost : public QGuiApplication, public vezed::ApplicationContext {
public:
    StatusHost(int &argc, char **argv) : QGuiApplication(argc, argv) {}
    // Every lookup through ApplicationContext gets this same member. The banner therefore reads
    // the same status object that status() returns and that init links each test's connection to.
    VeZED *getVeZED() override { return &status; }

    // It lives as long as the application, so it outlives each test's connection, engine and
    // banner.
    VeZED status;
};

VeZED &status()
{
    // The cast holds only while the application instance is the StatusHost made in main. Calling
    // this before main creates the host would be undefined.
    return static_cast<StatusHost *>(QCoreApplication::instance())->status;
}

// Only the found host differs between reports. The configured address and the found port stay the
// same, so the expected banner texts follow from the host passed in.
MovedServerReport reportOf(const char *foundHost)
{
    MovedServerReport report;
    report.name = "ze-vezude";
    report.uid = "vezude-sim@plant-hall-1";
    report.configuredHost = "127.0.0.2";
    report.configuredPort = "3001";
    report.foundHost = foundHost;
    report.foundPort = "3002";
    report.foundAtMs = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch();
    return report;
}

// As the worker raises it: on a thread of its own.
void raiseFromWorker(Connection &connection, const MovedServerReport &report)
{
    // The lambda captures by reference. That is valid because join waits before the function
    // returns. The emit runs on another thread, so the banner only sees it later, which is why
    // callers poll with QTRY.
    std::thread worker([&] { emit connection.serverMoved(report); });
    worker.join();
}

std::size_t countRecords(const vezedtest::LogCapture &log, common::LogLevel level, const QString &text)
{
    std::size_t count = 0;
    for (const auto &record : log.records()) {
        // A record counts only at exactly the given level and only if it contains the text. A
        // choice logged twice, or at another level, changes the count.
        count += record.level == level && QString::fromStdString(record.line).contains(text) ? 1 : 0;
    }
    return count;
}

} // namespace

class MovedServerBannerTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test: a fresh connection, linked to the shared status object before the
    // banner exists. Then a new engine and a new banner, which must start hidden and with zero
    // height.
    void init()
    {
        m_connection = vezedtest::makeConnection(vezedtest::ConnectionSettings{});
        vezed::linkStatusToConnection(status(), *m_connection);
        m_engine = std::make_unique<QQmlEngine>();
        // The VeZED module is looked up under the resource root, where the banner file also lives.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(
            m_engine.get(), QUrl(QStringLiteral("qrc:/qt-project.org/imports/VeZED/Controls/MovedServerBanner.qml")));
        m_banner.reset(component.create());
        QVERIFY2(m_banner, qPrintable(component.errorString()));
        QCOMPARE(m_banner->property("visible").toBool(), false);
        QCOMPARE(m_banner->property("height").toDouble(), 0.0);
    }

    // Dismissing first clears any report a test left behind, because the status object carries
    // over into the next test. The banner goes before the engine that created it, and the
    // connection goes last.
    void cleanup()
    {
        status().dismissMovedServer();
        m_banner.reset();
        m_engine.reset();
        m_connection.reset();
    }

    void showsTheQuestionAndFollowReachesTheConnection()
    {
        vezedtest::LogCapture log(common::LogLevel::Info);
        raiseFromWorker(*m_connection, reportOf("127.0.0.5"));
        // The report was emitted on another thread, so the banner only changes once the GUI thread
        // has processed it. QTRY_VERIFY keeps processing events until it does.
        QTRY_VERIFY(m_banner->property("visible").toBool());
        QVERIFY(m_banner->property("height").toDouble() > 0);
        QCOMPARE(text("movedServerBannerText"),
                 QString("Server ze-vezude answers from 127.0.0.5:3002 instead of 127.0.0.2:3001. Follow?"));
        QCOMPARE(text("movedServerBannerDetails"),
                 QString("Uid vezude-sim@plant-hall-1, configured address 127.0.0.2:3001, new address "
                         "127.0.0.5:3002, at 2026-03-04 05:06:07"));
        // Nothing is approved until the operator taps.
        QCOMPARE(m_connection->approvedMove(), QString());

        tap("movedServerFollowButton");
        // Follow hands the found host and port to the connection, hides the banner and empties the
        // status object's report.
        QCOMPARE(m_connection->approvedMove(), QString("127.0.0.5:3002"));
        QCOMPARE(m_banner->property("visible").toBool(), false);
        QVERIFY(status().getMovedServer().isEmpty());
        // Exactly one Info record, so the choice is logged once and names both the old and the new
        // end.
        QCOMPARE(countRecords(log, common::LogLevel::Info,
                              "the operator chose to follow the server ze-vezude (vezude-sim@plant-hall-1) from "
                              "127.0.0.2:3001 to 127.0.0.5:3002"),
                 std::size_t(1));
    }

    void dismissLeavesTheConnectionWhereItIs()
    {
        vezedtest::LogCapture log(common::LogLevel::Info);
        raiseFromWorker(*m_connection, reportOf("127.0.0.3"));
        QTRY_VERIFY(m_banner->property("visible").toBool());
        tap("movedServerDismissButton");
        QCOMPARE(m_banner->property("visible").toBool(), false);
        QCOMPARE(m_connection->approvedMove(), QString());
        // Dismiss also logs the choice once, but approves nothing.
        QCOMPARE(countRecords(log, common::LogLevel::Info, "the operator chose not to follow the server ze-vezude"),
                 std::size_t(1));
        // Nothing left to follow: a late tap changes nothing.
        status().followMovedServer();
        QCOMPARE(m_connection->approvedMove(), QString());
    }

    void aWithdrawnReportLeavesTheBanner()
    {
        raiseFromWorker(*m_connection, reportOf("127.0.0.3"));
        QTRY_VERIFY(m_banner->property("visible").toBool());
        // The withdrawal also comes from another thread. The banner must hide itself and its text
        // must go empty.
        std::thread worker([this] { emit m_connection->movedServerWithdrawn(); });
        worker.join();
        QTRY_COMPARE(m_banner->property("visible").toBool(), false);
        QCOMPARE(text("movedServerBannerText"), QString());
    }

    // The status object outlives projects: a Follow after the connection is gone goes nowhere.
    void followAfterTheConnectionIsGone()
    {
        raiseFromWorker(*m_connection, reportOf("127.0.0.5"));
        QTRY_VERIFY(m_banner->property("visible").toBool());
        // The connection is destroyed while the banner still shows its report. A tap must then
        // only hide the banner.
        m_connection.reset();
        tap("movedServerFollowButton");
        QCOMPARE(m_banner->property("visible").toBool(), false);
    }

private:
    QString text(const char *name) const
    {
        const QObject *item = m_banner->findChild<QObject *>(name);
        // A missing child gives "<no name>" instead of an empty string. A comparison with
        // QString() therefore fails rather than passing by accident.
        return item != nullptr ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    void tap(const char *name)
    {
        QObject *button = m_banner->findChild<QObject *>(name);
        QVERIFY2(button != nullptr, name);
        // This emits the button's clicked signal through the meta-object, as a tap does, without
        // sending an input event.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    }

    // Members are destroyed in reverse order: banner, engine, then connection. This is the same
    // order cleanup resets them in.
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_banner;
};

int main(int argc, char **argv)
{
    // Types are registered before the application and the test object exist, so every QML load in
    // init can use them.
    vezed::VeZedPlugin::regTypes("VeZED", false);
    // The host must exist before qExec. It runs init and cleanup around each slot, and those rely
    // on status() and ApplicationContext.
    StatusHost host(argc, argv);
    MovedServerBannerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MovedServerBannerTest.moc"
