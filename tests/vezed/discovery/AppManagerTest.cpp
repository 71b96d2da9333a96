// The application manager's selection and lifecycle, without the network: the worker runs
// only without a profile here, so it never sends a query.
#include "AppManagerTestSupport.h"

#include "LogCapture.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using vezed::apps::AppInfo;
using vezed::apps::AppInfosPtr;
using vezed::apps::AppManager;
using vezed::apps::ServiceInfo;

namespace {

QSharedPointer<AppInfo> application(const std::string &uid, const std::string &ip, const std::string &protocol = "vxprotocol")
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

std::size_t count(const vezedtest::LogCapture &log, const std::string &text)
{
    const auto records = log.records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&text](const auto &record) {
        return record.line.find(text) != std::string::npos;
    }));
}

} // namespace

class AppManagerTest : public QObject {
    Q_OBJECT

private slots:
    void selectionFollowsTheIndex_data();
    void selectionFollowsTheIndex();
    void filteringPrefersLoopbackWithinOneUid_data();
    void filteringPrefersLoopbackWithinOneUid();
    void startTwiceRunsOneWorker();
    void stopOnAStoppedManagerReturnsAtOnce();
    void constructorTakesTheCurrentProfileButWaitsForOne();
};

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
    emit manager.updatedModel(apps);
    QTRY_COMPARE(manager.getApps()->rowCount(), 3);

    QSignalSpy appChanged(&manager, &AppManager::appChanged);
    QSignalSpy appIdx(&manager, &AppManager::appIdxChanged);
    QSignalSpy svcChanged(&manager, &AppManager::svcChanged);
    manager.selectApplication(index);
    QCOMPARE(appChanged.count(), 1);
    QCOMPARE(appIdx.count(), 1);
    QCOMPARE(appIdx.first().at(0).toInt(), announced);
    auto *const app = appChanged.first().at(0).value<AppInfo *>();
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
    QTest::newRow("loopback and remote of one uid") << QStringList{"u@192.0.2.1", "u@127.0.0.1"}
                                                    << QStringList{"u@127.0.0.1"};
    QTest::newRow("two remote of one uid") << QStringList{"u@192.0.2.1", "u@192.0.2.2"}
                                           << QStringList{"u@192.0.2.1", "u@192.0.2.2"};
    QTest::newRow("other uids untouched") << QStringList{"v@192.0.2.3", "u@192.0.2.1", "u@127.0.0.1", "w@192.0.2.4"}
                                          << QStringList{"v@192.0.2.3", "u@127.0.0.1", "w@192.0.2.4"};
}

void AppManagerTest::filteringPrefersLoopbackWithinOneUid()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, kept);
    QList<QSharedPointer<AppInfo>> apps;
    for (const QString &answer : answers) {
        const QStringList parts = answer.split('@');
        apps.append(application(parts[0].toStdString(), parts[1].toStdString()));
    }
    vezed::apps::filterApplications(apps);
    QStringList result;
    for (const auto &app : apps) {
        result << app->getUid() + "@" + app->getIp();
        // Every application left has chosen its best service and been stamped.
        QVERIFY(app->getBestService() != nullptr);
        QVERIFY(app->isValid(ServiceInfo::Clock::now() - std::chrono::seconds(1)));
    }
    QCOMPARE(result, kept);
}

void AppManagerTest::startTwiceRunsOneWorker()
{
    vezedtest::LogCapture log(common::LogLevel::Debug);
    {
        AppManager manager;
        manager.start();
        manager.start();
        QTRY_VERIFY(log.contains("AppManager::thread() started"));
        manager.stop();
        QCOMPARE(count(log, "AppManager::thread() finished"), 1u);
        manager.start();
        QTRY_COMPARE(count(log, "AppManager::thread() started"), 2u);
    }
    // The destructor stopped the second worker.
    QCOMPARE(count(log, "AppManager::thread() finished"), 2u);
    QVERIFY(!log.contains("start disocvery"));
}

void AppManagerTest::stopOnAStoppedManagerReturnsAtOnce()
{
    vezedtest::LogCapture log(common::LogLevel::Debug);
    AppManager manager;
    manager.stop();
    manager.stop();
    QVERIFY(!log.contains("AppManager::thread()"));
}

void AppManagerTest::constructorTakesTheCurrentProfileButWaitsForOne()
{
    vezedtest::LogCapture log(common::LogLevel::DebugLo);
    vezed::profiles::ProfileConfig profile;
    vezedtest::fillProfile(profile, "op", "secret", "2405", "2406");
    vezedtest::contextApplication().setCurrentProfile(&profile);
    {
        AppManager manager;
        manager.start();
        QTRY_VERIFY(log.contains("AppManager::thread() started"));
        // Stopping waits for any cycle under way, so none can have begun unseen.
        manager.stop();
    }
    vezedtest::contextApplication().setCurrentProfile(nullptr);
    QVERIFY(log.contains("AppManager::AppManager()"));
    QVERIFY(log.contains("AppManager::~AppManager()"));
    QVERIFY(!log.contains("start disocvery"));
}

int main(int argc, char **argv)
{
    vezedtest::ContextApplication app(argc, argv);
    AppManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AppManagerTest.moc"
