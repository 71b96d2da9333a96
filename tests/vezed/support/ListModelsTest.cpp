// Every list model of the application under Qt's model tester, driven through the updates the
// pages see (merges, replacements, insertions in order, removals), and every declared role
// answering for every row: a role whose property the record does not have would leave a
// column empty in the pages without any other sign.
#include "vezed/discovery/AppInfo.h"
#include "vezed/discovery/AppListModel.h"
#include "vezed/discovery/ServiceInfo.h"
#include "vezed/discovery/ServicesListModel.h"
#include "vezed/i18n/LangInfo.h"
#include "vezed/i18n/LangListModel.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfileListModel.h"
#include "vezed/projects/UserProjectInfo.h"
#include "vezed/projects/UserProjectListModel.h"

#include "vezed/app/VeZedPlugin.h"

#include "WorkingDirectory.h"

#include <QAbstractItemModelTester>
#include <QTest>

using vezed::UserProjectInfo;
using vezed::UserProjectListModel;
using vezed::discovery::AppInfo;
using vezed::discovery::AppInfosPtr;
using vezed::discovery::AppListModel;
using vezed::discovery::ServiceInfo;
using vezed::discovery::ServicesListModel;
using vezed::i18n::LangInfo;
using vezed::i18n::LangInfosPtr;
using vezed::i18n::LangListModel;
using vezed::profiles::ProfileConfig;
using vezed::profiles::ProfileListModel;

namespace {

// Each port becomes one vxprotocol service, in the given order, and every service is offered
// `projects` project records named p0, p1 and so on.
QSharedPointer<AppInfo> makeApp(const std::string &uid, const std::vector<std::string> &ports, int projects = 0)
{
    vxprotocol::v2::DiscoveryInfo info;
    info.name = "Plant";
    info.type = "ze-vezude";
    info.version = "5.1";
    info.uid = uid;
    info.ip = "127.0.0.1";
    for (const auto &port : ports) {
        info.services.push_back({port, "vxprotocol", "1.0", true});
    }
    auto app = QSharedPointer<AppInfo>::create(info);
    for (const auto &service : app->getRawServiceInfos()) {
        ServiceInfo::UserProjectInfos offered;
        for (int i = 0; i < projects; ++i) {
            offered.append(QSharedPointer<UserProjectInfo>::create(QString("p%1").arg(i), "http://p/a.zip", "1.0",
                                                                   "Ann", "today", "http://d/projdesc.xml", ""));
        }
        service->updateUserProjects(std::move(offered));
    }
    // Called only after all services have their projects, so it sees the finished list.
    app->updateBestService();
    return app;
}

LangInfosPtr languagesOf(std::initializer_list<QLocale::Language> languages)
{
    auto list = LangInfosPtr::create();
    for (const QLocale::Language language : languages) {
        list->append(QSharedPointer<LangInfo>::create(QLocale(language, QLocale::AnyScript, QLocale::AnyTerritory)));
    }
    return list;
}

QSharedPointer<ProfileConfig> named(const QString &name)
{
    auto profile = QSharedPointer<ProfileConfig>::create();
    profile->setName(name);
    return profile;
}

// Each role of each row reads its record's property: a valid value, whatever its type.
void checkEveryRole(const QAbstractItemModel &model)
{
    const auto roles = model.roleNames();
    // Without this check a model with no roles would pass the loop below having tested nothing.
    QVERIFY(!roles.isEmpty());
    for (int row = 0; row < model.rowCount(); ++row) {
        for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
            // The failure message names the role that returned no value.
            QVERIFY2(model.data(model.index(row, 0), role.key()).isValid(), role.value().constData());
        }
    }
}

} // namespace

class ListModelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { vezed::VeZedPlugin::regTypes("VeZED", false); }

    void applications()
    {
        AppListModel model;
        // The tester checks every signal and index the model gives against the item-model rules
        // and fails the test on any break.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.updateModel(AppInfosPtr::create(QList{makeApp("a", {"3001"}), makeApp("b", {"3001", "3002"})}));
        checkEveryRole(model);
        // "a" stays, "b" goes and "c" is new, a merge the tester follows row by row.
        model.updateModel(AppInfosPtr::create(QList{makeApp("a", {"3001"}), makeApp("c", {"3001"})}));
        // After the call passing true, the model holds exactly its one-entry list.
        model.updateModel(AppInfosPtr::create(QList{makeApp("c", {"3001"})}), true);
        QCOMPARE(model.rowCount(), 1);
        checkEveryRole(model);
        // A null list with the same flag empties the model.
        model.updateModel(nullptr, true);
        QCOMPARE(model.rowCount(), 0);
    }

    void services()
    {
        ServicesListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two ports give two services, so two rows.
        model.updateModel(makeApp("a", {"3001", "3002"}, 1));
        QCOMPARE(model.rowCount(), 2);
        checkEveryRole(model);
        // A different app replaces the rows rather than adding to them.
        model.updateModel(makeApp("b", {"3003"}));
        QCOMPARE(model.rowCount(), 1);
        model.updateModel({});
        QCOMPARE(model.rowCount(), 0);
    }

    void projects()
    {
        UserProjectListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto app = makeApp("a", {"3001"}, 3);
        // The first service of an app made with three projects gives three rows.
        model.updateModel(app->getRawServiceInfos().front()->getRawUserProjectInfos());
        QCOMPARE(model.rowCount(), 3);
        checkEveryRole(model);
        // An app made with no projects gives an empty list, so every earlier row is removed.
        model.updateModel(makeApp("b", {"3001"}).data()->getRawServiceInfos().front()->getRawUserProjectInfos());
        QCOMPARE(model.rowCount(), 0);
        model.updateModel({});
        QCOMPARE(model.rowCount(), 0);
    }

    void languages()
    {
        LangListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.updateModel(languagesOf({QLocale::English, QLocale::German, QLocale::Polish}));
        QCOMPARE(model.rowCount(), 3);
        checkEveryRole(model);
        model.updateModel(languagesOf({QLocale::English}));
        QCOMPARE(model.rowCount(), 1);
        checkEveryRole(model);
        // An empty list and, below, an empty pointer each leave zero rows.
        model.updateModel(LangInfosPtr::create());
        QCOMPARE(model.rowCount(), 0);
        model.updateModel(languagesOf({QLocale::English, QLocale::Polish}));
        model.updateModel({});
        QCOMPARE(model.rowCount(), 0);
    }

    void profiles()
    {
        // Profile records may touch files, so the test runs in a fresh working directory.
        const vezedtest::WorkingDirectory directory;
        QVERIFY(directory.isValid());
        ProfileListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Names are added out of order to exercise the model's inserts; adding "m" again keeps
        // four rows.
        for (const char *name : {"m", "a", "z", "b"}) {
            model.addOrUpdateProfile(named(name));
        }
        model.addOrUpdateProfile(named("m"));
        QCOMPARE(model.rowCount(), 4);
        checkEveryRole(model);
        model.removeProfile("b");
        // Removing a name that is not there changes nothing, so three rows remain.
        model.removeProfile("not there");
        QCOMPARE(model.rowCount(), 3);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// The models live in a running application object created by this macro.
QTEST_MAIN(ListModelsTest)

#include "ListModelsTest.moc"
