// The manual settings page's view of the profile's field table: each field it offers is a
// profile property it can read and write, with a known kind of control, found under a name no
// other field uses; the credentials and the discovered application's uid stay off the page.
#include "vezed/profiles/ProfileFieldList.h"
#include "vezed/profiles/ProfileConfig.h"

#include <QMetaProperty>
#include <QSet>
#include <QTest>

namespace {

// Flattens the groups of the manual settings page into one list of field maps, keeping group
// order, so the checks below see every offered field no matter which group holds it. A group map
// without a "fields" entry adds nothing, because value() then gives an invalid QVariant whose
// toList() is empty.
QVariantList offeredFields()
{
    QVariantList fields;
    // A temporary ProfileFieldList is enough, since only the returned list is kept. Each call
    // builds the groups anew, so every test reads a fresh copy.
    for (const QVariant &group : vezed::profiles::ProfileFieldList().manualPageGroups()) {
        fields.append(group.toMap().value("fields").toList());
    }
    return fields;
}

} // namespace

class ProfileFieldListTest : public QObject {
    Q_OBJECT

private slots:
    // Ties each offered field to the ProfileConfig meta-object. Its "property" must name a real
    // property, which must be writable so the page can store what is typed. Its "kind" must be one
    // of the seven control kinds listed here, and its "label" must not be empty. Every failure
    // message carries the property name, so the broken field can be found.
    void offeredFieldsAreWritableProfileProperties()
    {
        const QMetaObject &profile = vezed::profiles::ProfileConfig::staticMetaObject;
        const QSet<QString> kinds{"text",   "port",         "positiveWholeNumber", "wholeNumber",
                                  "switch", "publisherKey", "optionalText"};
        for (const QVariant &field : offeredFields()) {
            const QVariantMap map = field.toMap();
            const QString name = map.value("property").toString();
            // indexOfProperty takes a const char* and returns -1 for an unknown name, which the
            // next check turns into a failure.
            const int index = profile.indexOfProperty(name.toLatin1().constData());
            QVERIFY2(index >= 0, qPrintable(name));
            QVERIFY2(profile.property(index).isWritable(), qPrintable(name));
            QVERIFY2(kinds.contains(map.value("kind").toString()), qPrintable(name));
            QVERIFY2(!map.value("label").toString().isEmpty(), qPrintable(name));
        }
    }

    // Uniqueness is checked across all groups, not only within one. An empty name fails with the
    // property as its message, while a repeated name fails with that control name.
    void controlNamesAreUsedOnce()
    {
        QSet<QString> names;
        for (const QVariant &field : offeredFields()) {
            const QString name = field.toMap().value("controlName").toString();
            QVERIFY2(!name.isEmpty(), qPrintable(field.toMap().value("property").toString()));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
        }
    }

    void groupsFollowThePage()
    {
        const QVariantList groups = vezed::profiles::ProfileFieldList().manualPageGroups();
        QStringList titles;
        for (const QVariant &group : groups) {
            titles.append(group.toMap().value("title").toString());
        }
        // Comparing QStringLists checks order as well as content, so moving a group on the page or
        // renaming its title fails here.
        QCOMPARE(titles, (QStringList{"Controller Application Settings", "Controller Communication Settings",
                                      "Controller Discovery Settings", "User Project Settings"}));
    }

    // Every setting the operator may type, and nothing the authorization page or discovery sets.
    void thePageOffersTheTypedSettings()
    {
        // A QSet ignores order and would merge a property offered twice. Duplicates here are only
        // caught if they also share a control name.
        QSet<QString> offered;
        for (const QVariant &field : offeredFields()) {
            offered.insert(field.toMap().value("property").toString());
        }
        const QSet<QString> typed{"vxServerAppName",
                                  "vxServerAppServiceName",
                                  "vxServerAppServiceVersion",
                                  "vxServerHostName",
                                  "vxServerPortNumber",
                                  "vxServerCommunicationTimeout",
                                  "vxServerCommunicationInterval",
                                  "vxServerWriteLimit",
                                  "describeAndGetAllVariables",
                                  "discoveryQueryPort",
                                  "discoveryResponsePort",
                                  "discoveryCommunicationTimeout",
                                  "vxServerFollowableAddresses",
                                  "selectedProjectName",
                                  "projectDescFileUrl",
                                  "projectPublisherKey",
                                  "operatorNote"};
        // One missing or one extra property both make the sets differ, so this list has to grow or
        // shrink with the page.
        QCOMPARE(offered, typed);
    }

    // The page shows these answers; nothing else checks what is typed.
    void typedTextIsCheckedByTheField_data()
    {
        // An empty "problem" means the text is accepted. Otherwise the row expects the exact
        // message the page shows.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        // One empty-text message covers fields of different kinds. The "empty port" row below
        // shows it takes precedence over the port-range message.
        const QString empty = "Every field must be filled in.";
        const QString port = "Ports must be numbers from 1 to 65535.";
        const QString interval = "Communication Interval [ms] must be a whole number greater than 0.";
        const QString limit = "Write Limit [ms] (0: keep until sent) must be a whole number, 0 or more.";
        const QString key = "The publisher key is not a minisign public key (one base64 line starting with \"RW\").";
        QTest::newRow("host") << "vxServerHostName"
                              << "plc.local"
                              << "";
        QTest::newRow("empty host") << "vxServerHostName"
                                    << "" << empty;
        // Both ends of the range 1 to 65535 are accepted, and the rows cover three different port
        // properties.
        QTest::newRow("lowest port") << "vxServerPortNumber"
                                     << "1"
                                     << "";
        QTest::newRow("highest port") << "discoveryQueryPort"
                                      << "65535"
                                      << "";
        QTest::newRow("port 0") << "discoveryResponsePort"
                                << "0" << port;
        QTest::newRow("port beyond") << "vxServerPortNumber"
                                     << "65536" << port;
        // The leading sign is rejected even though the digits alone would make a valid port.
        QTest::newRow("port with a sign") << "vxServerPortNumber"
                                          << "+80" << port;
        QTest::newRow("empty port") << "vxServerPortNumber"
                                    << "" << empty;
        QTest::newRow("interval 1") << "vxServerCommunicationInterval"
                                    << "1"
                                    << "";
        QTest::newRow("interval 0") << "vxServerCommunicationInterval"
                                    << "0" << interval;
        // 2147483647 is the largest 32-bit int. One more overflows, and that row gets the same
        // message as 0 or a fraction.
        QTest::newRow("largest int") << "vxServerCommunicationInterval"
                                     << "2147483647"
                                     << "";
        QTest::newRow("beyond int") << "vxServerCommunicationInterval"
                                    << "2147483648" << interval;
        QTest::newRow("fraction") << "vxServerCommunicationInterval"
                                  << "1.5" << interval;
        // Unlike the interval, the write limit accepts 0, but it still refuses a negative value.
        QTest::newRow("write limit 0") << "vxServerWriteLimit"
                                       << "0"
                                       << "";
        QTest::newRow("negative write limit") << "vxServerWriteLimit"
                                              << "-1" << limit;
        // An empty key, like an empty followable-address list below, is not held to the empty-text
        // rule that host and ports are.
        QTest::newRow("no key") << "projectPublisherKey"
                                << ""
                                << "";
        QTest::newRow("key") << "projectPublisherKey"
                             << "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3"
                             << "";
        // Starting with "RW" is not enough for the key to pass.
        QTest::newRow("not a key") << "projectPublisherKey"
                                   << "RWnotakey" << key;
        QTest::newRow("no followed address") << "vxServerFollowableAddresses"
                                             << ""
                                             << "";
    }

    void typedTextIsCheckedByTheField()
    {
        QFETCH(QString, property);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // problemOf is keyed by property name, not by control name, and returns the message as a
        // QString compared exactly.
        QCOMPARE(vezed::profiles::ProfileFieldList().problemOf(property, text), problem);
    }

    // A profile is a folder inside the profiles folder, so its name must be one folder name.
    void profileNamesMustBeOneFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        const QString folder = "The profile name cannot be used as a folder name.";
        // Spaces and digits are allowed in a name. Only the cases in the rows below are refused.
        QTest::newRow("plain") << "Office 2"
                               << "";
        // An empty name gets its own message, not the folder message.
        QTest::newRow("empty") << ""
                               << "The profile needs a name.";
        QTest::newRow("this folder") << "." << folder;
        QTest::newRow("parent folder") << ".." << folder;
        QTest::newRow("slash") << "a/b" << folder;
        QTest::newRow("backslash") << "a\\b" << folder;
        // The NUL is added as a QChar because a string literal would end at it and leave just "a".
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << folder;
    }

    void profileNamesMustBeOneFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        // Every row passes nullptr as the first argument, so these answers hold with no object
        // given there.
        QCOMPARE(vezed::profiles::ProfileFieldList().nameProblem(nullptr, name), problem);
    }
};

// GUI-less main: the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(ProfileFieldListTest)
#include "ProfileFieldListTest.moc"
