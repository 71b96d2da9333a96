// The journal page's model over a journal written by the journal's own writer: newest first,
// each filter and the limit, the chain check's verdict on an intact and an altered journal,
// and the CSV export, all under the item-model tester.
#include "vezed/operators/JournalModel.h"

#include "vxrecords/JournalFiles.h"
#include "vxrecords/JournalWriter.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

using vezed::JournalModel;

namespace {

// Fixture ages are counted in these: the first record is 10 days old, the second 3 days, and the
// last three lie within 2 ms of now, so a day span keeps three, a week span four and the full span
// all five.
constexpr std::int64_t DAY_MS = 24 * 60 * 60 * 1000;

// Oldest first, as the writer takes them; the model lists them the other way round.
void writeFixture(const QString &folder, std::int64_t nowMs)
{
    vxrecords::JournalWriter writer(folder.toStdString(), {});
    writer.open(nowMs - 10 * DAY_MS);
    writer.append("unlock", "Ada", {{"role", "engineer"}}, nowMs - 10 * DAY_MS);
    writer.append("write", "Bob", {{"variable", "Tank.level"}, {"value", "5"}}, nowMs - 3 * DAY_MS);
    writer.append("lock", "Ada", {{"reason", "idle"}}, nowMs - 2);
    // This value holds a newline, which the "text" check in newestFirstWithEveryRole expects to
    // read back as a blank.
    writer.append("write", "Bob", {{"variable", "Pump.on"}, {"value", "1\nx"}}, nowMs - 1);
    // Written at exactly nowMs with no fields, so it becomes row 0 and its "timeMs" equals
    // m_nowMs.
    writer.append("pin-failed", "Eve", {}, nowMs);
}

// Reads one role down every row as strings; the role number comes from a reverse lookup in
// roleNames(), which gives 0 for a name the model does not list.
QStringList column(const JournalModel &model, const char *role)
{
    QStringList values;
    const int number = model.roleNames().key(role);
    for (int row = 0; row < model.rowCount(); ++row) {
        values.append(model.data(model.index(row), number).toString());
    }
    return values;
}

} // namespace

// The fixture is written once into m_folder and only read there; the one test that alters a
// journal works on its own copy.
class JournalModelTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;
    // Today's records stay today: close to local midnight the fixture could straddle it.
    std::int64_t m_nowMs = QDateTime::currentMSecsSinceEpoch();

    // The spy is made before refresh() so an early loaded signal is still caught; a failed check
    // here returns from this helper only, but QtTest still marks the test failed.
    void load(JournalModel &model)
    {
        QSignalSpy loaded(&model, &JournalModel::loaded);
        model.refresh();
        QVERIFY(loaded.wait(10'000));
        QVERIFY(!model.loading());
        QCOMPARE(model.readProblem(), QString());
    }

private slots:
    // QSKIP here skips every test of the class, since all of them read the fixture.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("journal"));
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_nowMs);
        if (now.time() < QTime(0, 1)) {
            QSKIP("Too close to midnight for a day's records.");
        }
        writeFixture(m_folder, m_nowMs);
    }

    void newestFirstWithEveryRole()
    {
        JournalModel model;
        // The tester watches the model's signals for the rest of the test and fails it on any
        // broken item-model rule, including during the reload below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFolder(m_folder);
        model.setSpan(JournalModel::SPAN_ALL);
        load(model);
        // The reverse of the order writeFixture appends in.
        QCOMPARE(column(model, "kind"), (QStringList{"pin-failed", "write", "lock", "write", "unlock"}));
        QCOMPARE(column(model, "operator"), (QStringList{"Eve", "Bob", "Ada", "Bob", "Ada"}));
        // A value's newline would break the row: it is shown as a blank.
        QCOMPARE(column(model, "text").at(1), QStringLiteral("variable=Pump.on; value=1 x"));
        QCOMPARE(column(model, "timeMs").at(0), QString::number(m_nowMs));
        QCOMPARE(column(model, "time").at(0), vezed::formatLocalJournalTime(m_nowMs));
        QVERIFY(!model.limited());
        // Each kind once, in sorted order: the two writes give a single "write".
        QCOMPARE(model.kinds(), (QStringList{"lock", "pin-failed", "unlock", "write"}));
        // Read again, the rows are replaced, not added to.
        load(model);
        QCOMPARE(model.rowCount(), 5);
    }

    // Each row gives the filters and the expected operators and kinds, newest first; an empty kind
    // or text leaves that filter off.
    void filters_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("operators");
        QTest::addColumn<QStringList>("kinds");

        QTest::newRow("today") << int(JournalModel::SPAN_TODAY) << ""
                               << "" << QStringList{"Eve", "Bob", "Ada"} << QStringList{"pin-failed", "write", "lock"};
        QTest::newRow("7 days") << int(JournalModel::SPAN_WEEK) << ""
                                << "" << QStringList{"Eve", "Bob", "Ada", "Bob"}
                                << QStringList{"pin-failed", "write", "lock", "write"};
        QTest::newRow("one kind") << int(JournalModel::SPAN_ALL) << "write"
                                  << "" << QStringList{"Bob", "Bob"} << QStringList{"write", "write"};
        // "tank" matches the field value "Tank.level" though the case differs, so only the
        // 3-day-old write is left.
        QTest::newRow("a field's text, any case") << int(JournalModel::SPAN_ALL) << ""
                                                  << "tank" << QStringList{"Bob"} << QStringList{"write"};
        // "ada" matches the operator name Ada, not any field, giving her lock and unlock.
        QTest::newRow("an operator's name") << int(JournalModel::SPAN_ALL) << ""
                                            << "ada" << QStringList{"Ada", "Ada"} << QStringList{"lock", "unlock"};
        // The week span, the kind and the text together leave only the Pump.on write.
        QTest::newRow("kind and text") << int(JournalModel::SPAN_WEEK) << "write"
                                       << "pump" << QStringList{"Bob"} << QStringList{"write"};
        // Only Ada's record is a "lock" and only Eve's record holds "Eve", so no row meets both;
        // the tester still checks the empty model.
        QTest::newRow("nothing") << int(JournalModel::SPAN_ALL) << "lock"
                                 << "Eve" << QStringList{} << QStringList{};
    }

    void filters()
    {
        QFETCH(int, span);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, operators);
        QFETCH(QStringList, kinds);
        JournalModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFolder(m_folder);
        // The span travels through the data table as an int and is cast back here.
        model.setSpan(static_cast<JournalModel::Span>(span));
        model.setKind(kind);
        model.setText(text);
        load(model);
        QCOMPARE(column(model, "operator"), operators);
        QCOMPARE(column(model, "kind"), kinds);
    }

    // Five records match and two are kept, the two newest; limited() is true because rows were
    // left out, and with a limit of 5, equal to the count, nothing is left out and it turns false.
    void theLimitKeepsTheNewest()
    {
        JournalModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFolder(m_folder);
        model.setSpan(JournalModel::SPAN_ALL);
        model.setLimit(2);
        load(model);
        QCOMPARE(column(model, "kind"), (QStringList{"pin-failed", "write"}));
        QVERIFY(model.limited());
        model.setLimit(5);
        load(model);
        QVERIFY(!model.limited());
    }

    void aJournalWithoutFilesIsEmpty()
    {
        JournalModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This folder is never created.
        model.setFolder(m_dir.filePath(QStringLiteral("none")));
        model.setSpan(JournalModel::SPAN_ALL);
        load(model);
        QCOMPARE(model.rowCount(), 0);
    }

    // The check runs on a copy, because it rewrites a day file and the other tests share m_folder.
    void verifyNamesTheFirstBreak()
    {
        QTemporaryDir copy;
        const std::filesystem::path folder = copy.filePath(QStringLiteral("journal")).toStdString();
        std::filesystem::copy(m_folder.toStdString(), folder);
        JournalModel model;
        model.setFolder(QString::fromStdString(folder.string()));
        QSignalSpy verdicts(&model, &JournalModel::verdictChanged);
        model.verify();
        // verify() sets CHECKING before it returns; the verdict itself arrives later, so it is
        // polled for up to 10 s.
        QCOMPARE(model.verdict(), JournalModel::VERDICT_CHECKING);
        QVERIFY(QTest::qWaitFor([&] { return model.verdict() != JournalModel::VERDICT_CHECKING; }, 10'000));
        QCOMPARE(model.verdict(), JournalModel::VERDICT_INTACT);

        // Today's file: "lock" on line 1, then the write whose value is changed by hand.
        const std::filesystem::path today = folder / vxrecords::journalFileNameForDay(m_nowMs);
        std::stringstream text;
        text << std::ifstream(today).rdbuf();
        std::string bytes = text.str();
        // Turning the first letter of "Pump.on" into 'D' keeps the length, so only this record's
        // content differs; "Dump" is what the list is searched for afterwards.
        const std::size_t at = bytes.find("Pump.on");
        QVERIFY(at != std::string::npos);
        bytes[at] = 'D';
        // Rewritten in full, truncating the old contents.
        std::ofstream(today, std::ios::trunc) << bytes;

        model.verify();
        QVERIFY(QTest::qWaitFor([&] { return model.verdict() != JournalModel::VERDICT_CHECKING; }, 10'000));
        QCOMPARE(model.verdict(), JournalModel::VERDICT_BROKEN);
        // The broken verdict is expected to name the altered day file and a line in it.
        const QString expected = QString::fromStdString(today.filename().string()) + QStringLiteral(", line ");
        QVERIFY2(model.verdictText().contains(expected), qPrintable(model.verdictText()));
        // The altered record is no longer whole: the list leaves it out rather than show it as kept.
        model.setSpan(JournalModel::SPAN_TODAY);
        load(model);
        QVERIFY(!column(model, "text").join('|').contains(QStringLiteral("Dump")));
    }

    // Four records fall within the week; the exported signal carries that count first and an empty
    // problem second, and the 3-day-old write's variable must appear in the file.
    void exportWritesTheSpanAsCsv()
    {
        JournalModel model;
        model.setFolder(m_folder);
        model.setSpan(JournalModel::SPAN_WEEK);
        QSignalSpy exported(&model, &JournalModel::exported);
        const QString path = m_dir.filePath(QStringLiteral("journal.csv"));
        model.exportCsv(path);
        QVERIFY(exported.wait(10'000));
        QCOMPARE(exported.at(0).at(1).toString(), QString());
        QCOMPARE(exported.at(0).at(0).toInt(), 4);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Tank.level"));
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(JournalModelTest)

#include "JournalModelTest.moc"
