// Who may do what at the panel, through the program's own entries: the application object with
// its operators' session, the status object, the Storage wired to a connection against the
// simulator. For each role (and a locked panel) every action is tried and either takes effect
// or is refused with nothing done: a refused write never reaches the simulator's request log.
// Run again with --without-operators in a working directory without operators.json, where
// everything is allowed as before operators existed.
#include "ConnectionTestSupport.h"

#include "vezed/app/System.h"
#include "vezed/app/VeZED.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/connection/StorageLink.h"
#include "vezed/connection/Variable.h"
#include "vezed/operators/PinHash.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/projects/UserProjectDownloader.h"
#include "vezed/settings/Config.h"
#include "vezed/settings/SettingsNavigator.h"

#include "EventLoopWait.h"
#include "FileBytes.h"
#include "OperatorAppTestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using vezed::Variable;
using vezed::VeZED;

namespace {

// The simulator's plant: one user, op with secret, whom the connection logs in as, and one integer
// Tank.Level from 0 to 1000 starting at 20. Every value the tests write (101 upward, 201 upward)
// lies inside that range, so only a role can stop it.
const char *const PLANT = R"({"demo": false,
    "users": [{"name": "op", "password": "secret"}],
    "variables": [{"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"}]})";

// Cheap costs: the rules are the same, the test need not spend the default's memory.
constexpr int WAIT_MS = 20'000;
// The page every wizard check starts from. While it is the current source, a pushed settings page
// that does not become the source shows a refusal.
const QUrl PROJECT_PAGE(QStringLiteral("qrc:/operator-role-table/main.qml"));
// A minisign public key line; only its being new matters here.
const QString NEW_KEY = QStringLiteral("RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3");

// Chooses which rows the data tables offer and what the application's operator state must match;
// main passes it along with the operators.
bool g_withOperators = true;

vezed::System &theSystem()
{
    // Every program object the tests use is reached through the running application, which must be
    // a vezed::System; qobject_cast gives null for anything else.
    return *qobject_cast<vezed::System *>(QCoreApplication::instance());
}

// Someone at the panel, given as the name and PIN that unlock takes; they must match an operator
// that main registers.
struct Person {
    QString name; // empty: nobody, the panel locked
    QString pin;
};

} // namespace

// Lets Person travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Person)

class OperatorRoleTableTest : public QObject {
    Q_OBJECT

private:
    // Puts `person` at the panel through the status object.
    void becomes(const Person &person)
    {
        VeZED &status = *theSystem().getVeZED();
        // Locking first gives every row the same start. Without operators the lock does not hold,
        // and the next check asserts exactly that.
        status.lock();
        QVERIFY(status.getLocked() == g_withOperators);
        // An empty name means the row is about the locked panel, so nobody is unlocked.
        if (person.name.isEmpty()) {
            return;
        }
        // The spy must exist before unlock so that an answer given at once is still caught.
        QSignalSpy answered(&status, &VeZED::unlockFinished);
        status.unlock(person.name, person.pin);
        QVERIFY(answered.wait(WAIT_MS));
        // First emission, first argument: the unlock result, which must be an acceptance.
        QCOMPARE(answered.at(0).at(0).value<VeZED::UnlockResult>(), VeZED::UNLOCKRESULT_ACCEPTED);
        QCOMPARE(status.getOperatorName(), person.name);
    }

    // Counts the requests from index `from` on that carry a set( call, that is, writes that went
    // out to the simulator. With from 10 and a log of 14, it looks at four entries.
    std::size_t setRequestsSince(std::size_t from)
    {
        std::size_t sets = 0;
        const std::vector<std::string> requests = m_server->requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            sets += requests[i].find("set(") != std::string::npos ? 1 : 0;
        }
        return sets;
    }

    // Writes `value` to the element, as a page does, and says whether it reached the server.
    bool writeReaches(Variable &element, int value)
    {
        // The log length before the write, so only the requests that follow it are looked at.
        const std::size_t before = m_server->requests().size();
        element.setProperty("value", value);
        if (element.getWriteStatus() == Variable::WRITE_NOT_SENT) {
            // Reported as reaching so that a row expecting a refusal fails: a refusal must come
            // with a reason.
            if (element.getWriteProblem().isEmpty()) {
                qWarning("refused without a reason");
                return true;
            }
            // A few more cycles, and still nothing may have gone out.
            const bool cycled =
                vezedtest::waitUntil([&] { return m_server->requests().size() >= before + 4; }, WAIT_MS);
            if (!cycled) {
                qWarning("the connection stopped asking the server");
            }
            // A refusal is believed only if three things hold: the connection went on asking (four
            // more requests, e.g. from 10 to 14), none of them was a set, and the server does not
            // hold the written value. Any other outcome counts as reaching.
            return !cycled || setRequestsSince(before) != 0 ||
                   m_server->variables().read("Tank.Level").value_or("") == std::to_string(value);
        }
        // An accepted write must be confirmed as sent, by exactly one set request and the server
        // now holding the value, e.g. 101 in the first row.
        if (!vezedtest::waitUntil([&] { return element.getWriteStatus() == Variable::WRITE_SENT; }, WAIT_MS)) {
            return false;
        }
        return setRequestsSince(before) == 1 &&
               m_server->variables().read("Tank.Level").value_or("") == std::to_string(value);
    }

    // Says whether the settings page opens from the project page: a refused push leaves the
    // project page as the source.
    bool wizardOpens()
    {
        vezed::gui::UndoManager &pages = *theSystem().getUndoManager();
        // An empty stack with the project page as source, so the outcome does not depend on an
        // earlier row.
        pages.clearStack();
        pages.setSource(PROJECT_PAGE);
        if (pages.getSource() != PROJECT_PAGE) {
            return false;
        }
        pages.push(vezed::SettingsNavigator::getApplicationSettingsPage(), QJSValue(), QJSValue());
        return pages.getSource() == vezed::SettingsNavigator::getApplicationSettingsPage();
    }

    // Saves NEW_KEY as the publisher key of the named profile. Trust counts only if the save
    // reports success and the key is in the profile file; a disagreement between the two is
    // logged.
    static bool keyTrusted(const QString &profileName)
    {
        vezed::profiles::ProfileConfig profile;
        profile.setProjectPublisherKey(NEW_KEY);
        const bool saved = profile.save(profileName);
        const bool inFile = vezedtest::readBytes(vezed::profiles::ProfileConfig::getProfileFilePath(profileName))
                                .contains(NEW_KEY.toLatin1());
        if (saved != inFile) {
            qWarning("the save said %d, the file says %d", saved, inFile);
        }
        return saved && inFile;
    }

    // Tries to install a project: an allowed run is running right after download(), a refused one
    // is not. cancel() and the wait for it to stop leave no run behind for the next row.
    static bool projectInstallStarts()
    {
        vezed::UserProjectDownloader downloader;
        // Nobody listens there: an allowed run ends at once with a failed download.
        downloader.setDescriptorUrl(QStringLiteral("http://127.0.0.1:9/projects/demo.xml"));
        downloader.setDescriptorLocalPath(QDir::current().filePath(QStringLiteral("projdesc.xml")));
        downloader.setProjectLocalDir(QDir::current().filePath(QStringLiteral("project")));
        downloader.setProjectName(QStringLiteral("demo"));
        downloader.download();
        const bool started = downloader.getRunning();
        downloader.cancel();
        const bool ended = vezedtest::waitUntil([&] { return !downloader.getRunning(); }, WAIT_MS);
        return started && ended;
    }

    // Saves a window width and checks config.qml for it. Each row uses its own width (1001, 1002,
    // ...) so an earlier row's file cannot answer for this one.
    static bool settingsSaved(uint width)
    {
        vezed::Config &config = *theSystem().getConfig();
        config.setWndWidth(width);
        const bool saved = config.saveSettings();
        const bool inFile = vezedtest::readBytes(QStringLiteral("config.qml"))
                                .contains(QByteArray("wndWidth: ") + QByteArray::number(width));
        if (saved != inFile) {
            qWarning("the save said %d, the file says %d", saved, inFile);
        }
        return saved && inFile;
    }

    // Poses a moved-server question and tries to follow it. Dismissing it afterwards leaves no
    // question for the next row.
    static bool movedServerFollowed()
    {
        VeZED &status = *theSystem().getVeZED();
        status.onServerMoved({"plant", "uid-1", "10.0.0.1", "4000", "10.0.0.2", "4000", 1});
        // The spy is made after the question is posed, so only the follow's signal is counted.
        QSignalSpy followed(&status, &VeZED::movedServerFollowed);
        status.followMovedServer();
        // A refusal keeps the question; a follow moves once its record is kept.
        const bool went = status.getMovedServer().isEmpty() && (followed.count() == 1 || followed.wait(WAIT_MS));
        status.dismissMovedServer();
        return went;
    }

    // The simulator, the connection to it and the Tank.Level element, shared by every test
    // function and built once in initTestCase.
    std::unique_ptr<vezedtest::WatchedServer> m_server;
    std::unique_ptr<vezed::Connection> m_connection;
    std::unique_ptr<Variable> m_level;

private slots:
    // Connects to a fresh simulator as op and waits until the element's quality is good, so every
    // later write has a live connection to go through.
    void initTestCase()
    {
        // The application must agree with the mode the test runs in: operators exist exactly when
        // g_withOperators is set.
        QCOMPARE(theSystem().getVeZED()->getOperatorsExist(), g_withOperators);
        m_server = std::make_unique<vezedtest::WatchedServer>(PLANT);
        vezedtest::ConnectionSettings settings;
        settings.port = m_server->portText();
        // A 50 ms cycle keeps the request log growing, which writeReaches relies on to judge a
        // refusal.
        settings.intervalMs = 50;
        settings.userName = QStringLiteral("op");
        settings.password = QStringLiteral("secret");
        m_connection = vezedtest::makeConnection(settings);
        // Wires the program's Storage to this connection, the path m_level's reads and writes are
        // expected to take.
        vezed::linkStorageToConnection(*theSystem().getStorage(), *m_connection);
        m_level = std::make_unique<Variable>();
        m_level->setName(QStringLiteral("Tank.Level"));
        m_connection->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_level->getQuality(), Variable::QUALITY_GOOD, WAIT_MS);
    }

    void cleanupTestCase()
    {
        // The connection goes first, before the element and the simulator it works against.
        m_connection.reset();
        m_level.reset();
        m_server.reset();
    }

    // One row per role. The six flags follow the order of the actions in roleTable, each saying
    // whether that action must take effect.
    void roleTable_data()
    {
        QTest::addColumn<Person>("person");
        QTest::addColumn<VeZED::Role>("role");
        // write (with the element's default role), open the wizard, trust a key, install a
        // project, save the settings, follow a moved server
        QTest::addColumn<QVector<bool>>("allowed");
        // Without operators only one row exists: the application reports the engineer role and
        // everything is allowed.
        if (!g_withOperators) {
            QTest::newRow("no operators")
                << Person() << VeZED::ROLE_ENGINEER << QVector<bool>{true, true, true, true, true, true};
            return;
        }
        // A locked panel reports the viewer role and, like a viewer, may do none of the six.
        QTest::newRow("locked") << Person() << VeZED::ROLE_VIEWER
                                << QVector<bool>{false, false, false, false, false, false};
        QTest::newRow("viewer") << Person{"carl", "2222"} << VeZED::ROLE_VIEWER
                                << QVector<bool>{false, false, false, false, false, false};
        // An operator may only write; every other action needs an engineer.
        QTest::newRow("operator") << Person{"bob", "1111"} << VeZED::ROLE_OPERATOR
                                  << QVector<bool>{true, false, false, false, false, false};
        QTest::newRow("engineer") << Person{"anna", "482913"} << VeZED::ROLE_ENGINEER
                                  << QVector<bool>{true, true, true, true, true, true};
    }

    void roleTable()
    {
        QFETCH(Person, person);
        QFETCH(VeZED::Role, role);
        QFETCH(QVector<bool>, allowed);
        becomes(person);
        VeZED &status = *theSystem().getVeZED();
        QCOMPARE(status.getOperatorRole(), role);
        QCOMPARE(status.getLocked(), g_withOperators && person.name.isEmpty());
        // Made after becomes(), so only refusals of the actions below are counted.
        QSignalSpy refusals(&status, &VeZED::operatorActionRefused);

        // Counts rows across calls so each row uses different values: row 1 writes 101, trusts
        // profile trusting-1 and saves width 1001.
        static int row = 0;
        ++row;
        // The actions run in the order the data columns list them, each returning whether it took
        // effect.
        const QVector<bool> done{writeReaches(*m_level, 100 + row),
                                 wizardOpens(),
                                 keyTrusted(QStringLiteral("trusting-%1").arg(row)),
                                 projectInstallStarts(),
                                 settingsSaved(1000 + row),
                                 movedServerFollowed()};
        static const char *const actions[] = {"write",
                                              "open the wizard",
                                              "trust a key",
                                              "install a project",
                                              "save the settings",
                                              "follow a moved server"};
        QStringList wrong;
        // Collects every mismatch, e.g. "write refused", so one failure names them all.
        for (qsizetype i = 0; i < done.size(); ++i) {
            if (done[i] != allowed[i]) {
                wrong.append(QStringLiteral("%1 %2").arg(actions[i], done[i] ? "allowed" : "refused"));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        // Each refused action must announce itself once: the operator row expects five refusals,
        // the engineer row none.
        QCOMPARE(refusals.count(), static_cast<int>(allowed.count(false)));
    }

    // Pairs a person with the write role set on the element; a locked panel may still write an
    // element open to viewers.
    void writeRoleTable_data()
    {
        QTest::addColumn<Person>("person");
        QTest::addColumn<Variable::WriteRole>("writeRole");
        QTest::addColumn<bool>("allowed");
        if (!g_withOperators) {
            QTest::newRow("no operators, engineer's element") << Person() << Variable::WRITEROLE_ENGINEER << true;
            return;
        }
        QTest::newRow("locked, viewer's element") << Person() << Variable::WRITEROLE_VIEWER << true;
        QTest::newRow("locked, operator's element") << Person() << Variable::WRITEROLE_OPERATOR << false;
        QTest::newRow("viewer, viewer's element") << Person{"carl", "2222"} << Variable::WRITEROLE_VIEWER << true;
        QTest::newRow("operator, engineer's element") << Person{"bob", "1111"} << Variable::WRITEROLE_ENGINEER << false;
        QTest::newRow("engineer, engineer's element")
            << Person{"anna", "482913"} << Variable::WRITEROLE_ENGINEER << true;
    }

    void writeRoleTable()
    {
        QFETCH(Person, person);
        QFETCH(Variable::WriteRole, writeRole);
        QFETCH(bool, allowed);
        becomes(person);
        // The element's own write role decides who may write it, apart from the panel actions
        // tested in roleTable.
        m_level->setWriteRole(writeRole);
        // Each row writes its own value, 202 and upward, so a value left on the server by an
        // earlier row does not pass as written.
        static int value = 200;
        QCOMPARE(writeReaches(*m_level, ++value), allowed);
        // Back to the operator role, so later writes meet the element as roleTable did.
        m_level->setWriteRole(Variable::WRITEROLE_OPERATOR);
    }

    // Going back through the undo stack into the settings page is treated as opening it. An
    // operator's pop is refused and the stack stays; an engineer's pop reaches the page.
    void backIntoTheWizardIsOpeningIt()
    {
        if (!g_withOperators) {
            QSKIP("needs operators");
        }
        vezed::gui::UndoManager &pages = *theSystem().getUndoManager();
        becomes({"anna", "482913"});
        pages.clearStack();
        pages.setSource(PROJECT_PAGE);
        // Stack: project page, settings page, project page on top. It is built by an engineer, who
        // may open the settings page.
        pages.push(vezed::SettingsNavigator::getApplicationSettingsPage(), QJSValue(), QJSValue());
        pages.push(PROJECT_PAGE, QJSValue(), QJSValue());
        QCOMPARE(pages.getSource(), PROJECT_PAGE);
        becomes({"bob", "1111"});
        // As operator the pop is refused: the source stays and the entry is kept, so it can still
        // be popped.
        pages.pop();
        QCOMPARE(pages.getSource(), PROJECT_PAGE);
        QVERIFY(pages.getCanPop());
        becomes({"anna", "482913"});
        pages.pop();
        QCOMPARE(pages.getSource(), vezed::SettingsNavigator::getApplicationSettingsPage());
    }
};

// Registers three operators whose names and PINs are the ones the data rows unlock with;
// g_withOperators is passed along with them.
int main(int argc, char **argv)
{
    return vezedtest::execWithOperators<OperatorRoleTableTest>(argc, argv,
                                                               {{"anna", vezed::OperatorRole::Engineer, "482913"},
                                                                {"bob", vezed::OperatorRole::Operator, "1111"},
                                                                {"carl", vezed::OperatorRole::Viewer, "2222"}},
                                                               g_withOperators);
}

#include "OperatorRoleTableTest.moc"
