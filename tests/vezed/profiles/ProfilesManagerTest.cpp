// The profiles found on disk, their sorted list model and the selection the settings wizard
// edits. Each test runs in a fresh working directory, where the profiles directory lives.
#include "vezed/profiles/ProfilesManager.h"

#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileListModel.h"

#include "LogCapture.h"
#include "WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using vezed::profiles::ProfileConfig;
using vezed::profiles::ProfileListModel;
using vezed::profiles::ProfilesManager;

namespace {

// Succeeds only when the file opens and every byte is written. Truncate makes a shorter rewrite
// leave no old tail behind.
bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool saveProfile(const QString &name, const QString &host = QStringLiteral("127.0.0.1"))
{
    ProfileConfig profile;
    profile.setVxServerHostName(host);
    return profile.save(name);
}

// Builds an unsaved profile with only a name, for feeding ProfileListModel directly without
// touching the working directory.
QSharedPointer<ProfileConfig> named(const QString &name)
{
    auto profile = QSharedPointer<ProfileConfig>::create();
    profile->setName(name);
    return profile;
}

// Reads ROLE_NAME row by row, so comparing the result checks both which profiles the model holds
// and their order.
QStringList namesOf(const ProfileListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names.append(model.data(model.index(row), ProfileListModel::ROLE_NAME).toString());
    }
    return names;
}

// Makes indexes a view could hold after the rows behind them went away.
class StaleIndexModel : public ProfileListModel {
public:
    using ProfileListModel::createIndex;
};

} // namespace

// Each slot builds its own ProfilesManager or ProfileListModel. Profiles saved in one test cannot
// reach the next, because init and cleanup replace the working directory.
class ProfilesManagerTest : public QObject {
    Q_OBJECT

private:
    // Captures log records from Info upward for the whole test object. The disk-loading test
    // counts its warnings from here.
    vezedtest::LogCapture m_log{common::LogLevel::Info};
    // Kept in an optional so init can construct a fresh directory per test and cleanup can destroy
    // it. All profile paths in these tests are relative to it.
    std::optional<vezedtest::WorkingDirectory> m_workingDirectory;

private slots:
    void initTestCase()
    {
        // Set before any QML engine exists, so no engine in this run uses the QML disk cache.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        // Registers the VeZED QML types. They are needed both by profile files, which begin with
        // "import VeZED", and by the QML component in pagesReachTheManagerAndItsList.
        vezed::VeZedPlugin::regTypes("VeZED", false);
    }

    void init()
    {
        // cleanup has already reset the optional, so emplace just builds the next directory. A
        // directory that could not be made fails the test before it runs.
        m_workingDirectory.emplace();
        QVERIFY(m_workingDirectory->isValid());
    }

    void cleanup() { m_workingDirectory.reset(); }

    // Besides three valid profiles, the profiles directory holds a folder with no profcfg.qml and
    // one whose file stops inside an unclosed brace. It also holds a saved profile in a dot-folder
    // and a plain file. Only the three valid profiles may be listed.
    void profilesOnDiskAreListedByNameSkippingBrokenOnes()
    {
        QVERIFY(saveProfile("alpha", "a-host"));
        QVERIFY(saveProfile("Zeta", "z-host"));
        QVERIFY(saveProfile("beta"));
        QVERIFY(QDir().mkpath("profiles/no file"));
        QVERIFY(QDir().mkpath("profiles/broken"));
        QVERIFY(write("profiles/broken/profcfg.qml", "import VeZED\nProfileConfig {\n"));
        QVERIFY(saveProfile(".hidden"));
        QVERIFY(write("profiles/a plain file", "x"));

        ProfilesManager manager;
        // The order is case-sensitive: "Zeta" comes before "alpha" because uppercase letters sort
        // before lowercase ones.
        QCOMPARE(namesOf(*manager.getProfiles()), (QStringList{"Zeta", "alpha", "beta"}));
        QCOMPARE(manager.tryGetProfileConfig("alpha")->getVxServerHostName(), QString("a-host"));
        // Loading profiles from disk selects none of them.
        QVERIFY(manager.getSelectedProfile().isNull());

        int skipped = 0;
        for (const auto &record : m_log.records()) {
            if (record.level == common::LogLevel::Warning &&
                record.line.find("unable to load profile configuration file in directory: ./profiles, problem: ") !=
                    std::string::npos) {
                ++skipped;
            }
        }
        // Exactly two load warnings are expected. The dot-folder and the plain file must not
        // produce this warning.
        QCOMPARE(skipped, 2);
        QVERIFY(m_log.contains("/profiles/no file - not exists"));
    }

    void missingProfilesDirectoryGivesAnEmptyList()
    {
        ProfilesManager manager;
        // With no profiles directory at all, the list is empty rather than an error. Looking up an
        // empty name then gives a null pointer.
        QCOMPARE(manager.getProfiles()->rowCount(), 0);
        QVERIFY(manager.tryGetProfileConfig(QString()).isNull());
    }

    void rolesAreTheProfilesProperties()
    {
        ProfileListModel model;
        const QHash<int, QByteArray> roles = model.roleNames();
        const QList<QByteArray> expected{"name",
                                         "vxServerHostName",
                                         "vxServerPortNumber",
                                         "vxServerCommunicationInterval",
                                         "vxServerCommunicationTimeout",
                                         "projectDescFileUrl",
                                         "selectedProjectName",
                                         "discoveryQueryPort",
                                         "discoveryResponsePort",
                                         "discoveryCommunicationTimeout",
                                         "vxServerAppName",
                                         "vxServerAppServiceName",
                                         "vxServerAppServiceVersion",
                                         "vxServerUserName",
                                         "vxServerEncryptedPassword",
                                         "vxServerAppUid",
                                         "projectPublisherKey",
                                         "vxServerWriteLimit"};
        // Exactly 18 roles exist, numbered from Qt::UserRole + 1 in the listed order.
        QCOMPARE(roles.size(), expected.size());
        auto profile = named("Office");
        profile->setVxServerPortNumber("4000");
        profile->setVxServerCommunicationTimeout(777);
        profile->setVxServerPassword("pw");
        model.addOrUpdateProfile(profile);
        for (int i = 0; i < expected.size(); ++i) {
            // For example, i = 0 gives Qt::UserRole + 1, which is "name", and i = 17 gives
            // Qt::UserRole + 18, which is "vxServerWriteLimit".
            const int role = Qt::UserRole + 1 + i;
            QCOMPARE(roles.value(role), expected.at(i));
            // Each role reads the property of the same name, with the property's type.
            const QVariant value = model.data(model.index(0), role);
            QCOMPARE(value, profile->property(expected.at(i).constData()));
        }
        // The timeout role keeps the property's int type instead of turning it into text.
        QCOMPARE(model.data(model.index(0), roles.key("vxServerCommunicationTimeout")).typeId(), QMetaType::Int);
    }

    void dataOutsideTheListIsInvalid_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        // The model holds one row, so row 1 is past the end. DisplayRole and Qt::UserRole both lie
        // below the first role, and the last row is one role past the end of the table.
        QTest::newRow("row past the end") << 1 << int(ProfileListModel::ROLE_NAME);
        QTest::newRow("display role") << 0 << int(Qt::DisplayRole);
        QTest::newRow("first user role") << 0 << int(Qt::UserRole);
        QTest::newRow("role past the table") << 0 << int(ProfileListModel::ROLE_VXSERVERWRITELIMIT) + 1;
    }

    void dataOutsideTheListIsInvalid()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        // createIndex is protected, and index() would not give a row the model lacks, so the
        // subclass exposes it to build such indexes.
        StaleIndexModel model;
        model.addOrUpdateProfile(named("Office"));
        // ignoreMessage also makes the test fail if the debug message is never printed, so each
        // out-of-range case must log it exactly once.
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QString("ProfileListModel::data() - role %1 or index %2 out of range").arg(role).arg(row)));
        QVERIFY(!model.data(model.createIndex(row, 0), role).isValid());
    }

    void insertedProfilesKeepNameOrder()
    {
        ProfileListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Returns the row where the profile landed. Traced: "z" goes to 0, "a" to 0 ahead of it,
        // "m" to 1 between them, and "B" to 0 because 'B' sorts before 'a'.
        QCOMPARE(model.addOrUpdateProfile(named("z")), 0);
        QCOMPARE(model.addOrUpdateProfile(named("a")), 0);
        QCOMPARE(model.addOrUpdateProfile(named("m")), 1);
        QCOMPARE(model.addOrUpdateProfile(named("B")), 0);
        QCOMPARE(namesOf(model), (QStringList{"B", "a", "m", "z"}));
        QCOMPARE(inserted.count(), 4);
        // The third insertion ("m") is announced as rows 1 to 1: one signal for each profile,
        // covering just its row.
        QCOMPARE(inserted.at(2).at(1).toInt(), 1);
        QCOMPARE(inserted.at(2).at(2).toInt(), 1);
        // A null profile is refused with -1 and adds no row.
        QCOMPARE(model.addOrUpdateProfile({}), -1);
        QCOMPARE(model.rowCount(), 4);
    }

    void profileOfAKnownNameReplacesItsRow()
    {
        ProfileListModel model;
        model.addOrUpdateProfile(named("a"));
        model.addOrUpdateProfile(named("m"));
        model.addOrUpdateProfile(named("z"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        auto replacement = named("m");
        replacement->setVxServerHostName("new host");
        // The same name replaces the stored pointer in place. This emits a single dataChanged for
        // that row and no insertion.
        QCOMPARE(model.addOrUpdateProfile(replacement), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.getProfiles().at(1), replacement);
    }

    void clearAnnouncesOneRemovalOfAllRows()
    {
        ProfileListModel model;
        model.addOrUpdateProfile(named("a"));
        model.addOrUpdateProfile(named("b"));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        // Both rows go in one removal from 0 to 1. Clearing an already empty model emits nothing
        // more.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        model.clear();
        QCOMPARE(removed.count(), 1);
    }

    void selectionByRowAndByName()
    {
        QVERIFY(saveProfile("a"));
        QVERIFY(saveProfile("b"));
        ProfilesManager manager;
        QSignalSpy selected(&manager, &ProfilesManager::selectedProfileChanged);
        QSignalSpy row(&manager, &ProfilesManager::profileIdxChanged);

        // Selecting by row emits selectedProfileChanged with the raw ProfileConfig pointer and
        // profileIdxChanged with the row. Rows are "a" at 0 and "b" at 1.
        manager.selectProfile(1);
        QCOMPARE(manager.getSelectedProfile()->getName(), QString("b"));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const ProfileConfig *>(), manager.getSelectedProfile().data());
        QCOMPARE(row.at(0).at(0).toInt(), 1);

        manager.selectProfile(QString("a"));
        QCOMPARE(manager.getSelectedProfile()->getName(), QString("a"));
        QCOMPARE(row.at(1).at(0).toInt(), 0);

        // An unknown name leaves the selection as it was and emits neither signal.
        manager.selectProfile(QString("unknown"));
        QCOMPARE(manager.getSelectedProfile()->getName(), QString("a"));
        QCOMPARE(selected.count(), 2);
        QCOMPARE(row.count(), 2);
    }

    void selectionOutsideTheListClearsIt_data()
    {
        QTest::addColumn<int>("idx");
        QTest::newRow("minus one") << -1;
        QTest::newRow("row count") << 2;
        QTest::newRow("far past") << 1000;
    }

    // A row outside 0..rowCount-1 clears the selection and emits each signal once.
    // profileIdxChanged passes on the requested row unchanged, for example 1000, rather than -1.
    void selectionOutsideTheListClearsIt()
    {
        QFETCH(int, idx);
        QVERIFY(saveProfile("a"));
        QVERIFY(saveProfile("b"));
        ProfilesManager manager;
        manager.selectProfile(0);
        QSignalSpy selected(&manager, &ProfilesManager::selectedProfileChanged);
        QSignalSpy row(&manager, &ProfilesManager::profileIdxChanged);
        manager.selectProfile(idx);
        QVERIFY(manager.getSelectedProfile().isNull());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const ProfileConfig *>(), nullptr);
        QCOMPARE(row.count(), 1);
        QCOMPARE(row.at(0).at(0).toInt(), idx);
    }

    void onlyTheSelectedProfileReportsWholeChanges()
    {
        QVERIFY(saveProfile("a"));
        QVERIFY(saveProfile("b"));
        ProfilesManager manager;
        const QSharedPointer<ProfileConfig> first = manager.tryGetProfileConfig("a");
        const QSharedPointer<ProfileConfig> second = manager.tryGetProfileConfig("b");
        manager.selectProfile(0);
        // Selecting row 0 again must leave a single forwarding connection, or the one
        // notifyChanges below would count twice.
        manager.selectProfile(0); // selecting again must not double the connection
        QSignalSpy selected(&manager, &ProfilesManager::selectedProfileChanged);

        first->notifyChanges();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const ProfileConfig *>(), first.data());
        second->notifyChanges();
        QCOMPARE(selected.count(), 1);

        // After switching, only "b" is forwarded, and its reset() counts as a whole change just as
        // notifyChanges does.
        manager.selectProfile(1);
        selected.clear();
        first->notifyChanges();
        QCOMPARE(selected.count(), 0);
        second->reset();
        QCOMPARE(selected.count(), 1);
    }

    void removingTheSelectedProfileKeepsItSelected()
    {
        QVERIFY(saveProfile("a"));
        QVERIFY(saveProfile("b"));
        ProfilesManager manager;
        manager.selectProfile(QString("b"));
        const ProfileConfig *selected = manager.getSelectedProfile().data();
        QSignalSpy removed(manager.getProfiles(), &QAbstractItemModel::rowsRemoved);

        // Removal drops both the row and the profile's folder. The selection still points at the
        // same object although no row holds it any more.
        manager.removeProfile("b");
        QCOMPARE(namesOf(*manager.getProfiles()), QStringList{"a"});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QVERIFY(!QDir("profiles/b").exists());
        QVERIFY(QDir("profiles/a").exists());
        QCOMPARE(manager.getSelectedProfile().data(), selected);

        // An unknown name removes no row and no folder.
        manager.removeProfile("unknown");
        QCOMPARE(removed.count(), 1);
        QVERIFY(QDir("profiles/a").exists());
    }

    void removingAProfileNeverSavedRemovesItsRow()
    {
        ProfilesManager manager;
        // The new profile has no name yet and no folder, so removing the empty name only takes its
        // row out of the list.
        manager.addAndSelectNewProfile();
        manager.removeProfile(QString());
        QCOMPARE(manager.getProfiles()->rowCount(), 0);
    }

    void addedProfileIsACopyReplacingItsName()
    {
        ProfilesManager manager;
        manager.addAndSelectNewProfile();
        const QSharedPointer<ProfileConfig> selected = manager.getSelectedProfile();

        ProfileConfig edited;
        edited.setName("Office");
        edited.setVxServerHostName("first");
        // addProfile stores a copy: the next line's edit to the source must not reach the stored
        // profile.
        manager.addProfile(&edited);
        edited.setVxServerHostName("second");
        QCOMPARE(manager.tryGetProfileConfig("Office")->getVxServerHostName(), QString("first"));
        QVERIFY(manager.tryGetProfileConfig("Office").data() != &edited);

        // A second add under the same name replaces the stored copy. That leaves two rows, the
        // unnamed new profile and "Office". The selection is untouched, and nullptr is ignored.
        manager.addProfile(&edited);
        QCOMPARE(manager.getProfiles()->rowCount(), 2);
        QCOMPARE(manager.tryGetProfileConfig("Office")->getVxServerHostName(), QString("second"));
        QCOMPARE(manager.getSelectedProfile(), selected);
        manager.addProfile(nullptr);
        QCOMPARE(manager.getProfiles()->rowCount(), 2);
    }

    void newProfileReplacesAnEarlierUnnamedOne()
    {
        QVERIFY(saveProfile("Office"));
        ProfilesManager manager;
        QSignalSpy row(&manager, &ProfilesManager::profileIdxChanged);
        manager.addAndSelectNewProfile();
        const QSharedPointer<ProfileConfig> first = manager.getSelectedProfile();
        // A second new profile replaces the unnamed row instead of adding another. The empty name
        // sorts before "Office", so both calls report row 0.
        manager.addAndSelectNewProfile();

        QCOMPARE(namesOf(*manager.getProfiles()), (QStringList{"", "Office"}));
        QVERIFY(manager.getSelectedProfile() != first);
        QCOMPARE(manager.getSelectedProfile()->getVxServerHostName(), QString("127.0.0.1"));
        QCOMPARE(row.count(), 2);
        QCOMPARE(row.at(1).at(0).toInt(), 0);
    }

    void pagesReachTheManagerAndItsList()
    {
        QVERIFY(saveProfile("Office"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Loaded from QML, the manager exposes "profiles" and "selectedProfile". The spare
        // ProfileListModel shows the list model can also be created from QML.
        component.setData("import QtQml\n"
                          "import VeZED\n"
                          "ProfilesManager {\n"
                          "    property int rows: profiles.rowCount()\n"
                          "    property string host: selectedProfile ? selectedProfile.vxServerHostName : \"none\"\n"
                          "    property ProfileListModel spare: ProfileListModel {}\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("rows").toInt(), 1);
        QCOMPARE(page->property("host").toString(), QString("none"));
        QVERIFY(QMetaObject::invokeMethod(page.get(), "selectProfile", Q_ARG(int, 0)));
        // The host binding is read again after selectProfile, so it follows the selection without
        // being reassigned.
        QCOMPARE(page->property("host").toString(), QString("127.0.0.1"));
    }

    void managerPointerTypeIsKnownByBothSpellings()
    {
        // Both the name with a leading "::" and the one without must resolve to the same meta type
        // as ProfilesManager *.
        const QMetaType qualified = QMetaType::fromName("::vezed::profiles::ProfilesManager*");
        const QMetaType plain = QMetaType::fromName("vezed::profiles::ProfilesManager*");
        QVERIFY(qualified.isValid());
        QCOMPARE(qualified, QMetaType::fromType<ProfilesManager *>());
        QCOMPARE(plain, QMetaType::fromType<ProfilesManager *>());
    }
};

// Runs without a GUI. The QML engine above still works under a QCoreApplication.
QTEST_GUILESS_MAIN(ProfilesManagerTest)
#include "ProfilesManagerTest.moc"
