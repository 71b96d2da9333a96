// The manual settings page's view of the profile's field table: each field it offers is a
// profile property it can read and write, with a known kind of control, found under a name no
// other field uses; the credentials and the discovered application's uid stay off the page.
#include "vezed/profiles/ProfileFieldList.h"
#include "vezed/profiles/ProfileConfig.h"

#include <QMetaProperty>
#include <QSet>
#include <QTest>

namespace {

QVariantList offeredFields()
{
    QVariantList fields;
    for (const QVariant &group : vezed::profiles::ProfileFieldList().manualPageGroups()) {
        fields.append(group.toMap().value("fields").toList());
    }
    return fields;
}

} // namespace

class ProfileFieldListTest : public QObject {
    Q_OBJECT

private slots:
    void offeredFieldsAreWritableProfileProperties()
    {
        const QMetaObject &profile = vezed::profiles::ProfileConfig::staticMetaObject;
        const QSet<QString> kinds{"text",   "port",         "positiveWholeNumber", "wholeNumber",
                                  "switch", "publisherKey", "optionalText"};
        for (const QVariant &field : offeredFields()) {
            const QVariantMap map = field.toMap();
            const QString name = map.value("property").toString();
            const int index = profile.indexOfProperty(name.toLatin1().constData());
            QVERIFY2(index >= 0, qPrintable(name));
            QVERIFY2(profile.property(index).isWritable(), qPrintable(name));
            QVERIFY2(kinds.contains(map.value("kind").toString()), qPrintable(name));
            QVERIFY2(!map.value("label").toString().isEmpty(), qPrintable(name));
        }
    }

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
        QCOMPARE(titles, (QStringList{"Controller Application Settings", "Controller Communication Settings",
                                      "Controller Discovery Settings", "User Project Settings"}));
    }

    // Every setting the operator may type, and nothing the authorization page or discovery sets.
    void thePageOffersTheTypedSettings()
    {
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
                                  "projectPublisherKey"};
        QCOMPARE(offered, typed);
    }
};

QTEST_GUILESS_MAIN(ProfileFieldListTest)
#include "ProfileFieldListTest.moc"
