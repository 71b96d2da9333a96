// The operators' session on its own, with clocks the test moves: a working directory without
// operators is the panel as it always was; with operators it starts locked, unlocks with a
// right PIN checked off the thread, refuses tries after wrong ones (also over a restart), counts
// down and locks when unattended, and journals all of it without a PIN.
#include "vezed/operators/OperatorSession.h"

#include "vezed/operators/OperatorsFile.h"
#include "vezed/operators/PinHash.h"
#include "vezed/operators/PinLockoutFile.h"

#include "EventLoopWait.h"
#include "FileBytes.h"

#include "vxrecords/JournalExport.h"
#include "vxrecords/JournalVerifier.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>

using vezed::OperatorAction;
using vezed::OperatorRole;
using vezed::OperatorSession;
using Result = vezed::OperatorSession::UnlockResult;

// Lets QVariant hold UnlockResult, so the spy's arguments can be read back with value<Result>().
Q_DECLARE_METATYPE(vezed::OperatorSession::UnlockResult)

namespace {

// Cheap costs: the rules are the same, the test need not spend the default's memory.
constexpr vezed::PinHashCost CHEAP{10, 8, 1};
// One bound for every wait: PIN answers and journal polls alike.
constexpr int WAIT_MS = 30'000;
// A wrong PIN the journal and the lock-out file must never hold.
const QString WRONG_PIN = QStringLiteral("73914");

// Every action, a write needing the element's default role.
constexpr OperatorAction ACTIONS[] = {OperatorAction::Write,          OperatorAction::OpenSettings,
                                      OperatorAction::SaveSettings,   OperatorAction::TrustKey,
                                      OperatorAction::InstallProject, OperatorAction::FollowMovedServer};

// One operator per role, each with its own PIN hashed at the cheap cost; the roster is saved where
// startSession loads it.
void writeRoster(const QString &path)
{
    vezed::OperatorRoster roster;
    QVERIFY(roster.add({"anna", OperatorRole::Engineer, vezed::hashPin("482913", CHEAP)}).empty());
    QVERIFY(roster.add({"bob", OperatorRole::Operator, vezed::hashPin("1111", CHEAP)}).empty());
    QVERIFY(roster.add({"carl", OperatorRole::Viewer, vezed::hashPin("2222", CHEAP)}).empty());
    QVERIFY(vezed::OperatorsFile::save(path, roster));
}

// The journal's records as "kind operator data", oldest first.
QStringList journalRecords(const QString &folder)
{
    // Exports the whole journal as CSV into memory; any exception, such as while the folder does
    // not exist yet, gives an empty list so waitForJournal simply polls again.
    std::ostringstream out;
    try {
        vxrecords::exportJournal(folder.toStdString(), {}, vxrecords::JournalExportFormat::Csv, out);
    } catch (const std::exception &) {
        return {};
    }
    QStringList records;
    // Rows end in CRLF; empty pieces are dropped, and row 0, the header, is skipped below.
    const QStringList rows = QString::fromStdString(out.str()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // seq,time,"kind","operator","data"
        QStringList cells = rows[i].split(QLatin1Char(','));
        // Drops seq and time; joining the rest with spaces and stripping quotes gives "unlock bob
        // role=operator", and a record without fields ends in a space.
        cells.remove(0, 2);
        records.append(cells.join(QLatin1Char(' ')).remove(QLatin1Char('"')));
    }
    return records;
}

} // namespace

// init gives each test a fresh directory and fresh clock values, so no roster, journal or lock-out
// carries from one test into the next.
class OperatorSessionTest : public QObject {
    Q_OBJECT

private:
    // A working directory for the panel, and a session on it whose clocks the test moves.
    std::unique_ptr<OperatorSession> startSession()
    {
        auto session = std::make_unique<OperatorSession>();
        // The clocks are set before load(), so whatever load() reads against the time already sees
        // the test's clocks.
        session->setClocks([this] { return m_wallMs; }, [this] { return m_steadyMs; });
        session->load(operatorsPath(), journalPath());
        return session;
    }
    QString operatorsPath() const { return m_dir->filePath(QStringLiteral("operators.json")); }
    QString journalPath() const { return m_dir->filePath(QStringLiteral("journal")); }
    QString lockoutPath() const { return m_dir->filePath(QLatin1String(vezed::PinLockoutFile::FILE_NAME)); }

    // The answer to one try, waited for.
    static QPair<Result, int> tryPin(OperatorSession &session, const QString &name, const QString &pin)
    {
        QSignalSpy answers(&session, &OperatorSession::unlockFinished);
        session.unlock(name, pin);
        // The answer may come inside unlock() itself, and wait() only waits for a new signal, so
        // it waits only when none has come yet; a timeout gives Unavailable with -1 seconds.
        if (answers.isEmpty() && !answers.wait(WAIT_MS)) {
            return {Result::Unavailable, -1};
        }
        // The result, then the seconds of lock-out left, 0 where none applies.
        return {answers.at(0).at(0).value<Result>(), answers.at(0).at(1).toInt()};
    }

    void waitForJournal(int records)
    {
        // At least, not exactly, this many; on a timeout the records found are printed.
        QVERIFY2(vezedtest::waitUntil([&] { return journalRecords(journalPath()).size() >= records; }, WAIT_MS),
                 qPrintable(journalRecords(journalPath()).join(QLatin1Char('\n'))));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Returned by the session's wall clock, which the lock-out times follow.
    std::int64_t m_wallMs = 0;
    // Returned by the session's steady clock, which the idle time follows.
    std::int64_t m_steadyMs = 0;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Fixed starting points; the tests only move them forward.
        m_wallMs = 1'800'000'000'000;
        m_steadyMs = 5'000'000;
    }

    void withoutOperatorsNothingIsRefusedLockedOrKept()
    {
        auto session = startSession();
        QVERIFY(!session->operatorsExist());
        QVERIFY(!session->locked());
        QCOMPARE(session->role(), OperatorRole::Engineer);
        QSignalSpy refused(session.get(), &OperatorSession::refused);
        // With no operators, no action is refused, and the refused signal stays silent.
        for (const OperatorAction action : ACTIONS) {
            QVERIFY(session->refusal(action).isEmpty());
        }
        QVERIFY(session->refusal(OperatorAction::Write, int(OperatorRole::Engineer)).isEmpty());
        QCOMPARE(refused.count(), 0);
        QCOMPARE(tryPin(*session, "anna", "482913").first, Result::Unavailable);

        session->setIdleMinutes(1);
        // Ten minutes past a one-minute idle time.
        m_steadyMs += 10 * 60'000;
        session->updateIdle();
        QVERIFY(!session->locked());
        QCOMPARE(session->lockCountdown(), 0);
        // The session is destroyed first; then neither a journal folder nor a lock-out file may
        // exist.
        session.reset();
        QVERIFY(!QDir(journalPath()).exists());
        QVERIFY(!QFile::exists(lockoutPath()));
    }

    void startsLockedAsViewerAndTheRightPinUnlocksWithItsRole()
    {
        writeRoster(operatorsPath());
        auto session = startSession();
        QSignalSpy changed(session.get(), &OperatorSession::changed);
        QVERIFY(session->operatorsExist());
        QVERIFY(session->locked());
        QCOMPARE(session->role(), OperatorRole::Viewer);
        QCOMPARE(session->operatorName(), QString());
        QCOMPARE(session->operatorNames(), QStringList({"anna", "bob", "carl"}));

        // Bob unlocks a locked panel; anna then unlocks over bob's session without a lock between.
        QCOMPARE(tryPin(*session, "bob", "1111").first, Result::Accepted);
        QVERIFY(!session->locked());
        QCOMPARE(session->operatorName(), QString("bob"));
        QCOMPARE(session->role(), OperatorRole::Operator);
        QVERIFY(changed.count() >= 1);

        QCOMPARE(tryPin(*session, "anna", "482913").first, Result::Accepted);
        QCOMPARE(session->role(), OperatorRole::Engineer);
        // A lock by call is journaled with reason=button, under anna, who unlocked last.
        session->lock();
        QVERIFY(session->locked());
        QCOMPARE(session->role(), OperatorRole::Viewer);
        waitForJournal(3);
        QCOMPARE(journalRecords(journalPath()),
                 QStringList({"unlock bob role=operator", "unlock anna role=engineer", "lock anna reason=button"}));
    }

    // Five wrong tries one wall second apart lock out for 30 s; 10 s later 20 s remain; 20 s after
    // that the lock-out is over and the sixth wrong try in a row earns 60 s, double; once those 60
    // s pass the right PIN is accepted and the count starts again.
    void wrongPinsAreRefusedForLongerAndLongerAndJournaledWithoutThePin()
    {
        writeRoster(operatorsPath());
        auto session = startSession();
        // An unknown name is only a wrong PIN, and counts like one.
        const QStringList names{"bob", "nobody", "bob", "bob"};
        for (const QString &name : names) {
            QCOMPARE(tryPin(*session, name, WRONG_PIN), qMakePair(Result::WrongPin, 0));
            m_wallMs += 1000;
        }
        QCOMPARE(tryPin(*session, "bob", WRONG_PIN), qMakePair(Result::LockedOut, 30));
        // While refused even the right PIN is not looked at.
        m_wallMs += 10'000;
        QCOMPARE(tryPin(*session, "bob", "1111"), qMakePair(Result::LockedOut, 20));
        QVERIFY(session->locked());
        m_wallMs += 20'000;
        QCOMPARE(tryPin(*session, "bob", WRONG_PIN), qMakePair(Result::LockedOut, 60));
        m_wallMs += 60'000;
        QCOMPARE(tryPin(*session, "bob", "1111").first, Result::Accepted);
        // A right PIN starts over.
        QCOMPARE(tryPin(*session, "bob", WRONG_PIN), qMakePair(Result::WrongPin, 0));

        // Ten records: the right PIN tried during the lock-out leaves none, and each lock-out
        // follows the failed try that caused it.
        waitForJournal(10);
        QCOMPARE(
            journalRecords(journalPath()),
            QStringList({"pin-failed bob ", "pin-failed nobody ", "pin-failed bob ", "pin-failed bob ",
                         "pin-failed bob ", "pin-lockout bob seconds=30; wrongInARow=5", "pin-failed bob ",
                         "pin-lockout bob seconds=60; wrongInARow=6", "unlock bob role=operator", "pin-failed bob "}));
        session.reset();
        // Every day file's raw bytes are searched for the wrong PIN.
        for (const QString &file : QDir(journalPath()).entryList(QDir::Files)) {
            QVERIFY(!vezedtest::readBytes(QDir(journalPath()).filePath(file)).contains(WRONG_PIN.toLatin1()));
        }
        QVERIFY(vxrecords::verifyJournal(journalPath().toStdString()).intact());
    }

    void writesWhileTheJournalFailsFollowTheSetting_data()
    {
        QTest::addColumn<bool>("writesGoOn");
        QTest::newRow("writes go on") << true;
        QTest::newRow("writes refused") << false;
    }
    // The journal turns failing without any record made by the test, and bob still unlocks.
    void writesWhileTheJournalFailsFollowTheSetting()
    {
        QFETCH(bool, writesGoOn);
        writeRoster(operatorsPath());
        // A file where the journal's folder should be: nothing can be written.
        QFile blocker(journalPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto session = startSession();
        session->setWritesOnJournalFailure(writesGoOn);
        QVERIFY(vezedtest::waitUntil([&] { return session->journal().failing(); }, WAIT_MS));
        QCOMPARE(tryPin(*session, "bob", "1111").first, Result::Accepted);

        const int operatorRole = int(OperatorRole::Operator);
        // The write is asked about with the element's role as Operator; with the setting off, the
        // refusal must quote the journal's problem.
        const QString refusal = session->refusal(OperatorAction::Write, operatorRole);
        QCOMPARE(refusal.isEmpty(), writesGoOn);
        if (!writesGoOn) {
            QVERIFY(refusal.contains(session->journal().problem()));
        }

        // Once it can be written again, writes go on: a refused write tries the journal anew.
        QVERIFY(QFile::remove(journalPath()));
        if (writesGoOn) {
            // With writes allowed, no refusal would try the journal again, so a record is made
            // directly.
            session->journal().record(QStringLiteral("lock"), QString(), {});
        } else {
            QVERIFY(!session->refusal(OperatorAction::Write, operatorRole).isEmpty());
        }
        QVERIFY(vezedtest::waitUntil([&] { return !session->journal().failing(); }, WAIT_MS));
        QVERIFY(session->refusal(OperatorAction::Write, operatorRole).isEmpty());
    }

    // Five wrong tries at one wall time lock anna out for 30 s, and that lock-out is saved to the
    // lock-out file.
    void aLockOutOutlivesARestart()
    {
        writeRoster(operatorsPath());
        {
            auto session = startSession();
            for (int i = 0; i < 5; ++i) {
                tryPin(*session, "anna", WRONG_PIN);
            }
        }
        QVERIFY(!vezedtest::readBytes(lockoutPath()).contains(WRONG_PIN.toLatin1()));
        // Neither group nor others may read the lock-out file.
        QCOMPARE(QFile(lockoutPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // Twelve seconds on, a new session reads the saved lock-out: 30 − 12 = 18 s left, and the
        // right PIN is not looked at.
        m_wallMs += 12'000;
        {
            auto session = startSession();
            QCOMPARE(tryPin(*session, "anna", "482913"), qMakePair(Result::LockedOut, 18));
            m_wallMs += 18'000;
            // The next wrong PIN after the lock-out doubles it, as without the restart.
            QCOMPARE(tryPin(*session, "anna", WRONG_PIN), qMakePair(Result::LockedOut, 60));
            m_wallMs += 60'000;
            QCOMPARE(tryPin(*session, "anna", "482913").first, Result::Accepted);
        }
        // A third start after the accepted PIN: the count has started over, so one wrong try is
        // only WrongPin.
        auto session = startSession();
        QCOMPARE(tryPin(*session, "anna", WRONG_PIN), qMakePair(Result::WrongPin, 0));
    }

    void aKeptLockOutNeverOutlastsTheLongestFromNow()
    {
        writeRoster(operatorsPath());
        // A lock-out saved to end a year from now is cut to 15 minutes from now: 900 s.
        QVERIFY(vezed::PinLockoutFile::save(lockoutPath(), {9, m_wallMs + 365LL * 86'400'000}));
        auto session = startSession();
        QCOMPARE(tryPin(*session, "anna", "482913"), qMakePair(Result::LockedOut, 15 * 60));
    }

    // With one idle minute: at 59 999 ms idle there is no countdown; at 60 000 it shows 20; 500 ms
    // later 19.5 s are left and still show as 20, rounded up; at 1000 ms it shows 19.
    void anUnattendedPanelCountsDownThenLocksAndATouchDismisses()
    {
        writeRoster(operatorsPath());
        auto session = startSession();
        session->setIdleMinutes(1);
        QCOMPARE(tryPin(*session, "bob", "1111").first, Result::Accepted);
        QSignalSpy countdown(session.get(), &OperatorSession::lockCountdownChanged);
        // A bare QObject with the session as its event filter, so events sent to it reach the
        // session.
        QObject window;
        window.installEventFilter(session.get());

        m_steadyMs += 59'999;
        session->updateIdle();
        QCOMPARE(session->lockCountdown(), 0);
        m_steadyMs += 1;
        session->updateIdle();
        QCOMPARE(session->lockCountdown(), 20);
        m_steadyMs += 500;
        session->updateIdle();
        QCOMPARE(session->lockCountdown(), 20);
        m_steadyMs += 500;
        session->updateIdle();
        QCOMPARE(session->lockCountdown(), 19);

        // A key press in the window is someone at the panel; the countdown goes at once.
        QEvent press(QEvent::KeyPress);
        QCoreApplication::sendEvent(&window, &press);
        QCOMPARE(session->lockCountdown(), 0);
        QVERIFY(!session->locked());

        // A pointer moving alone is nobody.
        m_steadyMs += 60'000;
        // Another full minute since the key press starts the countdown again at 20; the mouse move
        // after it leaves the countdown running.
        session->updateIdle();
        QEvent move(QEvent::MouseMove);
        QCoreApplication::sendEvent(&window, &move);
        QCOMPARE(session->lockCountdown(), 20);
        m_steadyMs += 19'999;
        session->updateIdle();
        // 1 ms left still shows as 1; the last millisecond locks.
        QCOMPARE(session->lockCountdown(), 1);
        QVERIFY(!session->locked());
        m_steadyMs += 1;
        session->updateIdle();
        QVERIFY(session->locked());
        QCOMPARE(session->lockCountdown(), 0);
        // The countdown signal first carried 20 and last 0.
        QCOMPARE(countdown.first().at(0).toInt(), 20);
        QCOMPARE(countdown.last().at(0).toInt(), 0);
        waitForJournal(2);
        // Bob's unlock, then the idle lock.
        QCOMPARE(journalRecords(journalPath()).last(), QString("lock bob reason=idle"));
    }

    // With the real clocks, after the single updateIdle() call only the session's own timer can
    // move the countdown and lock.
    void theIdleTimerLocksWithoutAnyoneLooking()
    {
        writeRoster(operatorsPath());
        auto session = std::make_unique<OperatorSession>();
        session->load(operatorsPath(), journalPath());
        QCOMPARE(tryPin(*session, "bob", "1111").first, Result::Accepted);
        // The real clocks: a minute's idle time is too long to wait, so it is shortened by
        // starting the count a minute ago.
        std::int64_t shift = 0;
        session->setClocks([] { return QDateTime::currentMSecsSinceEpoch(); },
                           [&shift] {
                               return std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count() +
                                      shift;
                           });
        session->setIdleMinutes(1);
        // The steady clock jumps so the idle time reads as 1500 ms short of the lock, which the
        // countdown shows as 2, rounded up.
        shift = 60'000 + vezed::IdleLock::COUNTDOWN_MS - 1500;
        session->updateIdle();
        QCOMPARE(session->lockCountdown(), 2);
        // QTRY polls while running the event loop, which lets the session's timer fire.
        QTRY_COMPARE_WITH_TIMEOUT(session->lockCountdown(), 1, WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(session->locked(), WAIT_MS);
    }

    void anIdleTimeOfZeroNeverLocks()
    {
        writeRoster(operatorsPath());
        auto session = startSession();
        session->setIdleMinutes(0);
        QCOMPARE(tryPin(*session, "bob", "1111").first, Result::Accepted);
        // Thirty days of steady time; with 0 minutes the panel stays unlocked and no countdown
        // starts.
        m_steadyMs += 30LL * 86'400'000;
        session->updateIdle();
        QVERIFY(!session->locked());
        QCOMPARE(session->lockCountdown(), 0);
    }

    void anUnusableOperatorsDocumentLocksForGood()
    {
        QFile file(operatorsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A document cut off in the middle of its first operator.
        file.write("{\"version\": 1, \"operators\": [{\"name\": \"anna\"");
        file.close();
        auto session = startSession();
        // An unreadable document still counts as operators existing, so the panel stays locked and
        // names the file by its absolute path; no PIN can unlock it and writes are refused.
        QVERIFY(session->operatorsExist());
        QVERIFY(session->locked());
        QVERIFY(session->problem().contains(QFileInfo(operatorsPath()).absoluteFilePath()));
        QVERIFY(session->problem().contains("remove the file"));
        QCOMPARE(tryPin(*session, "anna", "482913").first, Result::Unavailable);
        QVERIFY(!session->refusal(OperatorAction::Write).isEmpty());
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(OperatorSessionTest)
#include "OperatorSessionTest.moc"
