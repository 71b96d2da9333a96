/*
 * Qt Test cases for the page stack of UndoManager and for two behaviours of SettingsNavigator, run
 * without a GUI. Each case builds its own UndoManager and watches its signals with QSignalSpy,
 * counting emissions and checking their arguments. Popping the last page asks the application to
 * quit, so pops run inside exitCodeOf, which enters the event loop and reports whether the pop
 * ended it. Undo callbacks are real JavaScript functions from a QJSEngine that record their calls
 * in a global array or flag.
 */
#include "vezed/gui/UndoManager.h"
#include "vezed/settings/SettingsNavigator.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using vezed::gui::UndoManager;

class UndoManagerTest : public QObject {
    Q_OBJECT

private:
    // Three distinct page URLs; only whether they differ matters to the cases.
    const QUrl A{"qrc:///pages/a.qml"};
    const QUrl B{"qrc:///pages/b.qml"};
    const QUrl C{"qrc:///pages/c.qml"};
    vezedtest::LogCapture m_quiet{common::LogLevel::Critical};

    // Runs `work` inside the application's event loop; returns the code the loop ended
    // with, or -1 when nothing ended it within a second.
    static int exitCodeOf(const std::function<void()> &work)
    {
        // Queued with a zero timer so the work runs after exec has started the loop, where an exit
        // request from it can stop that loop.
        QTimer::singleShot(0, work);
        QTimer guard;
        guard.setSingleShot(true);
        // If nothing quits within a second the guard ends the loop with -1; a pop that quits
        // returns 0 first. The guard is local, so it cannot fire during a later call.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(1000);
        return QCoreApplication::exec();
    }

private slots:
    void firstPushShowsThePageAndAllowsPop()
    {
        UndoManager undo;
        QSignalSpy canPop(&undo, &UndoManager::canPopChanged);
        QSignalSpy source(&undo, &UndoManager::sourceChanged);
        QSignalSpy undoSource(&undo, &UndoManager::undoSourceChanged);
        // A null undo function and context make this a plain push.
        undo.push(A, QJSValue(), QJSValue());
        QCOMPARE(undo.getSource(), A);
        QCOMPARE(undo.getUndoSource(), QUrl());
        QCOMPARE(undo.depth(), 1);
        // canPop changes from false to true exactly once.
        QCOMPARE(canPop.count(), 1);
        QCOMPARE(canPop.at(0).at(0).toBool(), true);
        QCOMPARE(source.count(), 1);
        // With a single page there is nothing to return to, so undoSource stays empty and is not
        // announced.
        QCOMPARE(undoSource.count(), 0);
        undo.push(B, QJSValue(), QJSValue());
        QCOMPARE(canPop.count(), 1); // only the first push changes canPop
        QCOMPARE(undo.getUndoSource(), A);
    }

    void popReturnsAndRunsTheUndoFunctionWithItsContext()
    {
        QJSEngine js;
        js.globalObject().setProperty("calls", js.newArray());
        const QJSValue undoFun = js.evaluate("(function(ctx) { calls.push(ctx); })");
        UndoManager undo;
        undo.push(A, QJSValue(), QJSValue());
        // The function and context are stored with B, so popping B calls the function with "from
        // B".
        undo.push(B, undoFun, QJSValue("from B"));
        QSignalSpy before(&undo, &UndoManager::beforeUrlChanged);
        // -1 means only the guard ended the loop: popping while a page remains does not quit.
        QCOMPARE(exitCodeOf([&] { undo.pop(); }), -1); // the program keeps running
        QCOMPARE(undo.getSource(), A);
        QCOMPARE(undo.getUndoSource(), QUrl());
        QCOMPARE(undo.depth(), 1);
        QCOMPARE(js.evaluate("calls.length").toInt(), 1);
        QCOMPARE(js.evaluate("calls[0]").toString(), QString("from B"));
        QCOMPARE(before.count(), 1);
        QCOMPARE(before.at(0).at(0).toUrl(), B); // the page being left
        QCOMPARE(before.at(0).at(1).toUrl(), A); // the page being entered
    }

    void poppingTheLastItemEndsTheProgram()
    {
        UndoManager undo;
        undo.push(A, QJSValue(), QJSValue());
        QSignalSpy canPop(&undo, &UndoManager::canPopChanged);
        // Exit code 0: removing the only page asks the application to quit. canPop is not
        // announced as false until a further pop finds the stack empty.
        QCOMPARE(exitCodeOf([&] { undo.pop(); }), 0);
        QCOMPARE(undo.getSource(), QUrl());
        QCOMPARE(undo.depth(), 0);
        QCOMPARE(canPop.count(), 0);
        QCOMPARE(exitCodeOf([&] { undo.pop(); }), 0); // an empty stack ends it too
        QCOMPARE(canPop.count(), 1);
        QCOMPARE(canPop.at(0).at(0).toBool(), false);
    }

    void pushOfTheShownPageAddsAnItemSilently()
    {
        UndoManager undo;
        undo.push(A, QJSValue(), QJSValue());
        QSignalSpy source(&undo, &UndoManager::sourceChanged);
        QSignalSpy before(&undo, &UndoManager::beforeUrlChanged);
        // Pushing the page already shown adds an entry but announces no page change.
        undo.push(A, QJSValue(), QJSValue());
        QCOMPARE(undo.depth(), 2);
        QCOMPARE(source.count(), 0);
        QCOMPARE(before.count(), 0);
    }

    void clearStackKeepsThePageAndRunsNoUndo()
    {
        QJSEngine js;
        js.globalObject().setProperty("called", false);
        UndoManager undo;
        undo.push(A, js.evaluate("(function() { called = true; })"), QJSValue());
        undo.push(B, QJSValue(), QJSValue());
        QSignalSpy canPop(&undo, &UndoManager::canPopChanged);
        // Drops every entry without calling any undo function, and leaves B shown.
        undo.clearStack();
        QCOMPARE(undo.getSource(), B);
        QCOMPARE(undo.getUndoSource(), QUrl());
        QCOMPARE(undo.depth(), 0);
        QCOMPARE(canPop.count(), 1);
        QCOMPARE(js.evaluate("called").toBool(), false);
        undo.clearStack();
        QCOMPARE(canPop.count(), 1); // nothing more to clear
        // After the stack is cleared, leaving the page would exit the application.
        QVERIFY(undo.shouldExitApplication());
    }

    void settingsPagesAreRecognised()
    {
        vezed::SettingsNavigator navigator;
        // The navigator's own language page and the settings wizard count as settings pages; the
        // root page and a project file do not.
        QVERIFY(navigator.isSettingsPage(navigator.getLanguageSettingsPage()));
        QVERIFY(navigator.isSettingsPage(QUrl("qrc:///VeZED/AppSettingsWizardPage.qml")));
        QVERIFY(!navigator.isSettingsPage(QUrl("qrc:///VeZED/RootPage.qml")));
        QVERIFY(!navigator.isSettingsPage(QUrl("file:///profiles/p1/project/main.qml")));
    }

    void autoStartFlagLogsEveryCallButNotifiesOnChange()
    {
        vezedtest::LogCapture capture(common::LogLevel::Debug);
        vezed::SettingsNavigator navigator;
        QSignalSpy changed(&navigator, &vezed::SettingsNavigator::autoStartDownloadingProjectChanged);
        // One notification for the two calls shows the flag starts false: setting false again
        // announces nothing, and setting true announces once. Both calls are still logged.
        navigator.setAutoStartDownloadingProject(false);
        navigator.setAutoStartDownloadingProject(true);
        QCOMPARE(changed.count(), 1);
        const auto records = capture.records();
        QCOMPARE(records.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(vezedtest::LogCapture::textOf(records[0].line)),
                 QString("Autostart download: 0"));
        QCOMPARE(QString::fromStdString(vezedtest::LogCapture::textOf(records[1].line)),
                 QString("Autostart download: 1"));
    }
};

QTEST_GUILESS_MAIN(UndoManagerTest)
#include "UndoManagerTest.moc"
