// Files this build writes with the defaults load in the build before it. That build knows only
// the settings below; a name it does not know makes its QML engine refuse the whole file, and
// it then falls back to the defaults (settings) or drops the profile. So both documents are read
// here by stand-ins that have exactly those properties, and a setting added since must stay out
// of the file until it differs from its default.
#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfileFields.h"
#include "vezed/settings/Config.h"

#include "LogCapture.h"
#include "WorkingDirectory.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The settings file as the older build reads it.
class OlderConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString logLevel MEMBER logLevel)
    Q_PROPERTY(QString logSink MEMBER logSink)
    Q_PROPERTY(QString logParam MEMBER logParam)
    Q_PROPERTY(uint wndWidth MEMBER wndWidth)
    Q_PROPERTY(uint wndHeight MEMBER wndHeight)
    Q_PROPERTY(bool wndFullScreen MEMBER wndFullScreen)
    Q_PROPERTY(QString currentProfileName MEMBER currentProfileName)
    Q_PROPERTY(QString languagesPackageRemoteUrl MEMBER languagesPackageRemoteUrl)
    Q_PROPERTY(QString currentLanguage MEMBER currentLanguage)

public:
    // The engine writes each named value straight into these fields; a property the document
    // leaves out keeps its zero or empty start value.
    QString logLevel, logSink, logParam, currentProfileName, languagesPackageRemoteUrl, currentLanguage;
    uint wndWidth = 0, wndHeight = 0;
    bool wndFullScreen = false;
};

// The profile file as the older build reads it.
class OlderProfileConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString vxServerHostName MEMBER vxServerHostName)
    Q_PROPERTY(QString vxServerPortNumber MEMBER vxServerPortNumber)
    Q_PROPERTY(int vxServerCommunicationInterval MEMBER vxServerCommunicationInterval)
    Q_PROPERTY(int vxServerCommunicationTimeout MEMBER vxServerCommunicationTimeout)
    Q_PROPERTY(QString projectDescFileUrl MEMBER projectDescFileUrl)
    Q_PROPERTY(QString selectedProjectName MEMBER selectedProjectName)
    Q_PROPERTY(QString discoveryQueryPort MEMBER discoveryQueryPort)
    Q_PROPERTY(QString discoveryResponsePort MEMBER discoveryResponsePort)
    Q_PROPERTY(int discoveryCommunicationTimeout MEMBER discoveryCommunicationTimeout)
    Q_PROPERTY(QString vxServerAppName MEMBER vxServerAppName)
    Q_PROPERTY(QString vxServerAppServiceName MEMBER vxServerAppServiceName)
    Q_PROPERTY(QString vxServerAppServiceVersion MEMBER vxServerAppServiceVersion)
    Q_PROPERTY(QString vxServerUserName MEMBER vxServerUserName)
    Q_PROPERTY(QString vxServerEncryptedPassword MEMBER vxServerEncryptedPassword)
    Q_PROPERTY(bool describeAndGetAllVariables MEMBER describeAndGetAllVariables)

public:
    // Port numbers are strings here, as the profile check on vxServerPortNumber compares them.
    QString vxServerHostName, vxServerPortNumber, projectDescFileUrl, selectedProjectName, discoveryQueryPort,
        discoveryResponsePort, vxServerAppName, vxServerAppServiceName, vxServerAppServiceVersion, vxServerUserName,
        vxServerEncryptedPassword;
    int vxServerCommunicationInterval = 0, vxServerCommunicationTimeout = 0, discoveryCommunicationTimeout = 0;
    bool describeAndGetAllVariables = false;
};

// An unreadable file gives an empty string, so namesIn finds no names and the comparison with the
// expected list fails.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The property names the document sets, in its order.
QStringList namesIn(const QString &document)
{
    // Counts only lines indented by exactly two spaces followed by a name and ": ", so the import
    // line, "Config {" and the closing brace are skipped; for "  wndWidth: 800" it captures
    // wndWidth.
    static const QRegularExpression line(QStringLiteral("^  (\\w+): "), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = line.globalMatch(document); it.hasNext();) {
        names.append(it.next().captured(1));
    }
    return names;
}

// What the older build's engine makes of `document`: null when it refuses it.
std::unique_ptr<QObject> loadAsOlderBuild(const QString &document)
{
    // A new engine per call keeps components compiled for one document from serving the next.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    QString older = document;
    older.replace(QStringLiteral("import VeZED\n"), QStringLiteral("import OlderVeZED\n"));
    // The URL is only the document's base and name in errors; nothing is read from it.
    component.setData(older.toUtf8(), QUrl(QStringLiteral("file:///older/document.qml")));
    // create returns null when the document fails to load, which the tests read as a refusal.
    return std::unique_ptr<QObject>(component.create());
}

// Listed in the order the current build writes them, since namesIn keeps document order and the
// comparison is ordered.
const QStringList olderConfigNames{"logLevel",       "logSink",       "logParam",           "wndWidth",
                                   "wndHeight",      "wndFullScreen", "currentProfileName", "languagesPackageRemoteUrl",
                                   "currentLanguage"};
const QStringList olderProfileNames{"vxServerHostName",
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
                                    "describeAndGetAllVariables"};

} // namespace

class OlderBuildLoadTest : public QObject {
    Q_OBJECT

    vezedtest::LogCapture m_quiet{common::LogLevel::Critical};
    // Optional so that init can make a fresh working directory for each test and cleanup can drop
    // it.
    std::optional<vezedtest::WorkingDirectory> m_workingDirectory;

private slots:
    void initTestCase()
    {
        // Set before any engine exists, so QML compiled in an earlier run is not reused.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        vezed::VeZedPlugin::regTypes("VeZED", false);
        qmlRegisterType<OlderConfig>("OlderVeZED", 1, 0, "Config");
        qmlRegisterType<OlderProfileConfig>("OlderVeZED", 1, 0, "ProfileConfig");
    }

    void init()
    {
        m_workingDirectory.emplace();
        // A directory that failed to set up would leave profile files in an unknown place, so the
        // test stops here.
        QVERIFY(m_workingDirectory->isValid());
    }

    void cleanup() { m_workingDirectory.reset(); }

    void defaultSettingsLoadInTheOlderBuild()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        // create on a missing path writes the defaults, which are then read back as text.
        QVERIFY(vezed::Config::create(path));
        const QString written = readAll(path);
        QCOMPARE(namesIn(written), olderConfigNames);
        const std::unique_ptr<QObject> older = loadAsOlderBuild(written);
        QVERIFY2(older, qPrintable(written));
        QCOMPARE(older->property("wndWidth").toUInt(), 800u);
    }

    void defaultProfileLoadsInTheOlderBuild()
    {
        vezed::profiles::ProfileConfig profile;
        // A profile left at its defaults, saved under a name so its file path can be looked up.
        QVERIFY(profile.save("Office"));
        const QString written = readAll(vezed::profiles::ProfileConfig::getProfileFilePath("Office"));
        QCOMPARE(namesIn(written), olderProfileNames);
        const std::unique_ptr<QObject> older = loadAsOlderBuild(written);
        QVERIFY2(older, qPrintable(written));
        // The default port arrives as the string "3001".
        QCOMPARE(older->property("vxServerPortNumber").toString(), QString("3001"));
    }

    // The stand-in refuses what the older build refuses, so the test above can fail.
    void theOlderBuildRefusesANameItDoesNotKnow()
    {
        vezed::profiles::ProfileConfig profile;
        profile.setVxServerWriteLimit(5000);
        const QString written = profile.toDocument();
        QVERIFY(written.contains("vxServerWriteLimit: 5000"));
        QVERIFY(!loadAsOlderBuild(written));
    }

    // A setting added since is written once it differs from its default, and read back.
    void addedSettingsAreWrittenOnceChanged_data()
    {
        // Rows come only from fields saved when changed, the settings added since the older build.
        QTest::addColumn<QString>("property");
        for (const vezed::SettingField &field : vezed::profiles::profileFields()) {
            if (field.saving == vezed::Saving::WhenChanged) {
                QTest::newRow(field.property) << QString::fromLatin1(field.property);
            }
        }
    }

    void addedSettingsAreWrittenOnceChanged()
    {
        QFETCH(QString, property);
        const QByteArray name = property.toLatin1();
        vezed::profiles::ProfileConfig profile;
        // An Int property gets 4321 and any other property a string, each chosen to differ from
        // the default.
        const QVariant changed =
            profile.property(name).typeId() == QMetaType::Int ? QVariant(4321) : QVariant(QString("10.0.0.9"));
        // setProperty returns false for an unknown name or a value that cannot convert, which
        // would make the row meaningless.
        QVERIFY(profile.setProperty(name, changed));
        QVERIFY(profile.save("Hall"));
        QVERIFY(namesIn(readAll(vezed::profiles::ProfileConfig::getProfileFilePath("Hall"))).contains(property));
        // load reads the saved file back and the value must match exactly.
        QCOMPARE(vezed::profiles::ProfileConfig::load("Hall")->property(name), changed);
    }
};

// The QML engine used by these tests needs an application object, which this macro creates.
QTEST_MAIN(OlderBuildLoadTest)
#include "OlderBuildLoadTest.moc"
