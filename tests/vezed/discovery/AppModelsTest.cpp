/*
 * Tests the discovery records (application, service and user-project info) and the three list
 * models that show them. makeApp builds an application from a discovery answer, then sets each
 * service's credentials status and projects, and only then picks the best service. Data-driven
 * slots pair a `_data` table with a test body. The AppListModel tests feed successive lists to
 * updateModel and watch row signals, logs and object identity to check how a new list is merged.
 * Later slots check thread affinity, queued delivery of found lists from a worker thread, and
 * reading the records from QML.
 */
#include "vezed/discovery/AppInfo.h"
#include "vezed/discovery/AppListModel.h"
#include "vezed/discovery/ServiceInfo.h"
#include "vezed/discovery/ServicesListModel.h"
#include "vezed/projects/UserProjectInfo.h"
#include "vezed/projects/UserProjectListModel.h"

#include "vezed/app/VeZedPlugin.h"

#include "LogCapture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using vezed::UserProjectInfo;
using vezed::UserProjectListModel;
using vezed::discovery::AppInfo;
using vezed::discovery::AppInfosPtr;
using vezed::discovery::AppListModel;
using vezed::discovery::ServiceInfo;
using vezed::discovery::ServicesListModel;
using namespace std::chrono_literals;

namespace {

// Inputs for one service in makeApp. The defaults give a granted vxprotocol 1.0 service on port
// 3001, which the protocol test shows is enough for AppListModel to list the application, so `{}`
// means "one ordinary usable service".
struct ServiceSpec {
    std::string port = "3001";
    std::string protocol = "vxprotocol";
    std::string version = "1.0";
    // Always written over the record's own status. A service built from a discovery answer starts
    // as CS_UNKNOWN, while a default-built ServiceInfo starts as CS_NOT_REQUIRED.
    ServiceInfo::CredentialsStatus status = ServiceInfo::CS_GRANTED;
    QStringList projectUrls = {};
};

// Only the package URL and the name vary. Project equality goes by URL alone, so the name can
// differ without changing sameness.
QSharedPointer<UserProjectInfo> makeProject(const QString &url, const QString &name = "demo")
{
    // Arguments are name, url, version, author, creation time, description file URL and an empty
    // last value, in the order the project model's roles 257 to 262 report them.
    return QSharedPointer<UserProjectInfo>::create(name, url, "1.0", "Ann", "today", "http://d/projdesc.xml", "");
}

// Builds the record in two passes. The discovery answer creates one service record per spec, in
// spec order, and the second pass indexes those records by the same position to apply status and
// projects.
QSharedPointer<AppInfo> makeApp(const std::string &uid, const std::vector<ServiceSpec> &services,
                                const std::string &version = "5.1")
{
    vxprotocol::v2::DiscoveryInfo info;
    info.name = "Plant";
    info.type = "ze-vezude";
    info.version = version;
    info.uid = uid;
    info.ip = "127.0.0.1";
    for (const auto &service : services) {
        info.services.push_back({service.port, service.protocol, service.version, true});
    }
    // Service records are created here from info.services, so index i in getRawServiceInfos
    // matches services[i].
    auto app = QSharedPointer<AppInfo>::create(info);
    for (std::size_t i = 0; i < services.size(); ++i) {
        const auto &record = app->getRawServiceInfos().at(static_cast<qsizetype>(i));
        record->updateCredentialsStatus(services[i].status);
        ServiceInfo::UserProjectInfos projects;
        for (const auto &url : services[i].projectUrls) {
            projects.append(makeProject(url));
        }
        record->updateUserProjects(std::move(projects));
    }
    // Must come after the statuses are set. Right after construction the best service is null, and
    // it is not recomputed on its own when a status changes.
    app->updateBestService();
    return app;
}

// updateModel takes the list behind a shared pointer, so the initializer list is copied into a new
// one.
AppInfosPtr listOf(std::initializer_list<QSharedPointer<AppInfo>> apps)
{
    return AppInfosPtr::create(apps);
}

// Backdates every service of the application by the same amount, as if it had not been seen for
// that long. The expiry and merge tests use this to tell whether a later updateModel refreshed the
// timestamps.
void age(const AppInfo &app, std::chrono::steady_clock::duration by)
{
    for (const auto &service : app.getRawServiceInfos()) {
        service->updateTimeStamp(std::chrono::steady_clock::now() - by);
    }
}

// Reads the uid of each row through UidRole in row order, so comparisons also check where merged
// applications ended up.
QStringList uidsOf(const AppListModel &model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row) {
        uids << model.data(model.index(row), AppListModel::UidRole).toString();
    }
    return uids;
}

} // namespace

class AppModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Registers the QML types under the module name VeZED before any slot runs. The QML test
    // imports that module, and the queued-call test looks its metatypes up by name.
    void initTestCase() { vezed::VeZedPlugin::regTypes("VeZED", false); }

    // Each row gives one status per service, in order, and the expected best index. The rows imply
    // a ranking: granted or not-required first, then no-read-permissions, then denied, then
    // unknown. Not-tried and unreachable count as unknown. Ties go to the first usable, the last
    // read-restricted, the last denied and the first unknown service. -1 means there are no
    // services at all.
    void bestService_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("best");
        QTest::newRow("first usable wins") << QList<int>{ServiceInfo::CS_UNKNOWN, ServiceInfo::CS_DENIED,
                                                         ServiceInfo::CS_GRANTED, ServiceInfo::CS_NOT_REQUIRED}
                                           << 2;
        QTest::newRow("read-restricted beats a later denial")
            << QList<int>{ServiceInfo::CS_DENIED, ServiceInfo::CS_NO_READ_PERMISSIONS, ServiceInfo::CS_DENIED} << 1;
        QTest::newRow("last read-restricted")
            << QList<int>{ServiceInfo::CS_NO_READ_PERMISSIONS, ServiceInfo::CS_NO_READ_PERMISSIONS} << 1;
        QTest::newRow("last denied") << QList<int>{ServiceInfo::CS_DENIED, ServiceInfo::CS_UNKNOWN,
                                                   ServiceInfo::CS_DENIED}
                                     << 2;
        QTest::newRow("only unknown: the first") << QList<int>{ServiceInfo::CS_UNKNOWN, ServiceInfo::CS_UNKNOWN} << 0;
        QTest::newRow("not required") << QList<int>{ServiceInfo::CS_DENIED, ServiceInfo::CS_NOT_REQUIRED} << 1;
        QTest::newRow("not tried and unreachable count as unknown")
            << QList<int>{ServiceInfo::CS_NOT_TRIED, ServiceInfo::CS_UNREACHABLE, ServiceInfo::CS_NOT_TRIED} << 0;
        QTest::newRow("a denial beats not tried and unreachable")
            << QList<int>{ServiceInfo::CS_UNREACHABLE, ServiceInfo::CS_DENIED, ServiceInfo::CS_NOT_TRIED} << 1;
        QTest::newRow("granted after unreachable")
            << QList<int>{ServiceInfo::CS_UNREACHABLE, ServiceInfo::CS_GRANTED} << 1;
        QTest::newRow("no services") << QList<int>{} << -1;
    }

    void bestService()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, best);
        std::vector<ServiceSpec> specs;
        for (int i = 0; i < statuses.size(); ++i) {
            // Ports 3000, 3001 and so on keep the services apart, so only the status decides which
            // one is best.
            specs.push_back({std::to_string(3000 + i), "vxprotocol", "1.0",
                             static_cast<ServiceInfo::CredentialsStatus>(statuses[i])});
        }
        const auto app = makeApp("u", specs);
        // With no services the best service is null and the reported status falls back to
        // CS_UNKNOWN.
        if (best < 0) {
            QCOMPARE(app->getBestService(), nullptr);
            QCOMPARE(app->getBestCredentialsStatus(), ServiceInfo::CS_UNKNOWN);
        } else {
            QCOMPARE(app->getBestService(), app->getRawServiceInfos().at(best).data());
            // The best status is the chosen service's own status, not its rank. For the not-tried
            // and unreachable row it is CS_NOT_TRIED, even though that status ranks as unknown.
            QCOMPARE(app->getBestCredentialsStatus(), static_cast<ServiceInfo::CredentialsStatus>(statuses[best]));
        }
    }

    void recordsFromADiscoveryAnswer()
    {
        // Fields in order: name, type, version, uid, ip and the service list. The name is given as
        // UTF-8 bytes and expected back decoded from UTF-8.
        vxprotocol::v2::DiscoveryInfo info{
            "Pl\xC3\xA4nt", "ze-vezude", "5.1.2",
            "uid-1",        "10.0.0.5",  {{"3001", "vxprotocol", "1.0", true}, {"3002", "other", "2.0", false}}};
        const auto before = std::chrono::steady_clock::now();
        AppInfo app(info);
        QCOMPARE(app.getName(), QString::fromUtf8("Pl\xC3\xA4nt"));
        QCOMPARE(app.getType(), QString("ze-vezude"));
        QCOMPARE(app.getVersion(), QString("5.1.2"));
        QCOMPARE(app.getUid(), QString("uid-1"));
        QCOMPARE(app.getIp(), QString("10.0.0.5"));
        // Still null because nothing has called updateBestService yet.
        QCOMPARE(app.getBestService(), nullptr);
        QCOMPARE(app.getRawServiceInfos().size(), 2);
        const auto &second = *app.getRawServiceInfos().at(1);
        QCOMPARE(second.getTcpPort(), QString("3002"));
        QCOMPARE(second.getProtocol(), QString("other"));
        QCOMPARE(second.getProtocolVersion(), QString("2.0"));
        QCOMPARE(second.getCredentialsStatus(), ServiceInfo::CS_UNKNOWN);
        QVERIFY(second.getWanHostName().isEmpty() && second.getWanTcpPort().isEmpty());
        // Each service is stamped at construction, so its time is no earlier than the moment taken
        // just before it.
        QVERIFY(second.getTimeStamp() >= before);
        QCOMPARE(second.parent(), nullptr);

        // Defaults: a service built from nothing needs no credentials and carries the zero time
        // point. An empty application is not valid even against that zero time point.
        ServiceInfo empty;
        QCOMPARE(empty.getCredentialsStatus(), ServiceInfo::CS_NOT_REQUIRED);
        QCOMPARE(empty.getTimeStamp(), ServiceInfo::Clock::time_point{});
        QVERIFY(!AppInfo().isValid(ServiceInfo::Clock::time_point{}));
    }

    // loose is the result of operator==, strict the result of isTheSame with its second argument
    // true. The rows show that uid, port and the number of services matter to both. Credentials
    // status and projects matter only to the strict form. The application version and the order of
    // services matter to neither.
    void sameness_data()
    {
        QTest::addColumn<QSharedPointer<AppInfo>>("a");
        QTest::addColumn<QSharedPointer<AppInfo>>("b");
        QTest::addColumn<bool>("loose");
        QTest::addColumn<bool>("strict");
        const ServiceSpec base{"3001", "vxprotocol", "1.0", ServiceInfo::CS_GRANTED, {"http://p/a.zip"}};
        // Copies base and applies one change, so each row differs from the first application in
        // exactly one field.
        auto with = [base](auto change) {
            ServiceSpec spec = base;
            change(spec);
            return spec;
        };
        QTest::newRow("identical") << makeApp("u", {base}) << makeApp("u", {base}) << true << true;
        QTest::newRow("application version is not compared")
            << makeApp("u", {base}, "5.1") << makeApp("u", {base}, "5.2") << true << true;
        QTest::newRow("other uid") << makeApp("u", {base}) << makeApp("v", {base}) << false << false;
        QTest::newRow("other port") << makeApp("u", {base})
                                    << makeApp("u", {with([](ServiceSpec &s) { s.port = "3002"; })}) << false << false;
        QTest::newRow("other credentials status")
            << makeApp("u", {base}) << makeApp("u", {with([](ServiceSpec &s) { s.status = ServiceInfo::CS_DENIED; })})
            << true << false;
        QTest::newRow("other project") << makeApp("u", {base})
                                       << makeApp("u",
                                                  {with([](ServiceSpec &s) { s.projectUrls = {"http://p/b.zip"}; })})
                                       << true << false;
        QTest::newRow("one more project")
            << makeApp("u", {base}) << makeApp("u", {with([](ServiceSpec &s) { s.projectUrls << "http://p/b.zip"; })})
            << true << false;
        // Even a duplicate of the same service makes both comparisons fail, so the service count
        // is compared and not just the set of endpoints.
        QTest::newRow("one more service") << makeApp("u", {base}) << makeApp("u", {base, base}) << false << false;
        QTest::newRow("services in another order")
            << makeApp("u", {base, with([](ServiceSpec &s) { s.port = "4000"; })})
            << makeApp("u", {with([](ServiceSpec &s) { s.port = "4000"; }), base}) << true << true;
    }

    void sameness()
    {
        QFETCH(QSharedPointer<AppInfo>, a);
        QFETCH(QSharedPointer<AppInfo>, b);
        QFETCH(bool, loose);
        QFETCH(bool, strict);
        // Checks that != is the exact negation of ==, and that the strict form gives the same
        // answer in both directions.
        QCOMPARE(*a == *b, loose);
        QCOMPARE(*a != *b, !loose);
        QCOMPARE(a->isTheSame(*b, true), strict);
        QCOMPARE(b->isTheSame(*a, true), strict);
    }

    // Each application has one default service. Only b gets a WAN host and port, and strict
    // sameness still holds, so the WAN values are left out of the comparison.
    void wanValuesDoNotMakeServicesDiffer()
    {
        const auto a = makeApp("u", {{}});
        const auto b = makeApp("u", {{}});
        b->getRawServiceInfos().front()->setWanHostName("wan.example");
        b->getRawServiceInfos().front()->setWanTcpPort("443");
        QVERIFY(a->isTheSame(*b, true));
    }

    void projectsAreEqualByPackageUrl()
    {
        QVERIFY(*makeProject("http://p/a.zip", "demo") == *makeProject("http://p/a.zip", "other"));
        QVERIFY(*makeProject("http://p/a.zip") != *makeProject("http://p/b.zip"));
    }

    // Setting 1.0, the version the project was made with, emits nothing. Setting 1.1 twice emits
    // once with the new value. The project's own version stays at 1.0, so the newest version is
    // kept apart from it.
    void newestVersionNotifiesOnlyChanges()
    {
        const auto project = makeProject("http://p/a.zip");
        QSignalSpy spy(project.data(), &UserProjectInfo::theNewestVersionChanged);
        project->setTheNewestVersion("1.0");
        QCOMPARE(spy.count(), 0);
        project->setTheNewestVersion("1.1");
        project->setTheNewestVersion("1.1");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("1.1"));
        QCOMPARE(project->getVersion(), QString("1.0"));
    }

    // Re-announcing an unchanged application must keep the object already in the model and emit no
    // row signals. A different application version alone does not count as a change. The log is
    // captured from the start, so the "adding" line comes from the first update.
    void mergeKeepsUnchangedApplications()
    {
        vezedtest::LogCapture log;
        AppListModel model;
        const auto first = makeApp("a", {{}});
        model.updateModel(listOf({first, makeApp("b", {{}})}));
        QCOMPARE(uidsOf(model), QStringList({"a", "b"}));
        age(*first, 5s);

        QSignalSpy inserted(&model, &AppListModel::rowsInserted);
        QSignalSpy removed(&model, &AppListModel::rowsRemoved);
        model.updateModel(listOf({makeApp("a", {{}}, "9.9"), makeApp("b", {{}})}));
        QCOMPARE(uidsOf(model), QStringList({"a", "b"}));
        QCOMPARE(model.getAppInfos().front(), first); // the same object, so a selection of it survives
        // The 5 s backdating was replaced by the new sighting's time, so the kept object now
        // counts as seen within the last second.
        QVERIFY(first->isValid(std::chrono::steady_clock::now() - 1s));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(removed.count(), 0);
        QVERIFY(log.contains("AppListModel: adding a (127.0.0.1)"));
    }

    // A status change makes the strict comparison fail, so the old record is dropped and the new
    // one is added at the end.
    void mergeReplacesAChangedApplication()
    {
        AppListModel model;
        const auto old = makeApp("a", {{}});
        model.updateModel(listOf({old, makeApp("b", {{}})}));

        vezedtest::LogCapture log;
        QSignalSpy inserted(&model, &AppListModel::rowsInserted);
        QSignalSpy removed(&model, &AppListModel::rowsRemoved);
        const auto changed = makeApp("a", {{"3001", "vxprotocol", "1.0", ServiceInfo::CS_DENIED}});
        model.updateModel(listOf({changed, makeApp("b", {{}})}));

        QCOMPARE(uidsOf(model), QStringList({"b", "a"}));
        QCOMPARE(model.getAppInfos().back(), changed);
        QCOMPARE(inserted.count(), 1);
        // Argument 1 of rowsInserted is the first new row. Row 2 means the new record was appended
        // while the old "a" still sat at row 0, so appending comes before removing.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(removed.count(), 1);
        // The stale "a" is removed from row 0, which leaves the order b, a.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QVERIFY(log.contains("AppListModel: adding a (127.0.0.1)"));
        QVERIFY(log.contains("AppListModel: removing old duplicated apps a (127.0.0.1)"));
    }

    // New applications arrive as one rowsInserted range, rows 1 to 2. The second "c" in the same
    // list is not added again.
    void mergeAppendsNewApplicationsInOneInsertion()
    {
        AppListModel model;
        model.updateModel(listOf({makeApp("a", {{}})}));
        QSignalSpy inserted(&model, &AppListModel::rowsInserted);
        model.updateModel(listOf({makeApp("a", {{}}), makeApp("b", {{}}), makeApp("c", {{}}), makeApp("c", {{}})}));
        QCOMPARE(uidsOf(model), QStringList({"a", "b", "c"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    }

    // Only the exact protocol name "vxprotocol" with version exactly "1.0" qualifies. Another
    // version, a longer version string, another name or upper case all keep the application out.
    void mergeIgnoresOtherProtocols_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("listed");
        QTest::newRow("vxprotocol 1.0") << "vxprotocol"
                                        << "1.0" << true;
        QTest::newRow("vxprotocol 2.0") << "vxprotocol"
                                        << "2.0" << false;
        QTest::newRow("vxprotocol 1.0.0") << "vxprotocol"
                                          << "1.0.0" << false;
        QTest::newRow("other 1.0") << "other"
                                   << "1.0" << false;
        QTest::newRow("VXPROTOCOL 1.0") << "VXPROTOCOL"
                                        << "1.0" << false;
    }

    void mergeIgnoresOtherProtocols()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, version);
        QFETCH(bool, listed);
        AppListModel model;
        model.updateModel(listOf({makeApp("a", {{"3001", protocol.toStdString(), version.toStdString()}})}));
        QCOMPARE(model.rowCount(), listed ? 1 : 0);
        // One supported service among others is enough.
        model.updateModel(
            listOf({makeApp("b", {{"3001", protocol.toStdString(), version.toStdString()}, ServiceSpec{"3002"}})}));
        // The second service, ServiceSpec{"3002"}, is a default vxprotocol 1.0 one, so "b" is
        // listed whatever the first service is.
        QVERIFY(uidsOf(model).contains("b"));
    }

    // The rows put the expiry limit somewhere between 9 and 11 seconds since the application was
    // last seen.
    void silentApplicationsExpire_data()
    {
        QTest::addColumn<int>("secondsSinceSeen");
        QTest::addColumn<bool>("stays");
        QTest::newRow("9 s") << 9 << true;
        QTest::newRow("11 s") << 11 << false;
        QTest::newRow("an hour") << 3600 << false;
    }

    void silentApplicationsExpire()
    {
        QFETCH(int, secondsSinceSeen);
        QFETCH(bool, stays);
        AppListModel model;
        // Two services. The second one is later set to the zero time point, so a single recent
        // enough service is what keeps the application.
        const auto app = makeApp("a", {{}, {"3002"}});
        model.updateModel(listOf({app}));
        age(*app, std::chrono::seconds(secondsSinceSeen));
        app->getRawServiceInfos().back()->updateTimeStamp(ServiceInfo::Clock::time_point{});

        vezedtest::LogCapture log;
        // Even an empty list runs the expiry check against the records already held.
        model.updateModel(AppInfosPtr::create());
        QCOMPARE(model.rowCount(), stays ? 1 : 0);
        QCOMPARE(log.contains("AppListModel: removing not responding apps a (127.0.0.1)"), !stays);

        // Seeing it again before the expiry refreshes it.
        if (stays) {
            // A new object with the same content refreshes the timestamps of the record already
            // held, which is why `app`, not the new object, is checked.
            model.updateModel(listOf({makeApp("a", {{}, {"3002"}})}));
            QVERIFY(app->isValid(std::chrono::steady_clock::now() - 1s));
        }
    }

    // With the force flag, a null list clears every row in a single removal and logs the count,
    // here 2. A forced non-null list replaces the contents. A null list without the flag leaves
    // the model as it was.
    void forceClearEmptiesTheModel()
    {
        AppListModel model;
        model.updateModel(listOf({makeApp("a", {{}}), makeApp("b", {{}})}));
        vezedtest::LogCapture log;
        QSignalSpy removed(&model, &AppListModel::rowsRemoved);
        model.updateModel(nullptr, true);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        QVERIFY(log.contains("AppListModel - removing all items - 2"));

        model.updateModel(listOf({makeApp("c", {{}})}), true);
        QCOMPARE(uidsOf(model), QStringList({"c"}));
        model.updateModel(nullptr);
        QCOMPARE(model.rowCount(), 1);
    }

    // Records handed to the model, and projects handed to a service, are marked CppOwnership, so
    // the QML engine's garbage collector will not delete them while shared pointers still hold
    // them.
    void appendedRecordsBelongToTheProgram()
    {
        AppListModel model;
        const auto app = makeApp("a", {{}});
        model.updateModel(listOf({app}));
        QCOMPARE(QQmlEngine::objectOwnership(app.data()), QQmlEngine::CppOwnership);
        // Holds the application's first service record, which receives the new project list.
        const auto project = app->getRawServiceInfos().front();
        ServiceInfo::UserProjectInfos projects{makeProject("http://p/x.zip")};
        project->updateUserProjects(projects);
        QCOMPARE(QQmlEngine::objectOwnership(projects.front().data()), QQmlEngine::CppOwnership);
    }

    // Roles start at 257, one past Qt::UserRole. bestService is handed out as a raw ServiceInfo
    // pointer, and serviceInfos as a QQmlListProperty whose object is the application itself.
    void appModelRoles()
    {
        AppListModel model;
        const auto app = makeApp("a", {{}, {"3002"}});
        model.updateModel(listOf({app}));
        const QHash<int, QByteArray> expected = {{257, "type"},        {258, "name"},    {259, "uid"},
                                                 {260, "ip"},          {261, "version"}, {262, "bestService"},
                                                 {263, "serviceInfos"}};
        QCOMPARE(model.roleNames(), expected);
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, 257).toString(), QString("ze-vezude"));
        QCOMPARE(model.data(row, 258).toString(), QString("Plant"));
        QCOMPARE(model.data(row, 260).toString(), QString("127.0.0.1"));
        QCOMPARE(model.data(row, 261).toString(), QString("5.1"));
        QCOMPARE(model.data(row, 262).value<ServiceInfo *>(), app->getBestService());
        QCOMPARE(model.data(row, 263).value<QQmlListProperty<ServiceInfo>>().object, app.data());

        // An unknown role or an invalid index gives an invalid QVariant and a debug message.
        // QTest::ignoreMessage fails the test if that exact message is not printed.
        QTest::ignoreMessage(QtDebugMsg, "AppListModel::data() - role 264 or index 0 out of range");
        QVERIFY(!model.data(row, 264).isValid());
        QTest::ignoreMessage(QtDebugMsg, "AppListModel::data() - role 257 or index -1 out of range");
        QVERIFY(!model.data(QModelIndex(), 257).isValid());
    }

    void servicesModelShowsTheHeldApplication()
    {
        ServicesListModel model;
        QTest::ignoreMessage(QtDebugMsg, "ServicesListModel::data() - role 257 or index -1 out of range");
        // On an empty model index(0) is invalid, so the lookup arrives as row -1 and returns
        // nothing.
        QVERIFY(!model.data(model.index(0), 257).isValid());

        const auto app =
            makeApp("a", {{"3001", "vxprotocol", "1.0", ServiceInfo::CS_DENIED, {"http://p/a.zip"}}, {"3002"}});
        app->getRawServiceInfos().front()->setWanHostName("wan.example");
        app->getRawServiceInfos().front()->setWanTcpPort("443");
        QSignalSpy inserted(&model, &ServicesListModel::rowsInserted);
        QSignalSpy removed(&model, &ServicesListModel::rowsRemoved);
        // Shows the application's services, one row each, announced by a single insertion.
        model.updateModel(app);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(inserted.count(), 1);

        const QHash<int, QByteArray> expected = {
            {257, "tcpPort"},           {258, "protocol"},    {259, "protocolVersion"}, {260, "userProjectInfos"},
            {261, "credentialsStatus"}, {262, "wanHostName"}, {263, "wanTcpPort"}};
        QCOMPARE(model.roleNames(), expected);
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, 257).toString(), QString("3001"));
        QCOMPARE(model.data(row, 258).toString(), QString("vxprotocol"));
        QCOMPARE(model.data(row, 259).toString(), QString("1.0"));
        QCOMPARE(model.data(row, 260).value<QQmlListProperty<UserProjectInfo>>().object,
                 app->getRawServiceInfos().front().data());
        QCOMPARE(model.data(row, 261).value<ServiceInfo::CredentialsStatus>(), ServiceInfo::CS_DENIED);
        QCOMPARE(model.data(row, 262).toString(), QString("wan.example"));
        QCOMPARE(model.data(row, 263).toString(), QString("443"));
        // A list model hands out no index past its rows; a stale one arrives as row -1.
        QTest::ignoreMessage(QtDebugMsg, "ServicesListModel::data() - role 257 or index -1 out of range");
        QVERIFY(!model.data(model.index(2), 257).isValid());
        QTest::ignoreMessage(QtDebugMsg, "ServicesListModel::data() - role 256 or index 0 out of range");
        QVERIFY(!model.data(row, 256).isValid());

        // getServiceIdx matches by pointer, so a default-built record with no match in the list
        // gives -1.
        QCOMPARE(model.getServiceIdx(app->getRawServiceInfos().at(1).data()), 1);
        ServiceInfo lookalike;
        QCOMPARE(model.getServiceIdx(&lookalike), -1);

        // An application with no services removes the old rows once and inserts nothing. The
        // earlier records can then no longer be found.
        model.updateModel(makeApp("b", {}));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.getServiceIdx(app->getRawServiceInfos().at(1).data()), -1);
    }

    // The model copies the project list it is given. Clearing the service's list afterwards leaves
    // both rows in place.
    void projectModelKeepsItsOwnCopy()
    {
        UserProjectListModel model;
        const auto app = makeApp(
            "a", {{"3001", "vxprotocol", "1.0", ServiceInfo::CS_GRANTED, {"http://p/a.zip", "http://p/b.zip"}}});
        const auto service = app->getRawServiceInfos().front();
        QSignalSpy inserted(&model, &UserProjectListModel::rowsInserted);
        QSignalSpy removed(&model, &UserProjectListModel::rowsRemoved);
        model.updateModel(service->getRawUserProjectInfos());
        QCOMPARE(model.rowCount(), 2);
        service->updateUserProjects({});
        QCOMPARE(model.rowCount(), 2);

        const QHash<int, QByteArray> expected = {{257, "name"},   {258, "url"},        {259, "version"},
                                                 {260, "author"}, {261, "creationDT"}, {262, "descFileUrl"}};
        QCOMPARE(model.roleNames(), expected);
        const QModelIndex row = model.index(1);
        QCOMPARE(model.data(row, 257).toString(), QString("demo"));
        QCOMPARE(model.data(row, 258).toString(), QString("http://p/b.zip"));
        QCOMPARE(model.data(row, 259).toString(), QString("1.0"));
        QCOMPARE(model.data(row, 260).toString(), QString("Ann"));
        QCOMPARE(model.data(row, 261).toString(), QString("today"));
        QCOMPARE(model.data(row, 262).toString(), QString("http://d/projdesc.xml"));
        QTest::ignoreMessage(QtDebugMsg, "UserProjectListModel::data() - role 263 or index 1 out of range");
        QVERIFY(!model.data(row, 263).isValid());

        // The service now has no projects, so updating from it empties the model in one removal. A
        // second empty update emits no further removal.
        model.updateModel(service->getRawUserProjectInfos());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        model.updateModel({});
        QCOMPARE(removed.count(), 1);
    }

    // Records and the project's child QTimer made on a std::thread are expected to end up on the
    // test's thread. A QTimer only runs in a thread with an event loop, and this worker has none
    // and is gone after join.
    void recordsMadeOnAWorkerLiveOnTheGuiThread()
    {
        QSharedPointer<AppInfo> app;
        QSharedPointer<UserProjectInfo> project;
        std::thread worker([&] {
            app = makeApp("a", {{}});
            project = makeProject("http://p/a.zip");
        });
        worker.join();
        QCOMPARE(app->thread(), QThread::currentThread());
        QCOMPARE(app->getRawServiceInfos().front()->thread(), QThread::currentThread());
        QCOMPARE(project->thread(), QThread::currentThread());
        QCOMPARE(project->findChild<QTimer *>()->thread(), QThread::currentThread());
    }

    void discoveryResultsArriveThroughQueuedCalls()
    {
        // A queued invokeMethod by name needs the argument type registered under the name Q_ARG
        // uses. Both spellings of the project pointer type resolve to the same metatype.
        QCOMPARE(QMetaType::fromName("AppInfosPtr"), QMetaType::fromType<AppInfosPtr>());
        QCOMPARE(QMetaType::fromName("::vezed::UserProjectInfo*"), QMetaType::fromType<UserProjectInfo *>());
        QCOMPARE(QMetaType::fromName("vezed::UserProjectInfo*"), QMetaType::fromType<UserProjectInfo *>());
        QVERIFY(QMetaType::fromName("QQmlListProperty<vezed::discovery::ServiceInfo>").isValid());

        AppListModel model;
        std::thread worker([&model] {
            const AppInfosPtr found = listOf({makeApp("a", {{}}), makeApp("b", {{}})});
            // Queued, so updateModel runs later on the model's thread. invokeMethod returns false
            // if no matching method or argument type is known.
            QVERIFY(QMetaObject::invokeMethod(&model, "updateModel", Qt::QueuedConnection, Q_ARG(AppInfosPtr, found)));
        });
        worker.join();
        // QTRY_COMPARE_WITH_TIMEOUT runs the event loop for up to 5000 ms, which is what delivers
        // the queued call.
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, 5000);
        QCOMPARE(model.getAppInfos().front()->thread(), QThread::currentThread());
    }

    void qmlReadsTheListProperties()
    {
        // The second service is granted and the first denied, so the best service is the one on
        // port 3002, the same one indexed by serviceInfos[1].
        const auto app = makeApp("a", {{"3001", "vxprotocol", "1.0", ServiceInfo::CS_DENIED},
                                       {"3002", "vxprotocol", "1.0", ServiceInfo::CS_GRANTED, {"http://p/a.zip"}}});
        QQmlEngine engine;
        // Passes a raw pointer. The shared pointer in `app` keeps the record alive for as long as
        // the component exists.
        engine.rootContext()->setContextProperty("app", app.data());
        QQmlComponent component(&engine);
        // The QML text reads list length, indexing, a nested list and the ServiceInfo enum from
        // the imported VeZED 5.1 module. The URL only serves as the component's base address,
        // since setData supplies the text.
        component.setData("import QtQml\nimport VeZED 5.1\nQtObject {\n"
                          "  property int count: app.serviceInfos.length\n"
                          "  property string port: app.serviceInfos[1].tcpPort\n"
                          "  property string best: app.bestService.tcpPort\n"
                          "  property bool granted: app.bestService.credentialsStatus === ServiceInfo.CS_GRANTED\n"
                          "  property string project: app.serviceInfos[1].userProjectInfos[0].url\n"
                          "}\n",
                          QUrl::fromLocalFile(QDir::tempPath() + "/ListProperties.qml"));
        std::unique_ptr<QObject> object(component.create());
        // On failure the component's error string says why creation did not work.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("count").toInt(), 2);
        QCOMPARE(object->property("port").toString(), QString("3002"));
        QCOMPARE(object->property("best").toString(), QString("3002"));
        QCOMPARE(object->property("granted").toBool(), true);
        QCOMPARE(object->property("project").toString(), QString("http://p/a.zip"));
    }
};

// QTEST_MAIN supplies main and runs the private slots in declaration order. The .moc include
// brings in the meta-object code for this Q_OBJECT class, which is defined inside the .cpp file.
QTEST_MAIN(AppModelsTest)
#include "AppModelsTest.moc"
