#include "vezed/projects/UserProjectInfo.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "UpdateServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>

using vezed::UserProjectInfo;
using namespace std::chrono_literals;

namespace {

std::string descriptorWith(const std::string &versions)
{
    std::string projects;
    std::string::size_type start = 0;
    while (start <= versions.size()) {
        const auto end = std::min(versions.find(',', start), versions.size());
        const std::string version = versions.substr(start, end - start);
        projects += "<VeZedProject Name=\"demo\" PackageUrl=\"http://h/demo-" + version + ".zip\" Version=\"" +
                    version + "\" Author=\"Ann\" CreationDT=\"now\"/>";
        start = end + 1;
    }
    return "<VeZedProjects Version=\"1.0\">" + projects +
           "<VeZedProject Name=\"other\" PackageUrl=\"http://h/o.zip\" Version=\"99\" Author=\"\" CreationDT=\"\"/>"
           "</VeZedProjects>";
}

// Lets the log's debug records through for one test: the download manager tells there when
// a fetch begins and when it goes.
class DebugRecords {
public:
    DebugRecords() : m_previous(common::Log::getThreshold()) { common::Log::setThreshold(common::LogLevel::Debug); }
    ~DebugRecords() { common::Log::setThreshold(m_previous); }
    DebugRecords(const DebugRecords &) = delete;
    DebugRecords &operator=(const DebugRecords &) = delete;

private:
    common::LogLevel m_previous;
};

} // namespace

// The checker waits a minute between fetches; the tests shorten only the wait, by starting
// the record's own timer early, and check that every fetch arms it again for a minute.
class VersionCheckerTest : public QObject {
    Q_OBJECT

private:
    vezedtest::LogCapture m_log{common::LogLevel::Warning};
    std::unique_ptr<vezedtest::TempDir> m_root;
    std::unique_ptr<vezudesim::UpdateServer> m_server;

    std::string descriptorPath() const { return m_root->file("projdesc.xml"); }

    QSharedPointer<UserProjectInfo> makeRecord(const std::string &path = "/projdesc.xml") const
    {
        return QSharedPointer<UserProjectInfo>::create("demo", "http://h/demo-1.0.zip", "1.0", "Ann", "now",
                                                       QString::fromStdString(m_server->url(path)), "");
    }

    static QTimer *timerOf(UserProjectInfo &record) { return record.findChild<QTimer *>(); }

    // Whether a record from the `first`-th on contains `text`.
    bool loggedSince(std::size_t first, const std::string &text) const
    {
        const auto records = m_log.records();
        return std::any_of(records.begin() + static_cast<std::ptrdiff_t>(std::min(first, records.size())),
                           records.end(),
                           [&](const auto &record) { return record.line.find(text) != std::string::npos; });
    }

    // Fetches now instead of in a minute and waits until the checker has armed itself again.
    void fetchNow(UserProjectInfo &record)
    {
        QTimer *timer = timerOf(record);
        QVERIFY(timer->isActive());
        const auto served = m_server->responses();
        timer->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->responses() > served, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(timer->isActive() && timer->interval() == UserProjectInfo::VERSION_CHECK_INTERVAL_MS,
                                 10000);
    }

private slots:
    void init()
    {
        m_root = std::make_unique<vezedtest::TempDir>();
        vezedtest::writeFile(descriptorPath(), descriptorWith("1.0,1.2"));
        m_server = std::make_unique<vezudesim::UpdateServer>(m_root->path().string(), "127.0.0.1", 0);
        m_server->start();
    }

    void cleanup()
    {
        m_server->stop();
        m_server.reset();
        m_root.reset();
    }

    void reportsEachNewerVersion()
    {
        const auto record = makeRecord();
        QSignalSpy changed(record.data(), &UserProjectInfo::theNewestVersionChanged);
        record->runVersionChecker("en");
        QCOMPARE(timerOf(*record)->interval(), 60000);
        QVERIFY(timerOf(*record)->isSingleShot());

        fetchNow(*record);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("1.2"));
        QCOMPARE(record->getTheNewestVersion(), QString("1.2"));
        QCOMPARE(record->getVersion(), QString("1.0"));

        fetchNow(*record); // nothing new
        QCOMPARE(changed.count(), 1);

        vezedtest::writeFile(descriptorPath(), descriptorWith("1.0,1.2,1.10"));
        fetchNow(*record);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(record->getTheNewestVersion(), QString("1.10"));
    }

    // With the profile's publisher key, a descriptor it did not sign announces nothing.
    void unsignedDescriptorAnnouncesNothingWhenAKeyIsSet()
    {
        const auto record = makeRecord();
        QSignalSpy changed(record.data(), &UserProjectInfo::theNewestVersionChanged);
        record->runVersionChecker("en", "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3");
        fetchNow(*record);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(record->getTheNewestVersion(), QString("1.0"));
        QVERIFY(m_log.contains("refused"));
    }

    void keepsCheckingAfterFailedFetches()
    {
        const auto record = makeRecord();
        QSignalSpy changed(record.data(), &UserProjectInfo::theNewestVersionChanged);
        record->runVersionChecker("en");

        vezedtest::writeFile(descriptorPath(), "<VeZedProjects Version=\"1.0\"><VeZedProject");
        fetchNow(*record);
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_log.contains("selectTheNewestProject - "));

        vezudesim::UpdateFaults notFound;
        notFound.notFoundAll = true;
        m_server->setFaults(notFound);
        fetchNow(*record);
        QCOMPARE(changed.count(), 0);

        m_server->setFaults({});
        vezedtest::writeFile(descriptorPath(), descriptorWith("2.0"));
        fetchNow(*record);
        QCOMPARE(record->getTheNewestVersion(), QString("2.0"));
    }

    void stoppedCheckerFetchesNothing()
    {
        const DebugRecords debug;
        const std::size_t before = m_log.records().size();
        const auto record = makeRecord();
        record->runVersionChecker("en");
        record->stopVersionChecker();
        QVERIFY(!timerOf(*record)->isActive());
        timerOf(*record)->start(0);
        // The timer's slot runs when the single shot ends; a fetch would begin right there.
        QTRY_VERIFY_WITH_TIMEOUT(!timerOf(*record)->isActive(), 10000);
        QVERIFY(!loggedSince(before, "DownloadManager, downloading "));
        QCOMPARE(record->getTheNewestVersion(), QString("1.0"));
    }

    // Stopping the checker mid-fetch is what a record going away does first; the record that
    // stays shows that nothing of the canceled fetch reached it.
    void stoppingDuringAFetchEndsItAndNothingReachesTheRecord_data()
    {
        QTest::addColumn<bool>("recordGoesAway");
        QTest::newRow("checker stopped") << false;
        QTest::newRow("record goes away") << true;
    }

    void stoppingDuringAFetchEndsItAndNothingReachesTheRecord()
    {
        QFETCH(bool, recordGoesAway);
        const DebugRecords debug;
        const std::size_t before = m_log.records().size();
        vezudesim::UpdateFaults stall;
        stall.stallAfterBytes = 10;
        stall.stallFor = 3000ms;
        m_server->setFaults(stall);
        auto record = makeRecord();
        QSignalSpy changed(record.data(), &UserProjectInfo::theNewestVersionChanged);
        record->runVersionChecker("en");
        const auto served = m_server->responses();
        timerOf(*record)->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->responses() > served, 10000);
        QVERIFY(loggedSince(before, "DownloadManager, downloading "));
        if (recordGoesAway) {
            record.reset();
        } else {
            record->stopVersionChecker();
        }

        // The canceled fetch ends and its manager goes.
        QTRY_VERIFY_WITH_TIMEOUT(loggedSince(before, "DownloadManager::~DownloadManager()"), 30000);
        // The part of the descriptor that had arrived was not read (it would have been found
        // broken), and the end of the fetch did not arm the checker again.
        QVERIFY(!loggedSince(before, "selectTheNewestProject - "));
        if (!recordGoesAway) {
            QVERIFY(!timerOf(*record)->isActive());
            QCOMPARE(changed.count(), 0);
        }
    }
};

QTEST_MAIN(VersionCheckerTest)
#include "VersionCheckerTest.moc"
