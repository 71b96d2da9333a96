// The operator journal's service: records written on its own thread, answers back in order on
// the GUI thread, a failure said and then healed, a torn record said once at the start.
#include "vezed/operators/OperatorJournal.h"

#include "EventLoopWait.h"

#include "vxrecords/JournalVerifier.h"
#include "vxrecords/JournalWriter.h"

#include <QDateTime>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

// Each record carries its index as the value, so the 200 records all differ.
std::vector<vxrecords::JournalField> writeFields(int i)
{
    return {{"variable", "Tank.level"}, {"value", std::to_string(i)}};
}

} // namespace

class OperatorJournalTest : public QObject {
    Q_OBJECT

private slots:
    void recordsAreKeptAndAnsweredInOrder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        // Declared before the journal's scope, so the vector the callbacks write to outlives the
        // journal.
        std::vector<int> answered;
        {
            // The inner scope ends the journal before verifyJournal reads its files.
            vezed::OperatorJournal journal;
            journal.start(folder, {});
            // All 200 records are asked for without waiting between them.
            for (int i = 0; i < 200; ++i) {
                journal.record(QStringLiteral("write"), QStringLiteral("anna"), writeFields(i),
                               [&answered, i](bool kept) {
                                   QVERIFY(kept);
                                   answered.push_back(i);
                               });
            }
            QVERIFY(vezedtest::waitUntil([&] { return answered.size() == 200; }, 30'000));
            QVERIFY(!journal.failing());
        }
        // The answers must have come in the order record() was called.
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(answered[static_cast<std::size_t>(i)], i);
        }
        const vxrecords::JournalVerification verification = vxrecords::verifyJournal(folder.toStdString());
        QVERIFY(verification.intact());
        // The chain verifies and holds every one of the 200 records.
        QCOMPARE(verification.records, 200u);
    }

    // No callback and no wait: the journal is destroyed right after the last record() call, and
    // all 50 records are still expected on disk.
    void recordsAskedForBeforeTheEndAreWrittenAtTheEnd()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        {
            vezed::OperatorJournal journal;
            journal.start(folder, {});
            for (int i = 0; i < 50; ++i) {
                journal.record(QStringLiteral("write"), QStringLiteral("anna"), writeFields(i));
            }
        }
        QCOMPARE(vxrecords::verifyJournal(folder.toStdString()).records, 50u);
    }

    void aFailureIsSaidAndTheCallerHearsTheRecordWasNotKept()
    {
        QTemporaryDir dir;
        // A file where the folder should be: nothing can be written.
        const QString folder = dir.filePath(QStringLiteral("journal"));
        // Opening for writing creates an empty file at the journal's folder path.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        vezed::OperatorJournal journal;
        QSignalSpy failing(&journal, &vezed::OperatorJournal::failingChanged);
        journal.start(folder, {});
        std::optional<bool> kept;
        journal.record(QStringLiteral("lock"), QStringLiteral("anna"), {}, [&kept](bool k) { kept = k; });
        QVERIFY(vezedtest::waitUntil([&] { return kept.has_value(); }, 10'000));
        QCOMPARE(*kept, false);
        QVERIFY(journal.failing());
        QVERIFY(!journal.problem().isEmpty());
        // The change to failing is signalled once.
        QCOMPARE(failing.count(), 1);

        // Once it can be written again, the next record is kept and the failure is over.
        QVERIFY(QFile::remove(folder));
        kept.reset();
        journal.record(QStringLiteral("lock"), QStringLiteral("anna"), {}, [&kept](bool k) { kept = k; });
        QVERIFY(vezedtest::waitUntil([&] { return kept.has_value(); }, 10'000));
        QCOMPARE(*kept, true);
        QVERIFY(!journal.failing());
    }

    void aTornRecordIsSaidOnceAtTheStart()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        {
            vezed::OperatorJournal journal;
            journal.start(folder, {});
            journal.record(QStringLiteral("unlock"), QStringLiteral("anna"), {});
        }
        // The first entry the iterator gives in the journal folder, after a single record was
        // written.
        const std::filesystem::path file = *std::filesystem::directory_iterator(folder.toStdString());
        // An unfinished record is appended with no line end, as if a write had been cut short.
        std::ofstream(file, std::ios::binary | std::ios::app) << "{\"seq\":2,\"time\":\"2026-";
        // The journal is started twice on the same folder: only the first start may report the
        // torn record.
        for (int start = 0; start < 2; ++start) {
            vezed::OperatorJournal journal;
            QSignalSpy problem(&journal, &vezed::OperatorJournal::problemChanged);
            journal.start(folder, {});
            bool done = false;
            // Waiting for the record's answer lets the start's work finish before the problem
            // signals are counted.
            journal.record(QStringLiteral("lock"), QStringLiteral("anna"), {}, [&done](bool) { done = true; });
            QVERIFY(vezedtest::waitUntil([&] { return done; }, 10'000));
            QCOMPARE(problem.count(), start == 0 ? 1 : 0);
            if (start == 0) {
                QVERIFY(journal.problem().contains(QStringLiteral("cut short")));
            }
        }
        // After both starts and their records, the chain verifies.
        QVERIFY(vxrecords::verifyJournal(folder.toStdString()).intact());
    }

    // Limits saved while the journal runs take effect at once, and the chain goes on.
    void newLimitsRemoveWhatTheyNoLongerKeep()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        constexpr std::int64_t dayMs = 24LL * 3600 * 1000;
        // Thirty days before now.
        const std::int64_t monthAgoMs = QDateTime::currentMSecsSinceEpoch() - 30 * dayMs;
        {
            // The old record is written by a bare writer in its own scope, closed before the
            // service starts.
            vxrecords::JournalWriter old(folder.toStdString(), {});
            old.open(monthAgoMs);
            old.append("unlock", "anna", {}, monthAgoMs);
        }
        // Counts the .log day files in the journal folder.
        const auto dayFiles = [&] { return QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files).size(); };
        vezed::OperatorJournal journal;
        journal.start(folder, {});
        const auto recordAndWait = [&journal] {
            bool done = false;
            journal.record(QStringLiteral("lock"), QStringLiteral("anna"), {}, [&done](bool kept) {
                QVERIFY(kept);
                done = true;
            });
            QVERIFY(vezedtest::waitUntil([&] { return done; }, 10'000));
        };
        recordAndWait();
        // The month-old file and today's.
        QCOMPARE(dayFiles(), 2);

        // After the new limits, the next record is expected to remove the month-old file while the
        // service keeps running.
        journal.setLimits({7, 512ULL * 1024 * 1024});
        recordAndWait();
        QCOMPARE(dayFiles(), 1);
        QVERIFY(!journal.failing());
        const vxrecords::JournalVerification verification = vxrecords::verifyJournal(folder.toStdString());
        QVERIFY(verification.intact());
        // The month-old unlock went with its file; the two locks remain and still verify.
        QCOMPARE(verification.records, 2u);
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(OperatorJournalTest)
#include "OperatorJournalTest.moc"
