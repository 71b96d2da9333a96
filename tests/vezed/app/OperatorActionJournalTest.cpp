// What an Engineer changes at the panel is journaled: settings and profile saves field by field
// (a secret named, its value never), a publisher key trusted, a moved server followed or
// dismissed; the move itself waits for its record. Run again with --without-operators: then
// nothing is journaled and everything happens as before.
#include "vezed/app/System.h"
#include "vezed/app/VeZED.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/download/PublisherKey.h"
#include "vezed/operators/PinHash.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/settings/Config.h"
#include "vezed/support/OperatorAction.h"

#include "EventLoopWait.h"
#include "OperatorAppTestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using vezed::VeZED;

namespace {

// The unlock answer and journal records are waited for, each up to 20 s.
constexpr int WAIT_MS = 20'000;

// execWithOperators clears this flag when --without-operators is given, and every test branches on
// it.
bool g_withOperators = true;

vezed::System &theSystem()
{
    // execWithOperators builds a System as the application, so this cast finds it while the tests
    // run.
    return *qobject_cast<vezed::System *>(QCoreApplication::instance());
}

QString journalText()
{
    // Joins every file in journal/ in name order, reading at most 16 MiB of each and skipping any
    // that will not open. For that reason the tests only look for substrings.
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

QString record(const QString &kind, const QString &data)
{
    // The part of a record the tests search for: the kind, anna as the operator unlocked in
    // initTestCase, and the fields inside data. Whatever comes before "kind" is not checked.
    return QStringLiteral(R"("kind":"%1","operator":"anna","data":{%2})").arg(kind, data);
}

// A minisign public key line: "Ed", an id of eight bytes and 32 key bytes, in base64.
QString publisherKeyLine()
{
    // The same line is saved in the settings and fingerprinted in actions_data, so the expected
    // record matches whatever these bytes are.
    QByteArray bytes("Ed");
    bytes.append(QByteArray(8, '\x11'));
    bytes.append(QByteArray(32, '\x5a'));
    return QString::fromLatin1(bytes.toBase64());
}

vezed::MovedServerReport movedServer()
{
    vezed::MovedServerReport report;
    report.name = QStringLiteral("plant");
    report.uid = QStringLiteral("uid-7");
    report.configuredHost = QStringLiteral("127.0.0.1");
    report.configuredPort = QStringLiteral("5000");
    report.foundHost = QStringLiteral("127.0.0.2");
    report.foundPort = QStringLiteral("5001");
    return report;
}

// One data row per kind of Engineer action; Q_DECLARE_METATYPE below lets it be a QTest column.
enum class Action { SaveSettings, TrustKey, SaveProfile, SaveProfilePassword, FollowServer, DismissServer };

} // namespace

Q_DECLARE_METATYPE(Action)

class OperatorActionJournalTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // getOperatorsExist confirms whether the operators file was written. With operators, every
        // later action is made as anna, unlocked here and waited for through unlockFinished.
        VeZED &status = *theSystem().getVeZED();
        QCOMPARE(status.getOperatorsExist(), g_withOperators);
        if (g_withOperators) {
            QSignalSpy answered(&status, &VeZED::unlockFinished);
            status.unlock(QStringLiteral("anna"), QStringLiteral("482913"));
            QVERIFY(answered.wait(WAIT_MS));
            QCOMPARE(status.getOperatorName(), QStringLiteral("anna"));
        }
    }

    void actions_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("records");
        // A substring that must not appear in the journal; empty means no such check.
        QTest::addColumn<QString>("never");
        // Computed by PublisherKey itself, so the row checks that the journal records the same
        // fingerprint the program computes.
        const QString fingerprint = vezed::PublisherKey().fingerprint(publisherKeyLine());
        QTest::newRow("settings saved")
            << Action::SaveSettings
            << QStringList{record("settings-changed", R"("field":"journalRetentionDays","old":"365","new":"30")"),
                           record("settings-changed", R"("field":"writesOnJournalFailure","old":"true","new":"false")")}
            << QString();
        QTest::newRow("key trusted with the settings")
            << Action::TrustKey
            << QStringList{record("key-trusted", QStringLiteral(R"("fingerprint":"%1")").arg(fingerprint))}
            << QString();
        QTest::newRow("profile saved")
            << Action::SaveProfile
            << QStringList{record(
                   "profile-changed",
                   R"("profile":"plantA","field":"vxServerHostName","old":"127.0.0.1","new":"10.0.0.9")")}
            << QString();
        // The field is named with "secret":"changed"; the never column rules out an "old" value
        // following the field name.
        QTest::newRow("profile password saved")
            << Action::SaveProfilePassword
            << QStringList{record("profile-changed",
                                  R"("profile":"plantB","field":"vxServerEncryptedPassword","secret":"changed")")}
            << QStringLiteral("vxServerEncryptedPassword\",\"old");
        QTest::newRow("moved server followed")
            << Action::FollowServer
            << QStringList{record("moved-server-followed",
                                  R"("uid":"uid-7","from":"127.0.0.1:5000","to":"127.0.0.2:5001")")}
            << QString();
        QTest::newRow("moved server dismissed")
            << Action::DismissServer
            << QStringList{record("moved-server-dismissed",
                                  R"("uid":"uid-7","from":"127.0.0.1:5000","to":"127.0.0.2:5001")")}
            << QString();
    }

    void actions()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, records);
        QFETCH(QString, never);
        // Taken before acting so that, without operators, the journal can be shown unchanged.
        const QString before = journalText();
        vezed::Config &config = *theSystem().getConfig();
        VeZED &status = *theSystem().getVeZED();
        QString secretText;
        switch (action) {
        case Action::SaveSettings:
            config.setJournalRetentionDays(30);
            config.setWritesOnJournalFailure(false);
            QVERIFY(config.saveSettings());
            break;
        case Action::TrustKey:
            config.setLanguagesPackagePublisherKey(publisherKeyLine());
            QVERIFY(config.saveSettings());
            break;
        case Action::SaveProfile: {
            // A new ProfileConfig saved as plantA; this row expects its old host to read
            // 127.0.0.1.
            vezed::profiles::ProfileConfig profile;
            profile.setVxServerHostName(QStringLiteral("10.0.0.9"));
            QVERIFY(profile.save(QStringLiteral("plantA")));
            break;
        }
        case Action::SaveProfilePassword: {
            vezed::profiles::ProfileConfig profile;
            profile.setVxServerPassword(QStringLiteral("hunter2"));
            // Kept after setting the password so the journal can later be searched for the
            // encrypted text.
            secretText = profile.getVxServerEncryptedPassword();
            QVERIFY(profile.save(QStringLiteral("plantB")));
            break;
        }
        case Action::FollowServer: {
            QSignalSpy followed(&status, &VeZED::movedServerFollowed);
            // Follow and dismiss act on the report given just before.
            status.onServerMoved(movedServer());
            status.followMovedServer();
            // The move is made once it is recorded (at once without operators).
            QVERIFY(followed.count() == 1 || followed.wait(WAIT_MS));
            // With operators the record must already be there when the signal is seen, since the
            // move waits for its record.
            if (g_withOperators) {
                QVERIFY(journalText().contains(records.first()));
            }
            break;
        }
        case Action::DismissServer:
            status.onServerMoved(movedServer());
            status.dismissMovedServer();
            break;
        }

        if (!g_withOperators) {
            // There is no record to wait for, so a fixed 200 ms gives any stray write time to
            // appear before comparing with the text taken earlier.
            QTest::qWait(200);
            QCOMPARE(journalText(), before);
            return;
        }
        for (const QString &expected : records) {
            // Records may be written after the action returns, so the test polls; on failure the
            // message carries the whole journal.
            QVERIFY2(vezedtest::waitUntil([&] { return journalText().contains(expected); }, WAIT_MS),
                     qPrintable(expected + QStringLiteral(" not in\n") + journalText()));
        }
        if (!never.isEmpty()) {
            QVERIFY(!journalText().contains(never));
        }
        // Filled only in the password row: the encrypted password itself must never reach the
        // journal.
        if (!secretText.isEmpty()) {
            QVERIFY(!journalText().contains(secretText));
        }
    }

    // The journal's settings reach the running journal once saved.
    void writesAreRefusedWhileTheJournalFailsWhenTheSettingsSaySo()
    {
        if (!g_withOperators) {
            QSKIP("without operators there is no journal");
        }
        vezed::Config &config = *theSystem().getConfig();
        VeZED &status = *theSystem().getVeZED();
        // The journal's folder made unusable under it: a file where today's file goes. The next
        // record fails.
        const QString folder = QDir(QStringLiteral("journal")).absolutePath();
        // Removing the folder and putting a plain file at its path keeps the journal from making
        // its file in it.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Saved settings reopen the journal with them, and find it unusable.
        config.setWritesOnJournalFailure(false);
        QVERIFY(config.saveSettings());
        QVERIFY(vezedtest::waitUntil([&] { return status.getJournalFailing(); }, WAIT_MS));
        QVERIFY(!status.getJournalProblem().isEmpty());
        // With writesOnJournalFailure false and the journal failing, a write gets a refusal text;
        // after it is set true again, the text is empty.
        QVERIFY(!vezed::operatorActionRefusal(vezed::OperatorAction::Write, 0).isEmpty());

        config.setWritesOnJournalFailure(true);
        QVERIFY(config.saveSettings());
        QVERIFY(vezed::operatorActionRefusal(vezed::OperatorAction::Write, 0).isEmpty());
        // The blocking file is removed so that it does not outlast this test.
        QVERIFY(QFile::remove(folder));
    }
};

int main(int argc, char **argv)
{
    // anna, an Engineer with the PIN used in initTestCase, is the only operator. The flag is
    // passed by reference so the tests see it cleared.
    return vezedtest::execWithOperators<OperatorActionJournalTest>(
        argc, argv, {{"anna", vezed::OperatorRole::Engineer, "482913"}}, g_withOperators);
}

#include "OperatorActionJournalTest.moc"
