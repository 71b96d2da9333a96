// Every write of an operator is journaled with who wrote what, the value shown before and what
// became of it: sent, superseded by a newer write before it left, dropped at the write limit,
// or refused by the server with its reason. The writes go through the program's Storage and a
// connection to the simulator. Run again with --without-operators: then nothing is journaled.
#include "ConnectionTestSupport.h"

#include "vezed/app/System.h"
#include "vezed/app/VeZED.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/connection/StorageLink.h"
#include "vezed/connection/Variable.h"
#include "vezed/operators/PinHash.h"

#include "EventLoopWait.h"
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

// Two simulator users: op may write, and viewer may read but not write, so writes made as viewer
// are refused by the server with a reason. Tank.Level starts at 20, the "before" value of a first
// write.
const char *const PLANT = R"({"demo": false,
    "users": [{"name": "op", "password": "secret"},
              {"name": "viewer", "password": "look", "read": true, "write": false}],
    "variables": [{"name": "Tank.Level", "type": "T_INT", "min": "0", "max": "1000", "default": "20"}]})";

constexpr int WAIT_MS = 20'000;

bool g_withOperators = true;

vezed::System &theSystem()
{
    return *qobject_cast<vezed::System *>(QCoreApplication::instance());
}

// Every journal file, one after the other.
QString journalText()
{
    // Reads each journal file in name order, at most 16 MiB of each, and joins them. No folder or
    // no readable file gives an empty text.
    QString all;
    const QDir journal(QStringLiteral("journal"));
    for (const QString &name : journal.entryList(QDir::Files, QDir::Name)) {
        QFile file(journal.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            all += QString::fromUtf8(file.read(16 * 1024 * 1024));
        }
    }
    return all;
}

// A write's record as the journal holds it, from the operator to the outcome.
QString writeRecord(const QString &value, const QString &before, const QString &outcome)
{
    // The record without its closing brace, so a caller adds "}" or a reason: writeRecord("301",
    // "20", "sent") + "}" ends in "outcome":"sent"}. The operator is always bob, whom initTestCase
    // unlocks.
    return QStringLiteral(R"("kind":"write","operator":"bob","data":{"variable":"Tank.Level","value":"%1",)"
                          R"("before":"%2","outcome":"%3")")
        .arg(value, before, outcome);
}

// How a write ends; one data row for each.
enum class Way { Sent, Superseded, Dropped, Refused };

} // namespace

// Lets Way be a QTest data column.
Q_DECLARE_METATYPE(Way)

class OperatorWriteJournalTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VeZED &status = *theSystem().getVeZED();
        QCOMPARE(status.getOperatorsExist(), g_withOperators);
        // Every write is made with bob at the panel; without operators there is nobody to unlock.
        if (g_withOperators) {
            QSignalSpy answered(&status, &VeZED::unlockFinished);
            status.unlock(QStringLiteral("bob"), QStringLiteral("1111"));
            QVERIFY(answered.wait(WAIT_MS));
            QCOMPARE(status.getOperatorName(), QStringLiteral("bob"));
        }
    }

    void writes_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("sent") << Way::Sent << QStringList{writeRecord("301", "20", "sent") + "}"};
        // The first write is superseded with 20 before it. The second is sent and shows 302 as the
        // value before it.
        QTest::newRow("superseded") << Way::Superseded
                                    << QStringList{writeRecord("302", "20", "superseded") + "}",
                                                   writeRecord("303", "302", "sent") + "}"};
        QTest::newRow("dropped at the write limit")
            << Way::Dropped << QStringList{writeRecord("304", "20", "dropped") + "}"};
        QTest::newRow("refused by the server")
            << Way::Refused << QStringList{writeRecord("305", "20", "refused") + R"(,"reason":"access_denied"})"};
    }

    void writes()
    {
        QFETCH(Way, way);
        QFETCH(QStringList, records);
        // A fresh simulator per row, so each row starts from the default 20.
        vezedtest::WatchedServer server(PLANT);
        vezedtest::ConnectionSettings settings;
        settings.port = server.portText();
        settings.intervalMs = 50;
        // Only the refused row logs in as viewer, whose writes the server denies.
        settings.userName = QString::fromLatin1(way == Way::Refused ? "viewer" : "op");
        settings.password = QString::fromLatin1(way == Way::Refused ? "look" : "secret");
        // With 500 ms instead of 30 s, a write held while the server is stopped runs into the
        // limit within the wait.
        settings.writeLimitMs = way == Way::Dropped ? 500 : 30'000;
        auto connection = vezedtest::makeConnection(settings);
        vezed::linkStorageToConnection(*theSystem().getStorage(), *connection);
        auto level = std::make_unique<Variable>();
        level->setName(QStringLiteral("Tank.Level"));
        connection->start();
        QTRY_COMPARE_WITH_TIMEOUT(level->getQuality(), Variable::QUALITY_GOOD, WAIT_MS);

        switch (way) {
        case Way::Sent:
            level->setProperty("value", 301);
            QTRY_COMPARE_WITH_TIMEOUT(level->getWriteStatus(), Variable::WRITE_SENT, WAIT_MS);
            break;
        case Way::Superseded:
            // Nothing leaves while the server is away: the second write replaces the first.
            server.stop();
            level->setProperty("value", 302);
            level->setProperty("value", 303);
            server.restart();
            QTRY_COMPARE_WITH_TIMEOUT(level->getWriteStatus(), Variable::WRITE_SENT, WAIT_MS);
            break;
        case Way::Dropped:
            server.stop();
            level->setProperty("value", 304);
            QTRY_COMPARE_WITH_TIMEOUT(level->getWriteStatus(), Variable::WRITE_NOT_SENT, WAIT_MS);
            break;
        case Way::Refused:
            level->setProperty("value", 305);
            QTRY_COMPARE_WITH_TIMEOUT(level->getWriteStatus(), Variable::WRITE_NOT_SENT, WAIT_MS);
            break;
        }
        // The connection and the element are gone before the journal is read.
        connection.reset();
        level.reset();

        if (!g_withOperators) {
            // Given time to appear, nothing does.
            QTest::qWait(200);
            QVERIFY(!QDir(QStringLiteral("journal")).exists() || !journalText().contains(QLatin1String("\"write\"")));
            return;
        }
        for (const QString &record : records) {
            // A record may appear after the outcome is known, so the journal is read again until
            // each expected record is in it. A failure shows the whole journal.
            QVERIFY2(vezedtest::waitUntil([&] { return journalText().contains(record); }, WAIT_MS),
                     qPrintable(record + QStringLiteral(" not in\n") + journalText()));
        }
    }
};

int main(int argc, char **argv)
{
    return vezedtest::execWithOperators<OperatorWriteJournalTest>(
        argc, argv, {{"anna", vezed::OperatorRole::Engineer, "482913"}, {"bob", vezed::OperatorRole::Operator, "1111"}},
        g_withOperators);
}

#include "OperatorWriteJournalTest.moc"
