// The application manager's selection and lifecycle, without the network: the worker runs
// only without a profile here, so it never sends a query.
#include "AppManagerTestSupport.h"

#include "LogCapture.h"

#include "vezed/discovery/OrphanedRuns.h"
#include "vezed/discovery/ScanRun.h"
#include "vezed/discovery/ScanSettings.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using vezed::discovery::AppInfo;
using vezed::discovery::AppInfosPtr;
using vezed::discovery::AppManager;
using vezed::discovery::ServiceInfo;

namespace {

QSharedPointer<AppInfo> application(const std::string &uid, const std::string &ip,
                                    const std::string &protocol = "vxprotocol")
{
    vxprotocol::v2::DiscoveryInfo info;
    info.name = "ze-vezude";
    info.type = "vezude-sim";
    info.version = "5.1.2";
    info.uid = uid;
    info.ip = ip;
    info.services.push_back({"3001", protocol, "1.0", false});
    return QSharedPointer<AppInfo>::create(info);
}

// An application as a finished cycle hands it over: probed, with its best service, stamped.
QSharedPointer<AppInfo> probed(const std::string &uid, ServiceInfo::CredentialsStatus status)
{
    auto app = application(uid, "192.0.2.1");
    app->getRawServiceInfos().first()->updateCredentialsStatus(status);
    app->updateBestService();
    app->updateTimeStamp();
    return app;
}

std::size_t count(const vezedtest::LogCapture &log, const std::string &text)
{
    const auto records = log.records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&text](const auto &record) {
        return record.line.find(text) != std::string::npos;
    }));
}

} // namespace

// The init slot runs before every case, so each one starts with no worker from an earlier case
// still running.
class AppManagerTest : public QObject {
    Q_OBJECT

private slots:
    // A manager that goes leaves its worker to end by itself; each case starts once the
    // workers of the cases before it have ended, so their log lines are not counted here.
    void init() { vezed::discovery::OrphanedRuns::waitForAll(); }
    void selectionFollowsTheIndex_data();
    void selectionFollowsTheIndex();
    void filteringPrefersLoopbackWithinOneUid_data();
    void filteringPrefersLoopbackWithinOneUid();
    void selectionFollowsTheReplacedRecord();
    void proofOnlyToTheChosenApplication_data();
    void proofOnlyToTheChosenApplication();
    void nothingIsPublishedAfterStop();
    void startTwiceRunsOneWorker();
    void stopOnAStoppedManagerReturnsAtOnce();
    void constructorTakesTheCurrentProfileButWaitsForOne();
};

// Each row pairs the index passed to selectApplication with the index appIdxChanged should
// announce, over a list of three applications; any index outside 0..2, such as 5 or -1, is
// announced as -1.
void AppManagerTest::selectionFollowsTheIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("announced");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 2 << 2;
    QTest::newRow("past the end") << 5 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void AppManagerTest::selectionFollowsTheIndex()
{
    QFETCH(int, index);
    QFETCH(int, announced);
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    AppManager manager;
    auto apps = AppInfosPtr::create();
    for (const char *uid : {"a", "b", "c"}) {
        apps->append(application(uid, "192.0.2.1"));
        apps->last()->getRawServiceInfos().first()->updateCredentialsStatus(ServiceInfo::CS_GRANTED);
        apps->last()->updateBestService();
        apps->last()->updateTimeStamp();
    }
    // Emitting the manager's own updatedModel signal feeds it a list as a worker cycle would, and
    // QTRY_COMPARE polls until the model shows all three rows.
    emit manager.updatedModel(apps);
    QTRY_COMPARE(manager.getApps()->rowCount(), 3);

    // The spies are attached only after the list is in, so they count only what the selection
    // emits.
    QSignalSpy appChanged(&manager, &AppManager::appChanged);
    QSignalSpy appIdx(&manager, &AppManager::appIdxChanged);
    QSignalSpy svcChanged(&manager, &AppManager::svcChanged);
    // A selection emits exactly one appChanged and one appIdxChanged, including for an
    // out-of-range index, which announces a null application and -1.
    manager.selectApplication(index);
    QCOMPARE(appChanged.count(), 1);
    QCOMPARE(appIdx.count(), 1);
    QCOMPARE(appIdx.first().at(0).toInt(), announced);
    auto *const app = appChanged.first().at(0).value<AppInfo *>();
    // An out-of-range choice leaves no application, no service and an empty service model.
    if (announced < 0) {
        QVERIFY(app == nullptr);
        QVERIFY(manager.getApp() == nullptr);
        QVERIFY(manager.getSvc() == nullptr);
        QCOMPARE(manager.getAppSrvcs()->rowCount(), 0);
        return;
    }
    QCOMPARE(app, apps->at(announced).data());
    // The application's best service is selected with it.
    QCOMPARE(manager.getSvc(), app->getBestService());
    QCOMPARE(svcChanged.last().at(0).value<ServiceInfo *>(), app->getBestService());
    QCOMPARE(manager.getAppSrvcs()->rowCount(), 1);

    // clearApplications drops the selection together with both models.
    manager.clearApplications();
    QVERIFY(manager.getApp() == nullptr);
    QVERIFY(manager.getSvc() == nullptr);
    QCOMPARE(manager.getApps()->rowCount(), 0);
    QCOMPARE(manager.getAppSrvcs()->rowCount(), 0);
}

void AppManagerTest::filteringPrefersLoopbackWithinOneUid_data()
{
    QTest::addColumn<QStringList>("answers"); // uid@ip, in the order of arrival
    QTest::addColumn<QStringList>("kept");
    // Within one uid, the remote answer that arrived first is dropped in favour of the loopback
    // one.
    QTest::newRow("loopback and remote of one uid")
        << QStringList{"u@192.0.2.1", "u@127.0.0.1"} << QStringList{"u@127.0.0.1"};
    // Two remote answers of one uid are both kept, in their order of arrival.
    QTest::newRow("two remote of one uid")
        << QStringList{"u@192.0.2.1", "u@192.0.2.2"} << QStringList{"u@192.0.2.1", "u@192.0.2.2"};
    // Only uid u is thinned, and v and w keep their places around u's loopback record.
    QTest::newRow("other uids untouched") << QStringList{"v@192.0.2.3", "u@192.0.2.1", "u@127.0.0.1", "w@192.0.2.4"}
                                          << QStringList{"v@192.0.2.3", "u@127.0.0.1", "w@192.0.2.4"};
}

// filterApplications works in place on the list, and the survivors are compared as uid@ip strings
// in list order, so both which records are dropped and the order of those left are checked.
void AppManagerTest::filteringPrefersLoopbackWithinOneUid()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, kept);
    QList<QSharedPointer<AppInfo>> apps;
    for (const QString &answer : answers) {
        const QStringList parts = answer.split('@');
        apps.append(application(parts[0].toStdString(), parts[1].toStdString()));
    }
    vezed::discovery::filterApplications(apps);
    QStringList result;
    for (const auto &app : apps) {
        result << app->getUid() + "@" + app->getIp();
        // Every application left has chosen its best service and been stamped.
        QVERIFY(app->getBestService() != nullptr);
        // A cutoff one second in the past passes only if the filter stamped the record.
        QVERIFY(app->isValid(ServiceInfo::Clock::now() - std::chrono::seconds(1)));
    }
    QCOMPARE(result, kept);
}

void AppManagerTest::selectionFollowsTheReplacedRecord()
{
    vezedtest::LogCapture quiet(common::LogLevel::Critical);
    AppManager manager;
    // Running without a profile: the worker sends nothing, the manager follows its lists.
    manager.start();
    auto first = AppInfosPtr::create();
    // Both records use the same address, so they differ only by uid and by the credentials status
    // set on their first service.
    first->append(probed("chosen", ServiceInfo::CS_NOT_TRIED));
    first->append(probed("other", ServiceInfo::CS_NOT_TRIED));
    emit manager.updatedModel(first);
    QTRY_COMPARE(manager.getApps()->rowCount(), 2);
    manager.selectApplication(0);
    QCOMPARE(manager.getApp(), first->at(0).data());

    // The next cycle proved the chosen one: its record is replaced and moves to the end.
    QSignalSpy appIdx(&manager, &AppManager::appIdxChanged);
    auto second = AppInfosPtr::create();
    second->append(probed("chosen", ServiceInfo::CS_GRANTED));
    second->append(probed("other", ServiceInfo::CS_NOT_TRIED));
    emit manager.updatedModel(second);
    // The update is taken in later, so the case waits for the index announcement instead of
    // checking at once.
    QTRY_COMPARE(appIdx.count(), 1);
    QCOMPARE(appIdx.last().at(0).toInt(), 1);
    QCOMPARE(manager.getApps()->getAppInfos().at(1), second->at(0));
    QCOMPARE(manager.getApp(), second->at(0).data());
    QCOMPARE(manager.getSvc(), second->at(0)->getBestService());
    QCOMPARE(manager.getApp()->getBestCredentialsStatus(), ServiceInfo::CS_GRANTED);

    // An unchanged list keeps the record and so the choice, without a word.
    auto third = AppInfosPtr::create();
    third->append(probed("chosen", ServiceInfo::CS_GRANTED));
    third->append(probed("other", ServiceInfo::CS_NOT_TRIED));
    emit manager.updatedModel(third);
    // No signal marks the third list as taken in, so the case waits until the first record's stamp
    // is newer than 50 ms ago.
    QTRY_VERIFY(
        manager.getApps()->getAppInfos().at(0)->isValid(ServiceInfo::Clock::now() - std::chrono::milliseconds(50)));
    QCOMPARE(appIdx.count(), 1);
    // The choice still points at the record object from the second list, so an unchanged list did
    // not replace it.
    QCOMPARE(manager.getApp(), second->at(0).data());
    manager.stop();
}

void AppManagerTest::proofOnlyToTheChosenApplication_data()
{
    QTest::addColumn<QString>("selected"); // uid@ip, empty for none
    // An empty part stands for an unset value, so "@:" is a profile with no uid, host or port.
    QTest::addColumn<QString>("profile");  // uid@host:port the profile holds, parts may be empty
    QTest::addColumn<QString>("asking");   // uid@ip:port
    QTest::addColumn<bool>("mayProve");
    const struct {
        const char *name;
        const char *selected;
        const char *profile;
        const char *asking;
        bool mayProve;
    } rows[] = {
        {"the chosen one", "u@192.0.2.1", "@:", "u@192.0.2.1:3001", true},
        {"the chosen one, any of its services", "u@192.0.2.1", "@:", "u@192.0.2.1:4001", true},
        {"its uid from another address", "u@192.0.2.1", "@:", "u@192.0.2.9:3001", false},
        {"another uid from its address", "u@192.0.2.1", "@:", "x@192.0.2.1:3001", false},
        {"nothing chosen", "", "@:", "u@192.0.2.1:3001", false},
        {"nothing chosen, nameless", "", "@:", "@192.0.2.1:3001", false},
        {"the profile's application at its address", "", "u@192.0.2.5:3001", "u@192.0.2.5:3001", true},
        {"the profile's address in another spelling", "", "u@2001:0db8:0:0::1:3001", "u@2001:db8::1:3001", true},
        {"the profile's port in another spelling", "", "u@192.0.2.5: 03001", "u@192.0.2.5:3001", true},
        {"the profile's uid copied at another address", "", "u@192.0.2.5:3001", "u@192.0.2.6:3001", false},
        {"the profile's uid copied at another port", "", "u@192.0.2.5:3001", "u@192.0.2.5:3002", false},
        {"another uid at the profile's address", "", "u@192.0.2.5:3001", "x@192.0.2.5:3001", false},
        {"the profile's uid, no address in the profile", "", "u@:", "u@192.0.2.5:3001", false},
        {"the profile's uid, no port in the profile", "", "u@192.0.2.5:", "u@192.0.2.5:3001", false},
        {"the profile's address, no uid in the profile", "", "@192.0.2.5:3001", "@192.0.2.5:3001", false},
        {"the profile's host name is not resolved", "", "u@plant.example:3001", "u@192.0.2.5:3001", false},
        {"chosen, and the copy of the profile's uid", "u@192.0.2.1", "u@192.0.2.5:3001", "u@192.0.2.6:3001", false},
    };
    for (const auto &row : rows) {
        QTest::newRow(row.name) << row.selected << row.profile << row.asking << row.mayProve;
    }
}

namespace {

// uid@host:port, the port after the last colon.
struct Endpoint {
    std::string uid;
    std::string host;
    std::string port;
};

Endpoint endpoint(const QString &text)
{
    const qsizetype at = text.indexOf('@');
    const qsizetype colon = text.lastIndexOf(':');
    return {text.left(at).toStdString(), text.mid(at + 1, colon - at - 1).toStdString(),
            text.mid(colon + 1).toStdString()};
}

} // namespace

void AppManagerTest::proofOnlyToTheChosenApplication()
{
    QFETCH(QString, selected);
    QFETCH(QString, profile);
    QFETCH(QString, asking);
    QFETCH(bool, mayProve);
    const Endpoint configured = endpoint(profile);
    // The config is declared before the settings, so it outlives the pointer setProfile is given.
    vezed::profiles::ProfileConfig config;
    config.setVxServerAppUid(QString::fromStdString(configured.uid));
    config.setVxServerHostName(QString::fromStdString(configured.host));
    config.setVxServerPortNumber(QString::fromStdString(configured.port));
    vezed::discovery::ScanSettings settings;
    settings.setProfile(&config);
    // An empty selected column leaves nothing chosen in the settings.
    if (!selected.isEmpty()) {
        const QStringList parts = selected.split('@');
        settings.select(std::pair(parts[0].toStdString(), parts[1].toStdString()));
    }
    const Endpoint peer = endpoint(asking);
    QCOMPARE(settings.mayProve(peer.uid, peer.host, peer.port), mayProve);
}

// The ScanRun publishes through the manager's updatedModel signal; one publish is seen before
// stop, and none after it, with no worker running.
void AppManagerTest::nothingIsPublishedAfterStop()
{
    AppManager manager;
    QSignalSpy published(&manager, &AppManager::updatedModel);
    vezed::discovery::ScanRun run(&manager);
    auto apps = AppInfosPtr::create();
    apps->append(probed("a", ServiceInfo::CS_GRANTED));
    run.publish(apps);
    QCOMPARE(published.count(), 1);
    run.stop();
    run.publish(apps);
    QCOMPARE(published.count(), 1);
}

// A second start while running leaves one worker, since one "started" line is awaited before the
// stop.
void AppManagerTest::startTwiceRunsOneWorker()
{
    vezedtest::LogCapture log(common::LogLevel::Debug);
    {
        AppManager manager;
        manager.start();
        manager.start();
        QTRY_VERIFY(log.contains("AppManager::thread() started"));
        manager.stop();
        // The worker ends on its own thread, so the count is polled until the single "finished"
        // line appears.
        QTRY_COMPARE(count(log, "AppManager::thread() finished"), 1u);
        // A stopped manager can be started again, which logs a second "started" line.
        manager.start();
        QTRY_COMPARE(count(log, "AppManager::thread() started"), 2u);
    }
    // The destructor stopped the second worker, and an idle one ends while it waits.
    QTRY_COMPARE(count(log, "AppManager::thread() finished"), 2u);
    QCOMPARE(count(log, "AppManager::thread() started"), 2u);
    // Without a profile no worker logged the start of a discovery cycle.
    QVERIFY(!log.contains("start disocvery"));
}

void AppManagerTest::stopOnAStoppedManagerReturnsAtOnce()
{
    vezedtest::LogCapture log(common::LogLevel::Debug);
    AppManager manager;
    // stop on a manager that never started, twice, must log nothing from a worker thread.
    manager.stop();
    manager.stop();
    QVERIFY(!log.contains("AppManager::thread()"));
}

void AppManagerTest::constructorTakesTheCurrentProfileButWaitsForOne()
{
    // DebugLo is captured here so that the constructor and destructor lines can be checked.
    vezedtest::LogCapture log(common::LogLevel::DebugLo);
    auto profile = QSharedPointer<vezed::profiles::ProfileConfig>::create();
    vezedtest::fillProfile(*profile, "op", "secret", "2405", "2406");
    // The current profile is set before the manager is built, so the constructor already finds it.
    vezedtest::contextApplication().setCurrentProfile(profile);
    {
        AppManager manager;
        manager.start();
        QTRY_VERIFY(log.contains("AppManager::thread() started"));
        manager.stop();
        // Once the worker has ended no cycle can have begun unseen.
        QTRY_VERIFY(log.contains("AppManager::thread() finished"));
    }
    // The profile is taken off the shared context so that it does not stay in place after this
    // case.
    vezedtest::contextApplication().setCurrentProfile({});
    QVERIFY(log.contains("AppManager::AppManager()"));
    QVERIFY(log.contains("AppManager::~AppManager()"));
    // Even with a filled profile in place, a start followed at once by stop leaves no line of a
    // discovery cycle.
    QVERIFY(!log.contains("start disocvery"));
}

int main(int argc, char **argv)
{
    // The context application is created before any case runs, as the cases reach it through
    // vezedtest::contextApplication().
    vezedtest::ContextApplication app(argc, argv);
    AppManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AppManagerTest.moc"
