// The download manager against the simulator's update server on loopback: the three modes,
// failures of the server and of the package, the inactivity time-out, bodies that never end
// or barely move, cancels at both stages of a run, addresses and redirects it refuses, and
// archives it need not unpack again. Redirects out of https are tried against an https server
// on loopback whose certificate the test makes and alone trusts.
#include "DownloadTestSupport.h"
#include "RefusedAddresses.h"
#include "TlsTestCertificate.h"

#include "vezed/download/DownloadManager.h"

#include "UpdateServer.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "WorkingDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using vezed::DownloadManager;
using Status = vezed::DownloadManager::DownloadStatus;
using namespace std::chrono_literals;

namespace {

enum class Mode { Memory, File, Archive };

// Relative, as the program's own targets are: the working directory is the test's.
const QString FILE_TARGET = QStringLiteral("profiles/demo/projdesc.xml");
const QString ARCHIVE_TARGET = QStringLiteral("profiles/demo/project");
const QByteArray OLD_DESCRIPTOR = "<projects><project name=\"old\"/></projects>\n";
const QByteArray OLD_PAGE = "Item { objectName: \"old\" }\n";
const std::string DESCRIPTOR = "<?xml version=\"1.0\"?>\n<projects><project name=\"demo\"/></projects>\n";
constexpr std::size_t BIG_SIZE = 1024 * 1024;
constexpr std::uint64_t STALL_AFTER = 64 * 1024;
// What a run may add to the process beyond the body limit: Qt's buffers, the log, the heap's slack.
constexpr qint64 MEMORY_SLACK = 8 * 1024 * 1024;
const std::string ENDLESS_PATH = "/projects/endless.bin";
// Far inside every time a run may otherwise take to end by itself: the low-speed window (60 s)
// and the signature fetch's limit (10 s).
constexpr int PROMPT_END_MS = 5000;
const char *const HTTPS_TO_HTTP = "an https address is not followed to plain http";

// A gzip body that is none: its decode fails at the first bytes. The server declares far more
// and then holds the connection, as a hostile one may.
QByteArray undecodableGzipResponse()
{
    return "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 1048576\r\n\r\n" +
           QByteArray::fromStdString(vezedtest::randomBytes(4096, 99));
}

// A key line in minisign's layout ("Ed", key id, public key); no signature need verify with it.
QString someKeyLine()
{
    QByteArray key("Ed");
    for (int i = 0; i < 40; ++i) {
        key.append(static_cast<char>(i * 7 + 1));
    }
    return QString::fromLatin1(key.toBase64());
}

const char *nameOf(Mode mode)
{
    return mode == Mode::File ? "file" : mode == Mode::Archive ? "archive" : "memory";
}

QString targetOf(Mode mode)
{
    return mode == Mode::File ? FILE_TARGET : mode == Mode::Archive ? ARCHIVE_TARGET : QString();
}

} // namespace

Q_DECLARE_METATYPE(Mode)

class DownloadManagerTest : public QObject {
    Q_OBJECT

private:
    QString url(const std::string &path) const { return QString::fromStdString(m_server->url(path)); }

    void configure(DownloadManager &manager, Mode mode, const std::string &path) const
    {
        manager.setUrl(url(path));
        manager.setLocalPath(targetOf(mode));
        manager.setArchive(mode == Mode::Archive);
    }

    // What each target held before the run, so a failed run can be seen to leave it alone.
    static void placeOldTargets()
    {
        vezedtest::writeText(FILE_TARGET, OLD_DESCRIPTOR);
        vezedtest::writeText(ARCHIVE_TARGET + "/main.qml", OLD_PAGE);
    }

    static void verifyOldTargetsKept()
    {
        QCOMPARE(vezedtest::readText(FILE_TARGET).toUtf8(), OLD_DESCRIPTOR);
        QCOMPARE(vezedtest::readText(ARCHIVE_TARGET + "/main.qml").toUtf8(), OLD_PAGE);
        QVERIFY(!QFileInfo::exists(ARCHIVE_TARGET + "/pages"));
    }

    // Eight seconds: far beyond every wait of the tests, and still an end if a test fails.
    void stallEveryBody()
    {
        vezudesim::UpdateFaults faults;
        faults.stallAfterBytes = STALL_AFTER;
        faults.stallFor = 8000ms;
        m_server->setFaults(faults);
    }

    // Progress reports are throttled by Qt, so the server's count of answered requests is what
    // shows that the transfer is under way: the head is out and the body stalls.
    bool waitUntilTheBodyStalls(std::uint64_t responsesBefore) const
    {
        return QTest::qWaitFor([&] { return m_server->responses() > responsesBefore; }, 10000);
    }

    // Returns once everything queued for the event loop so far has been delivered.
    static void deliverQueuedEvents()
    {
        bool reached = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(reached, 10000);
    }

    static void addModeRows()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("memory") << Mode::Memory << QByteArray("/projects/projdesc.xml");
        QTest::newRow("file") << Mode::File << QByteArray("/projects/projdesc.xml");
        QTest::newRow("archive") << Mode::Archive << QByteArray("/projects/demo.zip");
    }

private slots:
    void initTestCase()
    {
        m_work.emplace();
        QVERIFY(m_work->isValid());

        const auto root = m_site.path();
        boost::filesystem::create_directories(root / "projects");
        vezedtest::writeFile((root / "projects" / "projdesc.xml").string(), DESCRIPTOR);
        vezedtest::writeZip((root / "projects" / "demo.zip").string(), vezedtest::packageEntries());
        const std::string damaged = vezedtest::damagedPackage(m_site.file("scratch.zip"));
        vezedtest::writeFile((root / "projects" / "damaged.zip").string(), damaged);
        m_big = vezedtest::randomBytes(BIG_SIZE);
        vezedtest::writeFile((root / "projects" / "big.bin").string(), m_big);

        m_server = std::make_unique<vezudesim::UpdateServer>(root.string(), "127.0.0.1", 0);
        m_server->start();
        m_listener = std::make_unique<vezedtest::RedirectServer>();
        m_redirector = std::make_unique<vezedtest::RedirectServer>();
        QVERIFY(m_listener->isListening());
        QVERIFY(m_redirector->isListening());
        m_certificate.emplace();
        QVERIFY2(m_certificate->isValid(), "the openssl tool makes the test's certificate");
        m_certificate->trustOnlyThis();
    }

    void cleanupTestCase()
    {
        m_certificate.reset();
        m_redirector.reset();
        m_listener.reset();
        m_server->stop();
        m_work.reset();
    }

    void init()
    {
        m_server->setFaults({});
        QDir(QStringLiteral("profiles")).removeRecursively();
        QDir(QStringLiteral("temp")).removeRecursively();
        placeOldTargets();
    }

    void eachModeDeliversItsResult_data() { addModeRows(); }

    void eachModeDeliversItsResult()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, path);
        DownloadManager manager;
        configure(manager, mode, path.toStdString());
        vezedtest::RunRecorder run(manager);

        manager.download();
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_INPROGRESS);
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_OK}));
        QCOMPARE(run.downloaded.count(), 1);
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.progressValues().first(), 0.0);
        QCOMPARE(manager.getProgress(), 1.0);

        switch (mode) {
        case Mode::Memory:
            QCOMPARE(run.data.count(), 1);
            QCOMPARE(run.data.first().at(0).toByteArray(), QByteArray::fromStdString(DESCRIPTOR));
            QCOMPARE(vezedtest::readText(FILE_TARGET).toUtf8(), OLD_DESCRIPTOR);
            break;
        case Mode::File:
            QCOMPARE(run.data.count(), 0);
            QCOMPARE(vezedtest::readText(FILE_TARGET).toStdString(), DESCRIPTOR);
            QCOMPARE(manager.getTmpLocalFilePath(), QStringLiteral("temp/projdesc.xml"));
            QVERIFY(!QFileInfo::exists(manager.getTmpLocalFilePath()));
            break;
        case Mode::Archive:
            QCOMPARE(manager.getTmpLocalPath(), QStringLiteral("temp/project"));
            QCOMPARE(manager.getTmpLocalFilePath(), QStringLiteral("temp/demo.zip"));
            for (const vezedtest::ZipEntry &entry : vezedtest::packageEntries()) {
                if (!entry.name.ends_with('/')) {
                    QCOMPARE(vezedtest::readFile((ARCHIVE_TARGET + "/").toStdString() + entry.name), entry.content);
                }
            }
            QCOMPARE(vezedtest::readText(ARCHIVE_TARGET + "/main.qml").toStdString(),
                     vezedtest::packageEntries().front().content);
            // The downloaded archive and the unpack directory are used up by the swap.
            QVERIFY(!QFileInfo::exists(manager.getTmpLocalFilePath()));
            QVERIFY(!QFileInfo::exists(manager.getTmpLocalPath()));
            break;
        }
    }

    // A descriptor into a file, then the package with the same manager, as a project update does.
    void oneManagerServesSuccessiveRuns()
    {
        DownloadManager manager;
        configure(manager, Mode::File, "/projects/projdesc.xml");
        {
            vezedtest::RunRecorder run(manager);
            manager.download();
            QVERIFY(run.waitForEnd());
            QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        }
        configure(manager, Mode::Archive, "/projects/demo.zip");
        manager.setTmpLocalFilePath(QString());
        vezedtest::RunRecorder run(manager);
        manager.download();
        QVERIFY(run.waitForEnd());
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readText(FILE_TARGET).toStdString(), DESCRIPTOR);
        QVERIFY(QFileInfo::exists(ARCHIVE_TARGET + "/pages/Page1.qml"));
    }

    void missingFileEndsWithNetworkErrorAndKeepsTheTarget_data() { addModeRows(); }

    void missingFileEndsWithNetworkErrorAndKeepsTheTarget()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, path);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        vezudesim::UpdateFaults faults;
        faults.notFoundAll = true;
        m_server->setFaults(faults);
        DownloadManager manager;
        configure(manager, mode, path.toStdString());
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS,
                                                      DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR}));
        QCOMPARE(run.finished.count(), 1);
        // The server's error page is no descriptor: nobody gets it as one.
        QCOMPARE(run.data.count(), 0);
        verifyOldTargetsKept();
        QVERIFY(log.contains("DownloadManager, an error occurred: " +
                             std::to_string(static_cast<int>(QNetworkReply::ContentNotFoundError))));
        QVERIFY(log.contains("network error: "));
        if (mode != Mode::Memory) {
            QVERIFY(!QFileInfo::exists(manager.getTmpLocalFilePath()));
        }
    }

    void unwritableTemporaryFileKeepsTheTarget_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("file") << Mode::File;
        QTest::newRow("archive") << Mode::Archive;
    }

    void unwritableTemporaryFileKeepsTheTarget()
    {
        QFETCH(Mode, mode);
        DownloadManager manager;
        configure(manager, mode, mode == Mode::File ? "/projects/projdesc.xml" : "/projects/demo.zip");
        // Below a regular file: neither the directory nor the file can be made.
        manager.setTmpLocalFilePath(FILE_TARGET + "/body.tmp");
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS,
                                                      DownloadManager::DOWNLOADSTATUS_FILESYSTEM_ERROR}));
        verifyOldTargetsKept();
    }

    void damagedArchiveKeepsTheOldTarget()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        configure(manager, Mode::Archive, "/projects/damaged.zip");
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS,
                                                      DownloadManager::DOWNLOADSTATUS_ARCHIVE_ERROR}));
        QCOMPARE(run.finished.count(), 1);
        verifyOldTargetsKept();
        QVERIFY(log.contains("archive extraction \"temp/damaged.zip\" error: "));
        // The extractor and its thread are gone before the run is declared over.
        QVERIFY(log.contains("PackageExtractor::~PackageExtractor()"));
        // Neither the failed archive nor a partial unpack stays behind.
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // A package that expands beyond the room on the disk is refused before anything is
    // written: here an ordinary package meets a disk with less free room than it declares.
    void packageBeyondTheFreeSpaceKeepsTheOldTarget()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        configure(manager, Mode::Archive, "/projects/demo.zip");
        manager.setFreeSpaceSource([](const boost::filesystem::path &) { return std::uintmax_t{4096}; });
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS,
                                                      DownloadManager::DOWNLOADSTATUS_ARCHIVE_ERROR}));
        verifyOldTargetsKept();
        QVERIFY(log.contains("bytes must stay free: not unpacked"));
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    void unknownLengthShowsHalfwayUntilTheEnd()
    {
        vezudesim::UpdateFaults faults;
        faults.noContentLength = true;
        // A pause in the body, so that Qt's throttled progress reports come before the end.
        faults.stallAfterBytes = STALL_AFTER;
        faults.stallFor = 400ms;
        m_server->setFaults(faults);
        DownloadManager manager;
        configure(manager, Mode::Memory, "/projects/big.bin");
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(run.data.first().at(0).toByteArray(), QByteArray::fromStdString(m_big));
        QList<double> values = run.progressValues();
        QCOMPARE(values.takeFirst(), 0.0);
        // Once the body is complete its size is known, so the very last report may be whole.
        if (!values.isEmpty() && values.last() == 1.0) {
            values.removeLast();
        }
        QVERIFY2(!values.isEmpty(), "reports came while the body was coming");
        for (double value : values) {
            QCOMPARE(value, 0.5);
        }
    }

    void stalledTransferIsAbortedByTheInactivityTimeout()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        stallEveryBody();
        DownloadManager manager;
        configure(manager, Mode::File, "/projects/big.bin");
        manager.setTimeout(1);
        vezedtest::RunRecorder run(manager);
        QElapsedTimer clock;

        manager.download();
        clock.start();
        QVERIFY(run.waitForEnd());

        // Not before the second without a piece (coarse timers may fire up to 5 % early); the
        // record shows it was the inactivity timeout, not the end of the server's stall.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(log.contains("DownloadManager - communication timeout occurred"));
        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_CANCELED}));
        QCOMPARE(manager.getProgress(), 0.0);
        QCOMPARE(vezedtest::readText(FILE_TARGET).toUtf8(), OLD_DESCRIPTOR);
        QVERIFY(!QFileInfo::exists(manager.getTmpLocalFilePath()));
    }

    // A server that never ends a body, or declares one beyond the limit: the run ends too large
    // before memory or disk fill, nothing reaches the caller and the targets stay as they were.
    // Limit 0 is the mode's own: memory's fixed cap is shown without any help from the test.
    void bodyBeyondTheLimitEndsTooLarge_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("record");
        const QByteArray endless = QByteArray::fromStdString(ENDLESS_PATH);
        const QByteArray growing = "body goes beyond the limit of ";
        const QByteArray declared = " bytes declared, the limit is ";
        QTest::newRow("memory, endless") << Mode::Memory << endless << qint64(0) << growing;
        QTest::newRow("file, endless") << Mode::File << endless << qint64(1024 * 1024) << growing;
        QTest::newRow("archive, endless") << Mode::Archive << endless << qint64(1024 * 1024) << growing;
        QTest::newRow("memory, declared")
            << Mode::Memory << QByteArray("/projects/big.bin") << qint64(64 * 1024) << declared;
        QTest::newRow("file, declared") << Mode::File << QByteArray("/projects/big.bin") << qint64(64 * 1024)
                                        << declared;
    }

    void bodyBeyondTheLimitEndsTooLarge()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, path);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, record);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        vezudesim::UpdateFaults faults;
        faults.endlessPaths = {ENDLESS_PATH};
        m_server->setFaults(faults);
        DownloadManager manager;
        configure(manager, mode, path.toStdString());
        manager.setBodyLimit(limit);
        vezedtest::RunRecorder run(manager);

        const qint64 growth = vezedtest::memoryGrowthDuring([&] {
            manager.download();
            QVERIFY(run.waitForEnd());
        });

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS,
                                                      DownloadManager::DOWNLOADSTATUS_TOO_LARGE}));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.data.count(), 0);
        QVERIFY(log.contains("DownloadManager, giving up " + url(path.toStdString()).toStdString()));
        QVERIFY2(log.contains(record.toStdString()), record.constData());
        const qint64 effective = limit > 0 ? limit : DownloadManager::MEMORY_BODY_LIMIT;
        QVERIFY2(growth < vezedtest::measuredBound(effective) + MEMORY_SLACK, qPrintable(QString::number(growth)));
        verifyOldTargetsKept();
        if (mode != Mode::Memory) {
            QVERIFY(!QFileInfo::exists(manager.getTmpLocalFilePath()));
        }
    }

    // A byte every few milliseconds keeps the inactivity time-out from ever firing; the
    // average over a window ends the run. The limits are the test's own, so it ends at once.
    void trickleEndsTooSlow_data() { addModeRows(); }

    void trickleEndsTooSlow()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, path);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        vezudesim::UpdateFaults faults;
        faults.trickleEvery = 20ms;
        m_server->setFaults(faults);
        DownloadManager manager;
        configure(manager, mode, path.toStdString());
        manager.setTimeout(1);
        manager.setLowSpeedLimit(1000, 300);
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_TOO_SLOW}));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.data.count(), 0);
        QVERIFY(log.contains("transfer too slow ("));
        QVERIFY(!log.contains("DownloadManager - communication timeout occurred"));
        verifyOldTargetsKept();
        if (mode != Mode::Memory) {
            QVERIFY(!QFileInfo::exists(manager.getTmpLocalFilePath()));
        }
    }

    // The rule only looks at the average: a body that comes at a fair pace is not touched by it.
    void steadyTransferPassesTheLowSpeedRule()
    {
        DownloadManager manager;
        configure(manager, Mode::File, "/projects/big.bin");
        manager.setLowSpeedLimit(1000, 300);
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readFile(FILE_TARGET.toStdString()), m_big);
    }

    void cancelDuringTheTransferEndsCanceled_data() { addModeRows(); }

    void cancelDuringTheTransferEndsCanceled()
    {
        QFETCH(Mode, mode);
        stallEveryBody();
        DownloadManager manager;
        configure(manager, mode, "/projects/big.bin");
        vezedtest::RunRecorder run(manager);
        const auto responses = m_server->responses();

        manager.download();
        QVERIFY(waitUntilTheBodyStalls(responses));
        QCOMPARE(run.finished.count(), 0);
        manager.cancel();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_CANCELED}));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.data.count(), 0);
        QCOMPARE(manager.getProgress(), 0.0);
        verifyOldTargetsKept();
    }

    // The cancel arrives while the worker unpacks: the unpack still completes and replaces the
    // target, and the run still ends canceled.
    void cancelDuringTheExtractionEndsCanceled()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        DownloadManager manager;
        configure(manager, Mode::Archive, "/projects/demo.zip");
        vezedtest::RunRecorder run(manager);
        // Queued from the end of the transfer: it runs after the extraction thread has been
        // started and before the extraction's result, which is queued behind it.
        connect(&manager, &DownloadManager::downloadingFinished, &manager,
                [&manager] { QMetaObject::invokeMethod(&manager, &DownloadManager::cancel, Qt::QueuedConnection); });

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_CANCELED}));
        QCOMPARE(run.finished.count(), 1);
        QVERIFY(log.contains("extract rename "));
        QVERIFY(QFileInfo::exists(ARCHIVE_TARGET + "/pages/Page1.qml"));
    }

    // A canceled memory run must not make the next one drop its body.
    void memoryRunAfterACancelDeliversItsBody()
    {
        stallEveryBody();
        DownloadManager manager;
        configure(manager, Mode::Memory, "/projects/big.bin");
        {
            vezedtest::RunRecorder run(manager);
            const auto responses = m_server->responses();
            manager.download();
            QVERIFY(waitUntilTheBodyStalls(responses));
            manager.cancel();
            QVERIFY(run.waitForEnd());
            QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_CANCELED);
        }

        m_server->setFaults({});
        vezedtest::RunRecorder run(manager);
        manager.download();
        QVERIFY(run.waitForEnd());
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(run.data.count(), 1);
        QCOMPARE(run.data.first().at(0).toByteArray(), QByteArray::fromStdString(m_big));
    }

    void downloadWhileARunIsGoingOnIsIgnored()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        stallEveryBody();
        DownloadManager manager;
        configure(manager, Mode::Memory, "/projects/big.bin");
        vezedtest::RunRecorder run(manager);
        const auto before = m_server->responses();
        manager.download();
        QVERIFY(waitUntilTheBodyStalls(before));
        const auto responses = m_server->responses();

        manager.setUrl(url("/projects/projdesc.xml"));
        manager.download();

        // A run begins at once, with its record and its status; the second call began none.
        QCOMPARE(run.statuses.count(), 1);
        const auto records = log.records();
        QCOMPARE(std::count_if(records.begin(), records.end(),
                               [](const auto &record) {
                                   return record.line.find("DownloadManager, downloading ") != std::string::npos;
                               }),
                 std::ptrdiff_t(1));
        manager.cancel();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(m_server->responses(), responses);
    }

    // A page may go away at any moment of a run: nothing may be left running or call back.
    void destroyedDuringARunLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("duringExtraction");
        QTest::newRow("transfer") << false;
        QTest::newRow("extraction") << true;
    }

    void destroyedDuringARunLeavesNothingBehind()
    {
        QFETCH(bool, duringExtraction);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        if (!duringExtraction) {
            stallEveryBody();
        }
        auto *manager = new DownloadManager;
        configure(*manager, Mode::Archive, duringExtraction ? "/projects/demo.zip" : "/projects/big.bin");
        QPointer<DownloadManager> alive(manager);
        const auto responses = m_server->responses();
        if (duringExtraction) {
            connect(manager, &DownloadManager::downloadingFinished, manager, [manager] {
                QMetaObject::invokeMethod(
                    manager, [manager] { delete manager; }, Qt::QueuedConnection);
            });
        }

        manager->download();
        if (duringExtraction) {
            QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
            QVERIFY(log.contains("PackageExtractor::~PackageExtractor()"));
        } else {
            QVERIFY(waitUntilTheBodyStalls(responses));
            delete manager;
        }
        // Whatever Qt still had queued for the manager, its reply or the thread, is delivered now.
        deliverQueuedEvents();
        QVERIFY(log.contains("DownloadManager::~DownloadManager()"));
        QVERIFY(!log.contains("DownloadManager::cleanup()"));
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // Every mode refuses every address that is not http or https, and every redirect that
    // leads to one, with an Error record and the refused status: the address's service sees
    // no connection, and neither the target nor the temporary directory gets anything.
    void refusedAddressFetchesAndWritesNothing_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("location");
        for (Mode mode : {Mode::Memory, Mode::File, Mode::Archive}) {
            for (const vezedtest::RefusedAddress &row : vezedtest::refusedAddresses(*m_listener, *m_redirector)) {
                QTest::addRow("%s, %s", nameOf(mode), row.tag.constData()) << mode << row.address << row.location;
            }
            QTest::addRow("%s, empty", nameOf(mode)) << mode << QString() << QByteArray();
        }
    }

    void refusedAddressFetchesAndWritesNothing()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, address);
        QFETCH(QByteArray, location);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        m_redirector->setLocation(location);
        const int reachedBefore = m_listener->connections();
        const int redirectsBefore = m_redirector->connections();
        DownloadManager manager;
        manager.setUrl(address);
        manager.setLocalPath(targetOf(mode));
        manager.setArchive(mode == Mode::Archive);
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_REFUSED}));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.data.count(), 0);
        QCOMPARE(manager.getProgress(), 0.0);
        QVERIFY(vezedtest::hasRefusalError(log));
        verifyOldTargetsKept();
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
        QCOMPARE(m_listener->connections(), reachedBefore);
        QCOMPARE(m_redirector->connections() - redirectsBefore, location.isEmpty() ? 0 : 1);
        // A refused run is over like any other: the manager takes the next one.
        manager.setUrl(url("/projects/projdesc.xml"));
        manager.setArchive(false);
        vezedtest::RunRecorder next(manager);
        manager.download();
        QVERIFY(next.waitForEnd());
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
    }

    // The records name the address, but not a password written into it.
    void recordsKeepAPasswordOfTheAddressOut_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("refused") << QStringLiteral("ftp://operator:s3cr3t@127.0.0.1:1/lang.zip");
        QTest::newRow("fetched") << url("/projects/projdesc.xml").replace("http://", "http://operator:s3cr3t@");
    }

    void recordsKeepAPasswordOfTheAddressOut()
    {
        QFETCH(QString, address);
        vezedtest::LogCapture log(common::LogLevel::TraceLo);
        DownloadManager manager;
        manager.setUrl(address);
        vezedtest::RunRecorder run(manager);
        manager.download();
        QVERIFY(run.waitForEnd());
        QVERIFY(log.contains("operator@127.0.0.1"));
        QVERIFY(!log.contains("s3cr3t"));
    }

    // The manager looks at every redirect itself; one to another http address is followed.
    void redirectToHttpIsFollowed()
    {
        vezedtest::LogCapture log(common::LogLevel::Debug);
        m_redirector->setLocation(url("/projects/projdesc.xml").toUtf8());
        DownloadManager manager;
        manager.setUrl(m_redirector->url(QStringLiteral("http"), QStringLiteral("/descriptor")));
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(run.data.count(), 1);
        QCOMPARE(run.data.first().at(0).toByteArray(), QByteArray::fromStdString(DESCRIPTOR));
        QVERIFY(log.contains("DownloadManager, following redirect of "));
    }

    // What an https address asked for is not handed over in the clear: a redirect from https to
    // http is refused whether the https address is where the run began or a hop on the way
    // (then the hop after it is judged against it, not against the first address).
    void redirectFromHttpsToHttpIsRefused_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("startsPlain");
        QTest::addColumn<bool>("capitals"); // the Location names its scheme "HTTP"
        for (Mode mode : {Mode::Memory, Mode::File, Mode::Archive}) {
            QTest::addRow("%s, https to http", nameOf(mode)) << mode << false << false;
            QTest::addRow("%s, http to https to http", nameOf(mode)) << mode << true << false;
            QTest::addRow("%s, https to HTTP", nameOf(mode)) << mode << false << true;
        }
    }

    void redirectFromHttpsToHttpIsRefused()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, startsPlain);
        QFETCH(bool, capitals);
        vezedtest::LogCapture log(common::LogLevel::Debug);
        vezedtest::RedirectServer secure(
            m_listener->url(capitals ? QStringLiteral("HTTP") : QStringLiteral("http"), QStringLiteral("/lang.zip"))
                .toUtf8(),
            m_certificate->serverConfiguration());
        QVERIFY(secure.isListening());
        const QString secureStart = secure.url(QStringLiteral("https"), QStringLiteral("/lang.zip"));
        m_redirector->setLocation(secureStart.toUtf8());
        const int reachedBefore = m_listener->connections();
        DownloadManager manager;
        manager.setUrl(startsPlain ? m_redirector->url(QStringLiteral("http"), QStringLiteral("/lang.zip"))
                                   : secureStart);
        manager.setLocalPath(targetOf(mode));
        manager.setArchive(mode == Mode::Archive);
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_REFUSED}));
        QCOMPARE(run.data.count(), 0);
        QCOMPARE(secure.requestPaths(), QList<QByteArray>{"/lang.zip"});
        QCOMPARE(m_listener->connections(), reachedBefore);
        bool recorded = false;
        for (const vezedtest::LogCapture::Record &record : log.records()) {
            recorded = recorded ||
                       (record.level == common::LogLevel::Error &&
                        record.line.find("refused redirect of " + secureStart.toStdString()) != std::string::npos &&
                        record.line.find(HTTPS_TO_HTTP) != std::string::npos);
        }
        QVERIFY2(recorded, "an Error record naming the https hop");
        verifyOldTargetsKept();
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // The other side of the rule, and the proof that the refusals above are not a failed
    // handshake: https to https is followed and delivers the body.
    void redirectFromHttpsToHttpsIsFollowed()
    {
        vezedtest::RedirectServer target({}, m_certificate->serverConfiguration());
        target.setRoute("/projdesc.xml",
                        {vezedtest::RedirectServer::okResponse(QByteArray::fromStdString(DESCRIPTOR))});
        vezedtest::RedirectServer secure(target.url(QStringLiteral("https"), QStringLiteral("/projdesc.xml")).toUtf8(),
                                         m_certificate->serverConfiguration());
        QVERIFY(target.isListening());
        QVERIFY(secure.isListening());
        DownloadManager manager;
        manager.setUrl(secure.url(QStringLiteral("https"), QStringLiteral("/descriptor")));
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(run.data.count(), 1);
        QCOMPARE(run.data.first().at(0).toByteArray(), QByteArray::fromStdString(DESCRIPTOR));
        QCOMPARE(target.requestPaths(), QList<QByteArray>{"/projdesc.xml"});
    }

    // A body that cannot be decoded ends the run at once with a failure; the server holding
    // the connection open does not keep it going.
    void failedDecodeEndsTheRunAtOnce_data() { addModeRows(); }

    void failedDecodeEndsTheRunAtOnce()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, path);
        vezedtest::RedirectServer server;
        server.setRoute(path, {undecodableGzipResponse(), true});
        DownloadManager manager;
        manager.setUrl(server.url(QStringLiteral("http"), QString::fromLatin1(path)));
        manager.setLocalPath(targetOf(mode));
        manager.setArchive(mode == Mode::Archive);
        vezedtest::RunRecorder run(manager);

        manager.download();
        QVERIFY(run.waitForEnd(PROMPT_END_MS));

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS,
                                                      DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR}));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.data.count(), 0);
        verifyOldTargetsKept();
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // A cancel ends the run at once whatever it is waiting for: a signature the server never
    // answers, or a body whose reply has failed without finishing (then the failure, already
    // reported, stays the run's status).
    void cancelEndsWhateverIsInProgress_data()
    {
        QTest::addColumn<bool>("duringSignature");
        QTest::addColumn<Status>("status");
        QTest::newRow("signature fetch") << true << DownloadManager::DOWNLOADSTATUS_CANCELED;
        QTest::newRow("failed decode") << false << DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR;
    }

    void cancelEndsWhateverIsInProgress()
    {
        QFETCH(bool, duringSignature);
        QFETCH(Status, status);
        vezedtest::RedirectServer server;
        if (duringSignature) {
            server.setRoute("/projdesc.xml",
                            {vezedtest::RedirectServer::okResponse(QByteArray::fromStdString(DESCRIPTOR))});
            server.setRoute("/projdesc.xml.minisig", {{}, true});
        } else {
            server.setRoute("/projdesc.xml", {undecodableGzipResponse(), true});
        }
        DownloadManager manager;
        manager.setUrl(server.url(QStringLiteral("http"), QStringLiteral("/projdesc.xml")));
        manager.setLocalPath(FILE_TARGET);
        manager.setArchive(false);
        manager.setPublisherKey(someKeyLine());
        vezedtest::RunRecorder run(manager);
        // Straight from the failure's report, before anything else of the run happens.
        connect(&manager, &DownloadManager::statusChanged, &manager, [&manager](Status changed) {
            if (changed == DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR) {
                manager.cancel();
            }
        });

        manager.download();
        if (duringSignature) {
            QTRY_COMPARE_WITH_TIMEOUT(server.requestPaths().size(), qsizetype(2), 10000);
            QCOMPARE(run.finished.count(), 0);
            manager.cancel();
        }
        QVERIFY(run.waitForEnd(PROMPT_END_MS));

        QCOMPARE(run.statusSequence(), (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, status}));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.data.count(), 0);
        verifyOldTargetsKept();
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // An archive that comes back byte for byte as last unpacked into a target that is still
    // there is not unpacked again, when the caller asks for that; the target stays untouched.
    void unchangedArchiveIsNotUnpackedAgain_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("skipping") << true;
        QTest::newRow("not skipping") << false;
    }

    void unchangedArchiveIsNotUnpackedAgain()
    {
        QFETCH(bool, skip);
        DownloadManager manager;
        configure(manager, Mode::Archive, "/projects/demo.zip");
        manager.setSkipUnchangedArchive(skip);
        {
            vezedtest::RunRecorder run(manager);
            manager.download();
            QVERIFY(run.waitForEnd());
            QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
            QVERIFY(!manager.getLastRunUnchanged());
        }
        // Only an unpack replaces the target and so takes this file away.
        const QString marker = ARCHIVE_TARGET + "/marker";
        vezedtest::writeText(marker, "here\n");

        vezedtest::RunRecorder run(manager);
        manager.download();
        QVERIFY(run.waitForEnd());

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(manager.getLastRunUnchanged(), skip);
        QCOMPARE(QFileInfo::exists(marker), skip);
        QVERIFY(QFileInfo::exists(ARCHIVE_TARGET + "/pages/Page1.qml"));
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }

    // A target that went away since is unpacked again, whatever the archive.
    void unchangedArchiveIsUnpackedWhenTheTargetIsGone()
    {
        DownloadManager manager;
        configure(manager, Mode::Archive, "/projects/demo.zip");
        manager.setSkipUnchangedArchive(true);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(QDir(ARCHIVE_TARGET).removeRecursively());
            vezedtest::RunRecorder run(manager);
            manager.download();
            QVERIFY(run.waitForEnd());
            QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
            QVERIFY(!manager.getLastRunUnchanged());
            QVERIFY(QFileInfo::exists(ARCHIVE_TARGET + "/pages/Page1.qml"));
        }
    }

private:
    vezedtest::LogCapture m_quiet{common::LogLevel::Critical};
    std::optional<vezedtest::WorkingDirectory> m_work;
    vezedtest::TempDir m_site;
    std::string m_big;
    std::unique_ptr<vezudesim::UpdateServer> m_server;
    std::unique_ptr<vezedtest::RedirectServer> m_listener;
    std::unique_ptr<vezedtest::RedirectServer> m_redirector;
    std::optional<vezedtest::TlsTestCertificate> m_certificate;
};

QTEST_GUILESS_MAIN(DownloadManagerTest)
#include "DownloadManagerTest.moc"
