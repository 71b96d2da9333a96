// The operators' panel inside a real application object whose working directory has two
// operators (Ada, Engineer, PIN 2468; Bob, Operator, PIN 1357), a one-minute idle time and
// clocks that stand still until the test moves them (TestClocks.advance), so the idle countdown
// and the lock-out are reached without waiting for them.
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/operators/OperatorsFile.h"
#include "vezed/operators/PinHash.h"
#include "vezed/support/Paths.h"

#include "WorkingDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdint>

namespace {

// The hash's costs kept low: the test checks many PINs.
constexpr vezed::PinHashCost CHEAP{10, 8, 1};

class TestClocks : public QObject {
    Q_OBJECT

public:
    explicit TestClocks(vezed::OperatorSession &session) : m_session(session)
    {
        session.setClocks([this] { return m_wallMs; }, [this] { return m_steadyMs; });
    }

    // Both clocks move on by `ms`, and the session looks at its idle time at once.
    Q_INVOKABLE void advance(int ms)
    {
        m_wallMs += ms;
        m_steadyMs += ms;
        m_session.updateIdle();
    }

private:
    vezed::OperatorSession &m_session;
    std::int64_t m_wallMs = QDateTime::currentMSecsSinceEpoch();
    std::int64_t m_steadyMs = 1'000'000;
};

// Where the test saves its pictures of the panel (for the documentation), from the environment's
// VEZED_SCREENSHOT_DIR; empty, the default: none are saved.
class TestScreenshots : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    QString folder() const { return qEnvironmentVariable("VEZED_SCREENSHOT_DIR"); }
};

bool writeOperators()
{
    vezed::OperatorRoster roster;
    const bool added = roster.add({"Ada", vezed::OperatorRole::Engineer, vezed::hashPin("2468", CHEAP)}).empty() &&
                       roster.add({"Bob", vezed::OperatorRole::Operator, vezed::hashPin("1357", CHEAP)}).empty();
    return added && QDir().mkpath(vezed::getBaseDirectoryPath()) &&
           vezed::OperatorsFile::save(vezed::getBaseDirectoryPath() + QLatin1Char('/') +
                                          QLatin1String(vezed::OperatorsFile::FILE_NAME),
                                      roster);
}

} // namespace

int main(int argc, char **argv)
{
    vezedtest::WorkingDirectory workingDirectory;
    if (!workingDirectory.isValid() || !writeOperators()) {
        return 2;
    }
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(argc, argv);
    TestClocks clocks(*system.getOperatorSession());
    // Read anew with the test's clock.
    system.getConfig()->setOperatorIdleMinutes(1);
    system.getOperatorSession()->setIdleMinutes(1);
    qmlRegisterSingletonInstance("VeZEDTest", 1, 0, "TestClocks", &clocks);
    TestScreenshots screenshots;
    qmlRegisterSingletonInstance("VeZEDTest", 1, 0, "TestScreenshots", &screenshots);
    return quick_test_main(argc, argv, "vezed_operator_panel", VEZED_QUICK_TEST_DIR);
}

#include "OperatorPanelTestMain.moc"
