// The root page is made at every start, before the first frame. Every type it names is compiled
// with it, so a Qt Quick Controls type named there (the moved-server banner's buttons) loads
// the controls' libraries and their style, about a third of the start, for a banner that is
// almost never shown. The page must come up without them, and still show the banner when a
// server moves; the controls then load, which also shows that the probe sees them.
#include "vezed/app/VeZED.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/connection/MovedServerReport.h"
#include "vezed/gui/UndoManager.h"
#include "vezed/support/ApplicationContext.h"

#include "LogCapture.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

using vezed::VeZED;

namespace {

// Provides what the root page's attached properties reach, as the application object does.
class PageHost : public QGuiApplication, public vezed::ApplicationContext {
public:
    PageHost(int &argc, char **argv) : QGuiApplication(argc, argv) {}
    VeZED *getVeZED() override { return &status; }
    vezed::gui::UndoManager *getUndoManager() override { return &undo; }

    VeZED status;
    vezed::gui::UndoManager undo;
};

VeZED &status()
{
    return static_cast<PageHost *>(QCoreApplication::instance())->status;
}

// Whether a library of Qt Quick Controls is mapped into this process: the engine loads them
// only when a document imports QtQuick.Controls, and never unloads them.
bool quickControlsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray mapped = maps.readAll();
    return mapped.contains("libQt6QuickTemplates2") || mapped.contains("libQt6QuickControls2");
}

vezed::MovedServerReport movedServer()
{
    vezed::MovedServerReport report;
    report.name = "ze-vezude";
    report.uid = "vezude-sim@plant-hall-1";
    report.configuredHost = "127.0.0.2";
    report.configuredPort = "3001";
    report.foundHost = "127.0.0.3";
    report.foundPort = "3002";
    return report;
}

} // namespace

class RootPageLoadTest : public QObject {
    Q_OBJECT

private:
    vezedtest::LogCapture m_quiet{common::LogLevel::Critical};
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_page;

private slots:
    void initTestCase()
    {
        QVERIFY2(!quickControlsLoaded(), "the test program itself links Qt Quick Controls");
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/VeZED/RootPage.qml")));
        m_page.reset(component.create());
        QVERIFY2(m_page, qPrintable(component.errorString()));
    }

    void theRootPageComesUpWithoutQuickControls()
    {
        QVERIFY2(!quickControlsLoaded(), "making the root page loaded Qt Quick Controls");
        QCOMPARE(m_page->findChild<QObject *>(QStringLiteral("movedServerBanner")), nullptr);
    }

    // Runs after the case above: once loaded, the libraries stay.
    void aMovedServerStillShowsTheBanner()
    {
        status().onServerMoved(movedServer());
        QObject *banner = nullptr;
        QTRY_VERIFY((banner = m_page->findChild<QObject *>(QStringLiteral("movedServerBanner"))) != nullptr);
        QVERIFY(banner->property("visible").toBool());
        QVERIFY(m_page->findChild<QObject *>(QStringLiteral("movedServerFollowButton")) != nullptr);
        QVERIFY(quickControlsLoaded());

        status().onMovedServerWithdrawn();
        QTRY_COMPARE(m_page->findChild<QObject *>(QStringLiteral("movedServerBanner")), nullptr);
    }

    void cleanupTestCase()
    {
        m_page.reset();
        m_engine.reset();
    }
};

int main(int argc, char **argv)
{
    vezed::VeZedPlugin::regTypes("VeZED", false);
    PageHost host(argc, argv);
    RootPageLoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RootPageLoadTest.moc"
