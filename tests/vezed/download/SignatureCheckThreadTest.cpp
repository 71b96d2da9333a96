// The signature check of a large package (50 MiB, signed by the minisign tool at test time)
// runs beside the GUI thread: a 10 ms timer on the GUI thread keeps ticking while the body is
// hashed, the result is the same, a cancel during the check ends the run at once, and a
// manager deleted during the check is never reached by the late result.
#include "DownloadTestSupport.h"
#include "MinisignTool.h"
#include "RefusedAddresses.h"

#include "vezed/download/DownloadManager.h"

#include "UpdateServer.h"

#include "common/Log.h"

#include "TempDir.h"
#include "WorkingDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using vezed::DownloadManager;
using Status = vezed::DownloadManager::DownloadStatus;

namespace {

const QString TARGET = QStringLiteral("profiles/demo/package.bin");
const QByteArray OLD_CONTENT = "the package installed before\n";
const QString PUBLISHED = QStringLiteral("package.bin");
constexpr int PACKAGE_MIB = 50;
constexpr int TICK_MS = 10;
// Far beyond a tick, far below what hashing 50 MiB on the GUI thread would freeze it for on
// any machine this runs on, loaded or under a sanitizer.
constexpr qint64 LONGEST_GAP_NS = qint64{200} * 1000 * 1000;
// A run on loopback takes a second or two; under a sanitizer on a busy machine some more.
constexpr int RUN_LIMIT_MS = 60000;

// Calls `onCheckStart` on the GUI thread as soon as the manager says its check begins; puts the
// log's settings back afterwards.
class CheckStartWatch {
public:
    explicit CheckStartWatch(std::function<void()> onCheckStart)
        : m_previousThreshold(common::Log::getThreshold()), m_previousSink(common::Log::getSink())
    {
        common::Log::setThreshold(common::LogLevel::Debug);
        common::Log::setSink(common::LogSink::None);
        // Any thread may log; the manager's line comes on the GUI thread, where it is handled
        // before anything else happens there.
        common::Log::setCallback([onCheckStart](common::LogLevel, const std::string &line) {
            if (line.find("DownloadManager, checking the signature of") != std::string::npos) {
                onCheckStart();
            }
        });
    }

    ~CheckStartWatch()
    {
        common::Log::setCallback({});
        common::Log::setSink(m_previousSink.first, m_previousSink.second);
        common::Log::setThreshold(m_previousThreshold);
    }

    CheckStartWatch(const CheckStartWatch &) = delete;
    CheckStartWatch &operator=(const CheckStartWatch &) = delete;

private:
    common::LogLevel m_previousThreshold;
    std::pair<common::LogSink, std::optional<std::string>> m_previousSink;
};

} // namespace

class SignatureCheckThreadTest : public QObject {
    Q_OBJECT

private:
    vezedtest::TempDir m_site;
    std::optional<vezedtest::WorkingDirectory> m_work;
    std::unique_ptr<vezudesim::UpdateServer> m_server;
    std::unique_ptr<vezedtest::MinisignTool> m_tool;
    QString m_publisherKey;

    QString url() const { return QString::fromStdString(m_server->url("/projects/" + PUBLISHED.toStdString())); }

    void configure(DownloadManager &manager) const
    {
        manager.setUrl(url());
        manager.setLocalPath(TARGET);
        manager.setArchive(false);
        manager.setPublisherKey(m_publisherKey);
    }

    // After this, no check of this test runs any more and whatever one posted has arrived.
    static void settleLateResults()
    {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(RUN_LIMIT_MS));
        QTest::qWait(50);
    }

private slots:
    void initTestCase()
    {
        if (vezedtest::MinisignTool::program().isEmpty()) {
            QFAIL("the minisign tool is not installed (scripts/install-deps installs it)");
        }
        m_work.emplace();
        QVERIFY(m_work->isValid());
        m_tool = std::make_unique<vezedtest::MinisignTool>(QString::fromStdString(m_site.file("keys")));
        m_publisherKey = m_tool->makeKey("publisher");
        QVERIFY(!m_publisherKey.isEmpty());

        const QString published = QString::fromStdString(m_site.file("projects")) + "/" + PUBLISHED;
        QDir().mkpath(QFileInfo(published).absolutePath());
        // Not compressible and not all alike, so nothing on the way can shortcut it.
        const std::string block = vezedtest::randomBytes(1024 * 1024);
        QFile file(published);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < PACKAGE_MIB; ++i) {
            QByteArray chunk = QByteArray::fromStdString(block);
            chunk[0] = static_cast<char>(i);
            QCOMPARE(file.write(chunk), chunk.size());
        }
        file.close();
        QVERIFY(m_tool->sign("publisher", published));

        m_server = std::make_unique<vezudesim::UpdateServer>(m_site.path().string(), "127.0.0.1", 0);
        m_server->start();
    }

    void cleanupTestCase()
    {
        m_server->stop();
        m_work.reset();
    }

    void init()
    {
        QDir(QStringLiteral("profiles")).removeRecursively();
        QDir(QStringLiteral("temp")).removeRecursively();
        vezedtest::writeText(TARGET, OLD_CONTENT);
    }

    void checkKeepsTheGuiThreadRunning()
    {
        QElapsedTimer clock;
        clock.start();
        QList<qint64> ticks;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        connect(&ticker, &QTimer::timeout, this, [&] { ticks.append(clock.nsecsElapsed()); });
        qint64 checkStart = -1;
        qint64 checkEnd = -1;
        DownloadManager manager;
        configure(manager);
        connect(&manager, &DownloadManager::downloadingFinished, this, [&] { checkEnd = clock.nsecsElapsed(); });
        vezedtest::RunRecorder run(manager);
        const CheckStartWatch watch([&] { checkStart = clock.nsecsElapsed(); });

        ticker.start(TICK_MS);
        manager.download();
        QVERIFY(run.waitForEnd(RUN_LIMIT_MS));
        ticker.stop();

        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(manager.getSignatureState(), DownloadManager::SIGNATURESTATE_VERIFIED);
        QCOMPARE(QFileInfo(TARGET).size(), qint64{PACKAGE_MIB} * 1024 * 1024);
        QVERIFY2(checkStart >= 0, "the manager said when its check began");
        QVERIFY(checkEnd > checkStart);

        // The check's span, framed by its start and its end: a tick fell inside it, and no two
        // neighbours in it lie further apart than a short stall.
        QList<qint64> span{checkStart};
        for (const qint64 tick : ticks) {
            if (tick > checkStart && tick < checkEnd) {
                span.append(tick);
            }
        }
        span.append(checkEnd);
        qint64 longestGap = 0;
        for (qsizetype i = 1; i < span.size(); ++i) {
            longestGap = std::max(longestGap, span.at(i) - span.at(i - 1));
        }
        const QByteArray measured = "check took " + QByteArray::number((checkEnd - checkStart) / 1000000) +
                                    " ms, ticks in it: " + QByteArray::number(span.size() - 2) +
                                    ", longest gap: " + QByteArray::number(longestGap / 1000000) + " ms";
        qInfo("%s", measured.constData());
        QVERIFY2(span.size() > 2, measured.constData());
        QVERIFY2(longestGap <= LONGEST_GAP_NS, measured.constData());
    }

    void cancelDuringTheCheckEndsCanceled()
    {
        DownloadManager manager;
        configure(manager);
        vezedtest::RunRecorder run(manager);
        bool checkStarted = false;
        {
            const CheckStartWatch watch([&] {
                checkStarted = true;
                QTimer::singleShot(0, &manager, &DownloadManager::cancel);
            });
            manager.download();
            QVERIFY(run.waitForEnd(RUN_LIMIT_MS));
            settleLateResults();
        }

        QVERIFY(checkStarted);
        QCOMPARE(run.statusSequence(),
                 (QList<Status>{DownloadManager::DOWNLOADSTATUS_INPROGRESS, DownloadManager::DOWNLOADSTATUS_CANCELED}));
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_CANCELED);
        // The late result changed nothing: no verdict, no signer, no second end.
        QCOMPARE(manager.getSignatureState(), DownloadManager::SIGNATURESTATE_NONE);
        QCOMPARE(manager.getSignerKeyId(), QString());
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.downloaded.count(), 1);
        QCOMPARE(vezedtest::readText(TARGET).toUtf8(), OLD_CONTENT);
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());

        // The manager takes the next run as usual.
        manager.download();
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 2, RUN_LIMIT_MS);
        QCOMPARE(manager.getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(manager.getSignatureState(), DownloadManager::SIGNATURESTATE_VERIFIED);
    }

    void managerDeletedDuringTheCheckIsNotReached()
    {
        QPointer<DownloadManager> manager = new DownloadManager;
        configure(*manager);
        bool checkStarted = false;
        const CheckStartWatch watch([&] {
            checkStarted = true;
            QTimer::singleShot(0, this, [&manager] { delete manager.data(); });
        });

        manager->download();
        QTRY_VERIFY_WITH_TIMEOUT(manager.isNull(), RUN_LIMIT_MS);
        settleLateResults();

        QVERIFY(checkStarted);
        QCOMPARE(vezedtest::readText(TARGET).toUtf8(), OLD_CONTENT);
        QCOMPARE(vezedtest::entriesUnder(QStringLiteral("temp")), QStringList());
    }
};

QTEST_GUILESS_MAIN(SignatureCheckThreadTest)
#include "SignatureCheckThreadTest.moc"
