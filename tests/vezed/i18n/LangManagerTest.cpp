// The language manager's cycles against the simulator's update server on loopback: the list
// it builds from the language directory, files it cannot place, the selection across cycles,
// stops during a download and during the pause, one real cycle that fetches the language
// pack the build packs into the update tree, the pause each outcome leads to, and packs that
// are refused for their address or size or fail to unpack, which leave the language directory
// and the temporary directory as they were. With the settings' publisher key the pack is used
// only when its signature (made by the minisign tool at test time) verifies with it. Runs inside an application that
// provides the settings the way the program's does, each test in a fresh working directory.
#include "vezed/i18n/LangManager.h"
#include "vezed/i18n/LangInfo.h"
#include "vezed/i18n/LangListModel.h"

#include "vezed/download/DownloadManager.h"
#include "vezed/projects/RemoteLocations.h"
#include "vezed/settings/Config.h"
#include "vezed/support/ApplicationContext.h"
#include "vezed/support/Paths.h"

#include "MinisignTool.h"
#include "RefusedAddresses.h"
#include "TempDir.h"
#include "UpdateServer.h"

#include "LogCapture.h"
#include "WorkingDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using vezed::DownloadManager;
using vezed::i18n::LangInfo;
using vezed::i18n::LangManager;
using namespace std::chrono_literals;

namespace {

// The manager reads the pack's address from the application's settings, as in the program;
// nothing else of the program is needed here.
class LangApplication : public QCoreApplication, public vezed::ApplicationContext {
public:
    // The settings object is created once for the whole run and shared by every test, so a test's
    // pack address or publisher key would reach the next test if init did not reset both.
    LangApplication(int &argc, char **argv) : QCoreApplication(argc, argv) {}

    // Returns the shared settings, or a null pointer while settings are switched off, which is how
    // a test imitates a host without the program's configuration.
    QSharedPointer<vezed::Config> getConfig() const override
    {
        return m_withSettings ? m_settings : QSharedPointer<vezed::Config>();
    }

    // Without settings the manager behaves as in a host that is not the program.
    void setWithSettings(bool withSettings) { m_withSettings = withSettings; }

private:
    QSharedPointer<vezed::Config> m_settings = QSharedPointer<vezed::Config>::create();
    bool m_withSettings = true;
};

// Dereferences the application's settings without a check, so it may be called only while settings
// are switched on; init switches them back on before each test.
vezed::Config &theSettings()
{
    return *vezed::ApplicationContext::current()->getConfig();
}

// The update tree comes in as a compile-time definition; initTestCase fails at once, printing the
// path, if it is not a directory.
const QString UPDATE_TREE = QStringLiteral(VEZED_TEST_UPDATE_TREE);
// Generous: a cycle on loopback takes milliseconds; only a hang gets near it.
constexpr int CYCLE_WAIT_MS = 20000;
// Start of the warning logged for a language file whose name maps to no locale; tests count log
// lines that contain it anywhere.
const std::string NOT_FOUND_LOG = "not found locales for file ";

QString langDirectory()
{
    return QDir::cleanPath(vezed::getLangDirectoryPath());
}

// Creates empty files, so only their names matter to the manager's list. A failed QVERIFY here
// returns from this helper only, not from the calling test.
void placeLanguageFiles(const QStringList &names)
{
    QDir().mkpath(langDirectory());
    for (const QString &name : names) {
        QFile file(langDirectory() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// Creates parent directories first and truncates, so a rewrite shorter than the old content leaves
// no stale tail; the written count must equal the full size.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Yields an empty array when the file cannot be opened; the signature test then sees fewer than
// four lines and fails its size check instead of indexing past the end.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tags come out in the model's row order, whose first row is always English.
QStringList tagsOf(LangManager &manager)
{
    QStringList tags;
    for (const auto &info : manager.getLanguages()->records()) {
        tags.append(info->getTag());
    }
    return tags;
}

// The tags after the first row, whose order is the directory listing's.
QStringList sortedTagsAfterEnglish(LangManager &manager)
{
    // Sorting makes the comparison independent of the directory listing order, e.g. files pl.qm
    // and de.qm give {"de", "pl"} whichever the listing returns first.
    QStringList tags = tagsOf(manager).mid(1);
    tags.sort();
    return tags;
}

// Counts every captured line that contains the text as a substring, so repeated warnings for one
// file are all counted.
qsizetype countLogged(const vezedtest::LogCapture &log, const std::string &text)
{
    const auto records = log.records();
    return std::count_if(records.cbegin(), records.cend(),
                         [&text](const auto &record) { return record.line.find(text) != std::string::npos; });
}

// Every cycle ends with running turning false.
class CycleWatch {
public:
    // The spy records from construction, so the watch must exist before start() or the first
    // cycle's signals are lost.
    explicit CycleWatch(LangManager &manager) : running(&manager, &LangManager::runningChanged) {}

    // Only false emissions count. A cycle that starts and ends records true then false, giving one
    // end; a canceled start with no signal gives zero.
    int ends() const
    {
        return static_cast<int>(std::count_if(running.cbegin(), running.cend(), [](const QList<QVariant> &arguments) {
            return !arguments.at(0).toBool();
        }));
    }

    bool waitForEnds(int count) const
    {
        // Checks what is already recorded first; only if not enough ends have arrived does
        // qWaitFor run the event loop until they do or CYCLE_WAIT_MS passes.
        return ends() >= count || QTest::qWaitFor([&] { return ends() >= count; }, CYCLE_WAIT_MS);
    }

    QSignalSpy running;
};

} // namespace

class LangManagerTest : public QObject {
    Q_OBJECT

private:
    // The path is given without its leading slash; the slash is added here before the server
    // builds the full loopback address.
    QString url(const QString &path) const { return QString::fromStdString(m_server->url("/" + path.toStdString())); }

    // A pack that is not there: the cycle ends with the directory as it was.
    void pointAtNoPack() const { theSettings().setLanguagesPackageRemoteUrl(url("vezed/0.0.0/lang.zip")); }
    void pointAtThePack() const { theSettings().setLanguagesPackageRemoteUrl(url(vezed::getLangPackageRemotePath())); }

    // Starts the manager and waits for its first cycle to end.
    static void runOneCycle(LangManager &manager, const CycleWatch &cycles)
    {
        // start() begins the first cycle; a failed wait returns only from this helper, so the
        // calling test carries on and reports its own mismatches.
        manager.start();
        QVERIFY(cycles.waitForEnds(1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(UPDATE_TREE).isDir(), qPrintable(UPDATE_TREE));
        // Port 0 lets the system pick a free port, so the address is only known through url()
        // after start.
        m_server = std::make_unique<vezudesim::UpdateServer>(UPDATE_TREE.toStdString(), "127.0.0.1", 0);
        m_server->start();
        // Two separate servers: the listener counts connections to show a refused address is never
        // reached, and the redirector answers with a location chosen per row.
        m_listener = std::make_unique<vezedtest::RedirectServer>();
        m_redirector = std::make_unique<vezedtest::RedirectServer>();
        QVERIFY(m_listener->isListening());
        QVERIFY(m_redirector->isListening());

        // A site of its own for signed packs: the real pack, signed here.
        QVERIFY2(!vezedtest::MinisignTool::program().isEmpty(), "the minisign tool is not installed");
        // Keys live in the temporary site's keys directory, apart from the www directory the
        // signed server serves.
        m_tool = std::make_unique<vezedtest::MinisignTool>(QString::fromStdString(m_signedSite.file("keys")));
        // Only the publisher key is kept for the settings; the other key exists so a row can sign
        // with a key the settings do not name.
        m_publisherKey = m_tool->makeKey("publisher");
        QVERIFY(!m_publisherKey.isEmpty());
        QVERIFY(!m_tool->makeKey("other").isEmpty());
        QFile pack(UPDATE_TREE + QLatin1Char('/') + vezed::getLangPackageRemotePath());
        QVERIFY(pack.open(QIODevice::ReadOnly));
        // The real pack is read once here and rewritten to the signed site for each row, so every
        // row starts from the same bytes.
        m_pack = pack.readAll();
        // The served directory must exist before the signed server starts serving it.
        QDir().mkpath(signedSitePath(QString()));
        m_signedServer = std::make_unique<vezudesim::UpdateServer>(m_signedSite.file("www"), "127.0.0.1", 0);
        m_signedServer->start();
    }

    // Tears down in reverse order of creation.
    void cleanupTestCase()
    {
        m_signedServer->stop();
        m_redirector.reset();
        m_listener.reset();
        m_server->stop();
    }

    // Resets everything a test may change in the shared server and settings, so rows run in any
    // order give the same results.
    void init()
    {
        m_server->setFaults({});
        static_cast<LangApplication *>(QCoreApplication::instance())->setWithSettings(true);
        // Each test gets a fresh working directory, so relative paths such as the language
        // directory and temp start out empty.
        m_work.emplace();
        QVERIFY(m_work->isValid());
        pointAtNoPack();
        theSettings().setLanguagesPackagePublisherKey(QString());
    }

    // Dropping the working directory after each test keeps one test's files from reaching the
    // next.
    void cleanup() { m_work.reset(); }

    // Each row gives whether the directory exists, the files to place, the sorted tags expected
    // after English and the number of not-found warnings. Only names ending in .qm are considered:
    // pl.txt and pl.qm.bak are skipped without a warning, pl.v2.qm is listed as pl, and pt_BR.qm
    // and xx.qm are skipped with one warning each.
    void listsTheLanguageDirectory_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("warnings");

        QTest::newRow("no directory") << false << QStringList() << QStringList() << 0;
        QTest::newRow("empty directory") << true << QStringList() << QStringList() << 0;
        QTest::newRow("pl and de") << true << QStringList{"pl.qm", "de.qm"} << QStringList{"de", "pl"} << 0;
        QTest::newRow("unknown code") << true << QStringList{"xx.qm"} << QStringList() << 1;
        QTest::newRow("code with territory") << true << QStringList{"pt_BR.qm", "de.qm"} << QStringList{"de"} << 1;
        QTest::newRow("other files") << true << QStringList{"pl.txt", "pl.qm.bak", "de.qm"} << QStringList{"de"} << 0;
        QTest::newRow("name with more dots") << true << QStringList{"pl.v2.qm"} << QStringList{"pl"} << 0;
    }

    void listsTheLanguageDirectory()
    {
        QFETCH(bool, directory);
        QFETCH(QStringList, files);

        if (directory) {
            placeLanguageFiles(files);
        }
        // The log capture is created before the manager so it also records the manager's
        // construction and the first cycle.
        const vezedtest::LogCapture log;
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        // Stopping before checking keeps a later cycle from rebuilding the list while it is read.
        manager.stop();

        const auto &rows = manager.getLanguages()->records();
        QVERIFY(!rows.isEmpty());
        // English is always the first row with locale en_US, even with no directory at all, and a
        // cycle alone selects nothing.
        QCOMPARE(rows.front()->getTag(), QStringLiteral("en"));
        QCOMPARE(rows.front()->getLocaleName(), QStringLiteral("en_US"));
        QTEST(sortedTagsAfterEnglish(manager), "others");
        QTEST(static_cast<int>(countLogged(log, NOT_FOUND_LOG)), "warnings");
        QCOMPARE(manager.getLanguage(), nullptr);
    }

    void unknownFileWarnsOncePerCycle()
    {
        placeLanguageFiles({"xx.qm"});
        const vezedtest::LogCapture log;
        QList<qsizetype> warningsAtEnds;
        LangManager manager;
        const CycleWatch cycles(manager);
        // The selection is renewed as the last step of every cycle, after the list is built.
        connect(&manager, &LangManager::languageIdxChanged, this,
                [&] { warningsAtEnds.append(countLogged(log, NOT_FOUND_LOG + "xx.qm")); });
        manager.start();
        QVERIFY(cycles.waitForEnds(2));
        manager.stop();

        // Counts are cumulative, so 1 then 2 means each cycle warns exactly once for xx.qm; only
        // the first two are compared since another cycle may end before stop.
        QCOMPARE(warningsAtEnds.mid(0, 2), (QList<qsizetype>{1, 2}));
        QCOMPARE(tagsOf(manager), QStringList{"en"});
    }

    void selectionSurvivesANewCycle()
    {
        placeLanguageFiles({"pl.qm", "de.qm"});
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        // Row 1 is the first language after English; which of de and pl it is depends on the
        // listing, so its tag is captured instead of assumed.
        manager.selectLanguage(1);
        QVERIFY(manager.getLanguage() != nullptr);
        const QString selected = manager.getLanguage()->getTag();

        // The spies start after the selection, so they see only what the second cycle emits: one
        // index change carrying 1 and one language change.
        QSignalSpy indexes(&manager, &LangManager::languageIdxChanged);
        QSignalSpy languages(&manager, &LangManager::languageChanged);
        QVERIFY(cycles.waitForEnds(2));
        manager.stop();

        QCOMPARE(indexes.count(), 1);
        QCOMPARE(indexes.front().at(0).toInt(), 1);
        QCOMPARE(languages.count(), 1);
        QVERIFY(manager.getLanguage() != nullptr);
        QCOMPARE(manager.getLanguage()->getTag(), selected);
        // The entry is the new cycle's record of the same language.
        QCOMPARE(manager.getLanguage(), manager.getLanguages()->records().at(1).data());
    }

    void selectingOutsideTheRowsClears_data()
    {
        QTest::addColumn<int>("index");

        // Rows: English, pl and de make three, so 3 is just past the last row and -1 is just
        // before the first.
        QTest::newRow("minus one") << -1;
        QTest::newRow("row count") << 3;
        QTest::newRow("far past the end") << 42;
    }

    void selectingOutsideTheRowsClears()
    {
        QFETCH(int, index);

        placeLanguageFiles({"pl.qm", "de.qm"});
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        // The manager is stopped before selecting so no cycle rebuilds the rows during the check.
        manager.stop();
        QCOMPARE(manager.getLanguages()->rowCount(), 3);
        // A language is selected first, so clearing it is a real change and must emit both
        // signals.
        manager.selectLanguage(2);
        QVERIFY(manager.getLanguage() != nullptr);

        QSignalSpy indexes(&manager, &LangManager::languageIdxChanged);
        QSignalSpy languages(&manager, &LangManager::languageChanged);
        manager.selectLanguage(index);

        QCOMPARE(manager.getLanguage(), nullptr);
        QCOMPARE(indexes.count(), 1);
        // The index is emitted as given, e.g. 42 is emitted as 42, while the language becomes
        // null.
        QCOMPARE(indexes.front().at(0).toInt(), index);
        QCOMPARE(languages.count(), 1);
        QCOMPARE(languages.front().at(0).value<LangInfo *>(), nullptr);
    }

    void stopDuringTheDownloadEndsTheCycle()
    {
        placeLanguageFiles({"de.qm"});
        vezudesim::UpdateFaults faults;
        // Trickling the body slowly gives the test time to stop while the download is still in
        // progress.
        faults.trickleEvery = 50ms;
        m_server->setFaults(faults);
        pointAtThePack();

        const vezedtest::LogCapture log;
        LangManager manager;
        const CycleWatch cycles(manager);
        QSignalSpy progress(&manager, &LangManager::progressChanged);
        manager.start();
        // Running is already true right after start(), so with settings present the cycle begins
        // without waiting for the event loop.
        QVERIFY(manager.getRunning());
        // The first bytes have arrived and the rest is still coming.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::any_of(progress.cbegin(), progress.cend(),
                                   [](const auto &arguments) { return arguments.at(0).toDouble() > 0; });
            },
            CYCLE_WAIT_MS));
        // Bytes have arrived but the cycle has not ended, so the stop below hits the download
        // itself.
        QCOMPARE(cycles.ends(), 0);
        manager.stop();
        QVERIFY(cycles.waitForEnds(1));

        QVERIFY(!manager.getRunning());
        // Exactly true then false: the stop ends the current cycle and starts no new one.
        QCOMPARE(cycles.running.count(), 2);
        QVERIFY(log.contains("LangManager::onCycleFinished(): timer disabled"));
        // Whatever status the cancel leaves, it is not OK, and the directory still holds only
        // de.qm.
        QVERIFY(manager.getDownloadManager()->getStatus() != DownloadManager::DOWNLOADSTATUS_OK);
        // Nothing of the canceled pack replaced the directory; the list was still rebuilt.
        QCOMPARE(tagsOf(manager), (QStringList{"en", "de"}));
        // The partial archive is removed from temp.
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    void stopDuringThePauseStartsNoCycle()
    {
        const vezedtest::LogCapture log;
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        // The stop falls in the pause between cycles, after the first cycle has ended.
        manager.stop();
        // The pending timer still fires once and only says so.
        QVERIFY(
            QTest::qWaitFor([&] { return log.contains("LangManager::onTimeout(): start canceled"); }, CYCLE_WAIT_MS));
        // Still only the first cycle's true and false, so the timer that fired started nothing.
        QCOMPARE(cycles.running.count(), 2);
        QVERIFY(!manager.getRunning());
    }

    void withoutSettingsNothingIsDownloaded()
    {
        // From here theSettings() must not be called, since the configuration pointer is null.
        static_cast<LangApplication *>(QCoreApplication::instance())->setWithSettings(false);
        const std::uint64_t responsesBefore = m_server->responses();
        const vezedtest::LogCapture log;
        LangManager manager;
        const CycleWatch cycles(manager);
        manager.start();

        // The cancel is logged before start() returns, without any wait, and no running change is
        // emitted.
        QVERIFY(log.contains("LangManager::onTimeout(): start canceled"));
        QVERIFY(!manager.getRunning());
        QCOMPARE(cycles.running.count(), 0);
        // The download manager keeps its initial OK status because no download was tried.
        QCOMPARE(manager.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        manager.stop();
        // The simulator's response count is unchanged, so not even a request reached it.
        QCOMPARE(m_server->responses(), responsesBefore);
    }

    void defaultPackAddressNamesThePackOfTheUpdateTree()
    {
        // A freshly constructed Config, not the shared one, so the default address is read as
        // shipped; only its path is compared, not its host.
        const vezed::Config fresh;
        const QUrl address(fresh.getLanguagesPackageRemoteUrl());
        QCOMPARE(address.path(), QLatin1Char('/') + vezed::getLangPackageRemotePath());
        QVERIFY(QFileInfo(UPDATE_TREE + address.path()).isFile());
    }

    void realPackBringsGermanAndPolish()
    {
        pointAtThePack();
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        manager.stop();

        // Status, tags and translator loads check the real pack end to end: fetched, unpacked and
        // listed.
        QCOMPARE(manager.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(tagsOf(manager).front(), QStringLiteral("en"));
        QCOMPARE(sortedTagsAfterEnglish(manager), (QStringList{"de", "pl"}));
        // The application translator finds each language the page can store.
        for (const QString &tag : sortedTagsAfterEnglish(manager)) {
            QTranslator translator;
            // QTranslator::load with a directory tries the tag with a .qm suffix, the name the
            // unpacked files are expected to carry.
            QVERIFY2(translator.load(tag, langDirectory()), qPrintable(tag));
        }
        // The downloaded archive does not stay behind.
        QVERIFY(!QFileInfo::exists(vezed::makeTempPath(QStringLiteral("lang.zip"))));
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    void pauseFollowsTheOutcome_data()
    {
        QTest::addColumn<DownloadManager::DownloadStatus>("status");
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<int>("pause");

        // Refusals for address, size or signature map to the refused pause; network, speed,
        // archive and cancel failures fall back to the normal cycle pause, as does a new pack.
        QTest::newRow("new pack") << DownloadManager::DOWNLOADSTATUS_OK << false << LangManager::CYCLE_PAUSE_MS;
        QTest::newRow("unchanged pack") << DownloadManager::DOWNLOADSTATUS_OK << true
                                        << LangManager::UNCHANGED_PACK_PAUSE_MS;
        QTest::newRow("refused address") << DownloadManager::DOWNLOADSTATUS_REFUSED << false
                                         << LangManager::REFUSED_PACK_PAUSE_MS;
        QTest::newRow("too large") << DownloadManager::DOWNLOADSTATUS_TOO_LARGE << false
                                   << LangManager::REFUSED_PACK_PAUSE_MS;
        QTest::newRow("network error") << DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR << false
                                       << LangManager::CYCLE_PAUSE_MS;
        QTest::newRow("too slow") << DownloadManager::DOWNLOADSTATUS_TOO_SLOW << false << LangManager::CYCLE_PAUSE_MS;
        QTest::newRow("not an archive") << DownloadManager::DOWNLOADSTATUS_ARCHIVE_ERROR << false
                                        << LangManager::CYCLE_PAUSE_MS;
        QTest::newRow("canceled") << DownloadManager::DOWNLOADSTATUS_CANCELED << false << LangManager::CYCLE_PAUSE_MS;
        QTest::newRow("not signed") << DownloadManager::DOWNLOADSTATUS_NOT_SIGNED << false
                                    << LangManager::REFUSED_PACK_PAUSE_MS;
        QTest::newRow("signature invalid")
            << DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID << false << LangManager::REFUSED_PACK_PAUSE_MS;
        QTest::newRow("other publisher") << DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER << false
                                         << LangManager::REFUSED_PACK_PAUSE_MS;
    }

    void pauseFollowsTheOutcome()
    {
        QFETCH(DownloadManager::DownloadStatus, status);
        QFETCH(bool, unchanged);
        // pauseAfter is static, so the mapping is checked without running any cycle.
        QTEST(LangManager::pauseAfter(status, unchanged), "pause");
        // Only this ordering is asserted; the refused pause is not compared with the others.
        QVERIFY(LangManager::UNCHANGED_PACK_PAUSE_MS > LangManager::CYCLE_PAUSE_MS);
    }

    // The second look at the same pack finds it unchanged: the directory is not unpacked
    // again (a file placed in it stays) and the next look is the longer pause away.
    void unchangedPackIsNotUnpackedAndWaitsLonger()
    {
        const vezedtest::LogCapture log;
        pointAtThePack();
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        // The first look at the pack is new, so the normal cycle pause follows.
        QCOMPARE(manager.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QVERIFY(!manager.getDownloadManager()->getLastRunUnchanged());
        QCOMPARE(manager.getNextCyclePauseMs(), LangManager::CYCLE_PAUSE_MS);
        // A .txt file is ignored by the list but would vanish if the directory were replaced, so
        // its survival shows no unpack took place.
        placeLanguageFiles({"marker.txt"});

        // Rather than waiting for the pause: the operator's refresh starts the next cycle now.
        manager.refresh();
        QVERIFY(cycles.waitForEnds(2));
        manager.stop();

        QCOMPARE(manager.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QVERIFY(manager.getDownloadManager()->getLastRunUnchanged());
        QCOMPARE(manager.getNextCyclePauseMs(), LangManager::UNCHANGED_PACK_PAUSE_MS);
        QVERIFY(QFileInfo::exists(langDirectory() + "/marker.txt"));
        QCOMPARE(sortedTagsAfterEnglish(manager), (QStringList{"de", "pl"}));
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // Refused before any request, or at the redirect: an Error record, the refused status, no
    // connection to the address's service, the language directory and temp/ as they were,
    // and the longer pause.
    void refusedPackAddressFetchesAndWritesNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("location");
        for (const vezedtest::RefusedAddress &row : vezedtest::refusedAddresses(*m_listener, *m_redirector)) {
            QTest::newRow(row.tag.constData()) << row.address << row.location;
        }
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void refusedPackAddressFetchesAndWritesNothing()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, location);
        placeLanguageFiles({"de.qm"});
        m_redirector->setLocation(location);
        theSettings().setLanguagesPackageRemoteUrl(address);
        // The listener is shared across rows and its count only grows, so a baseline is taken
        // before the cycle.
        const int reachedBefore = m_listener->connections();
        // Debug level lets the capture hold the Error record the refusal check looks for.
        const vezedtest::LogCapture log(common::LogLevel::Debug);
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        manager.stop();

        QCOMPARE(manager.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_REFUSED);
        QVERIFY(vezedtest::hasRefusalError(log));
        QCOMPARE(m_listener->connections(), reachedBefore);
        // The directory still holds exactly the empty de.qm placed above, and the list still shows
        // it.
        QCOMPARE(vezedtest::entriesUnder(langDirectory()), QStringList{"de.qm"});
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
        QCOMPARE(tagsOf(manager), (QStringList{"en", "de"}));
        QCOMPARE(manager.getNextCyclePauseMs(), LangManager::REFUSED_PACK_PAUSE_MS);
    }

    // A pack without end is cut at the cap; one that is no zip fails to unpack. Either way
    // nothing of it stays in temp/ and the language directory keeps what it had.
    void failedPackLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::addColumn<QString>("path");
        QTest::addColumn<DownloadManager::DownloadStatus>("status");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("pause");

        // The expected record ends with the limit's number, e.g. a limit of 1000 gives "body goes
        // beyond the limit of 1000".
        QTest::newRow("beyond the size cap")
            << true << vezed::getLangPackageRemotePath() << DownloadManager::DOWNLOADSTATUS_TOO_LARGE
            << QByteArray("body goes beyond the limit of ") + QByteArray::number(LangManager::PACK_BODY_LIMIT)
            << LangManager::REFUSED_PACK_PAUSE_MS;
        // The XML file exists on the server, so the download succeeds and only unpacking fails;
        // the missing path fails at the network step instead.
        QTest::newRow("no archive") << false << QStringLiteral("projects/demo-5.1.2.xml")
                                    << DownloadManager::DOWNLOADSTATUS_ARCHIVE_ERROR
                                    << QByteArray("archive extraction ") << LangManager::CYCLE_PAUSE_MS;
        QTest::newRow("not there") << false << QStringLiteral("vezed/0.0.0/lang.zip")
                                   << DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR
                                   << QByteArray("DownloadManager, an error occurred: ") << LangManager::CYCLE_PAUSE_MS;
    }

    void failedPackLeavesNothingBehind()
    {
        QFETCH(bool, endless);
        QFETCH(QString, path);
        QFETCH(QByteArray, record);
        placeLanguageFiles({"de.qm"});
        if (endless) {
            vezudesim::UpdateFaults faults;
            // The fault is keyed by the same slash-prefixed path url() requests, so only this
            // pack's body never ends.
            faults.endlessPaths = {"/" + path.toStdString()};
            m_server->setFaults(faults);
        }
        theSettings().setLanguagesPackageRemoteUrl(url(path));
        const vezedtest::LogCapture log(common::LogLevel::Debug);
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        manager.stop();

        QTEST(manager.getDownloadManager()->getStatus(), "status");
        QVERIFY2(log.contains(record.toStdString()), record.constData());
        QCOMPARE(vezedtest::entriesUnder(langDirectory()), QStringList{"de.qm"});
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
        QTEST(manager.getNextCyclePauseMs(), "pause");
    }

    // What the settings' key lets into the language directory, pack signed or not.
    void signedPackIsUsedOnlyWhenItsSignatureVerifies_data()
    {
        QTest::addColumn<QString>("signer");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("keySet");
        QTest::addColumn<DownloadManager::DownloadStatus>("status");
        // The enum is local to this data function, so the test function compares against its
        // values 1, 2 and 3 as raw numbers.
        enum { NONE, PACK_BYTE, SIGNATURE_BYTE, OTHER_FILE };
        struct Case {
            const char *tag;
            const char *signer;
            int change;
            bool keySet;
            DownloadManager::DownloadStatus status;
        };
        const Case cases[] = {
            {"good", "publisher", NONE, true, DownloadManager::DOWNLOADSTATUS_OK},
            {"one byte of the pack changed", "publisher", PACK_BYTE, true,
             DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID},
            {"signature changed", "publisher", SIGNATURE_BYTE, true, DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID},
            {"signed by another key", "other", NONE, true, DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER},
            {"trusted comment for another file", "publisher", OTHER_FILE, true,
             DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID},
            {"no signature with a key", "", NONE, true, DownloadManager::DOWNLOADSTATUS_NOT_SIGNED},
            {"no signature without a key", "", NONE, false, DownloadManager::DOWNLOADSTATUS_OK},
        };
        // Each signed case yields a prehashed and a legacy row; unsigned cases yield one row,
        // tagged prehashed, because there is no signature to make either way. Five signed and two
        // unsigned cases give twelve rows.
        for (const Case &c : cases) {
            for (const bool legacy : {false, true}) {
                if (QByteArray(c.signer).isEmpty() && legacy) {
                    continue;
                }
                const QByteArray tag = QByteArray(c.tag) + (legacy ? ", legacy" : ", prehashed");
                QTest::newRow(tag.constData()) << QString(c.signer) << c.change << legacy << c.keySet << c.status;
            }
        }
    }

    void signedPackIsUsedOnlyWhenItsSignatureVerifies()
    {
        QFETCH(QString, signer);
        QFETCH(int, change);
        QFETCH(bool, legacy);
        QFETCH(bool, keySet);
        QFETCH(DownloadManager::DownloadStatus, status);
        // The signed site persists across rows, so the pack is rewritten and any signature from
        // the previous row removed first.
        const QString pack = signedSitePath(QStringLiteral("lang.zip"));
        writeBytes(pack, m_pack);
        QFile::remove(pack + ".minisig");
        if (!signer.isEmpty()) {
            // Value 3 is OTHER_FILE: the signature of lang-old.zip is written under the pack's
            // name, so the bytes match but the trusted comment names another file.
            if (change == 3) {
                // The same bytes, signed under another name.
                writeBytes(signedSitePath(QStringLiteral("lang-old.zip")), m_pack);
                QVERIFY(
                    m_tool->sign(signer, signedSitePath(QStringLiteral("lang-old.zip")), legacy, pack + ".minisig"));
            } else {
                QVERIFY(m_tool->sign(signer, pack, legacy));
            }
        }
        // Value 1 is PACK_BYTE: a byte is flipped after signing, e.g. in a 3000-byte pack the byte
        // at index 1000 has bit 0x20 toggled.
        if (change == 1) {
            QByteArray changed = m_pack;
            changed[changed.size() / 3] = static_cast<char>(changed.at(changed.size() / 3) ^ 0x20);
            writeBytes(pack, changed);
        }
        // Value 2 is SIGNATURE_BYTE: in the minisign signature file the second line holds the
        // base64 signature, and its character at index 60 is forced to differ.
        if (change == 2) {
            QList<QByteArray> lines = readBytes(pack + ".minisig").split('\n');
            QVERIFY(lines.size() >= 4);
            lines[1][60] = lines[1][60] == 'A' ? 'B' : 'A';
            writeBytes(pack + ".minisig", lines.join('\n'));
        }
        placeLanguageFiles({"de.qm"});
        // The signed server serves the www directory, so this address reaches www/vezed/lang.zip
        // written above.
        theSettings().setLanguagesPackageRemoteUrl(QString::fromStdString(m_signedServer->url("/vezed/lang.zip")));
        if (keySet) {
            theSettings().setLanguagesPackagePublisherKey(m_publisherKey);
        }
        const vezedtest::LogCapture log(common::LogLevel::Debug);
        LangManager manager;
        const CycleWatch cycles(manager);
        runOneCycle(manager, cycles);
        manager.stop();

        QCOMPARE(manager.getDownloadManager()->getStatus(), status);
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
        // For accepted packs the signature state tells whether the key was used: verified with a
        // key, unsigned without one.
        if (status == DownloadManager::DOWNLOADSTATUS_OK) {
            QCOMPARE(manager.getDownloadManager()->getSignatureState(),
                     keySet ? DownloadManager::SIGNATURESTATE_VERIFIED : DownloadManager::SIGNATURESTATE_UNSIGNED);
            QCOMPARE(sortedTagsAfterEnglish(manager), (QStringList{"de", "pl"}));
            return;
        }
        QCOMPARE(manager.getDownloadManager()->getSignatureState(), DownloadManager::SIGNATURESTATE_REFUSED);
        const auto records = log.records();
        // The refusal must be an Error record that says refused and names the pack's address.
        QVERIFY(std::any_of(records.cbegin(), records.cend(), [this](const auto &record) {
            return record.level == common::LogLevel::Error && record.line.find("refused") != std::string::npos &&
                   record.line.find(m_signedServer->url("/vezed/lang.zip")) != std::string::npos;
        }));
        // The old directory stays, empty de.qm and all.
        QCOMPARE(vezedtest::entriesUnder(langDirectory()), QStringList{"de.qm"});
        // Size zero shows de.qm is the empty file placed by the test, not a file from the pack.
        QCOMPARE(QFileInfo(langDirectory() + "/de.qm").size(), 0);
        QCOMPARE(manager.getNextCyclePauseMs(), LangManager::REFUSED_PACK_PAUSE_MS);
    }

private:
    // With an empty name this gives the www/vezed/ directory itself, with a trailing slash.
    QString signedSitePath(const QString &name) const
    {
        return QString::fromStdString(m_signedSite.file("www")) + "/vezed/" + name;
    }

    // Holds the keys and the served www directory for the whole run; the signed server and the
    // tool both work inside it.
    vezedtest::TempDir m_signedSite;
    std::unique_ptr<vezudesim::UpdateServer> m_signedServer;
    std::unique_ptr<vezedtest::MinisignTool> m_tool;
    QString m_publisherKey;
    QByteArray m_pack;
    std::unique_ptr<vezudesim::UpdateServer> m_server;
    std::unique_ptr<vezedtest::RedirectServer> m_listener;
    std::unique_ptr<vezedtest::RedirectServer> m_redirector;
    // Optional so init can build a new working directory for each test and cleanup can drop it.
    std::optional<vezedtest::WorkingDirectory> m_work;
};

int main(int argc, char **argv)
{
    // The application is built before any test, so ApplicationContext::current() finds its
    // settings throughout the run.
    LangApplication application(argc, argv);
    LangManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LangManagerTest.moc"
