// One connection profile: its file, read back through a QML engine, its password digest,
// its name search and the paths derived from its name. Each test runs in a fresh working
// directory, where the profiles directory lives.
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/profiles/ProfileFields.h"

#include "vezed/app/VeZedPlugin.h"
#include "vezed/projects/UserProjectInfo.h"
#include "vezed/support/Exceptions.h"

#include "common/helpers/PasswordScrambler.h"
#include "vxprotocol/utils/Cr.h"

#include "LogCapture.h"
#include "WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

using vezed::profiles::ProfileConfig;
using vezed::profiles::ProfileConfigException;

namespace {

// Returns an empty string when the file cannot be opened, so a missing file fails the content
// comparisons instead of stopping the test.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Truncate drops any longer old content, and the result is true only when every byte was written.
bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Relative to the per-test working directory; it agrees with getProfileDirPath, which the path
// test expects to give "profiles/Office" for "Office".
QString profileFile(const QString &name)
{
    return "profiles/" + name + "/profcfg.qml";
}

// Counts every signal an object emits, by name.
class AllSignals {
public:
    // One spy per signal of the whole meta-object, inherited signals included; only emissions
    // after construction are recorded, so it must be built just before the action under test.
    explicit AllSignals(const QObject &object)
    {
        const QMetaObject *meta = object.metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal) {
                m_spies.push_back(std::make_unique<QSignalSpy>(&object, method));
            }
        }
    }

    // Names come in meta-object order and in signature form, such as
    // "configChanged(vezed::profiles::ProfileConfig*)".
    QStringList emitted() const
    {
        QStringList names;
        for (const auto &spy : m_spies) {
            if (!spy->isEmpty()) {
                names.append(QString::fromLatin1(spy->signal()));
            }
        }
        return names;
    }

private:
    // Held through unique_ptr because a QSignalSpy is a QObject and cannot be copied or moved
    // inside the vector.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Every value of the file set to something other than its default.
void setEveryFileValue(ProfileConfig &profile, const QString &text)
{
    profile.setVxServerHostName("host " + text);
    profile.setVxServerPortNumber("port " + text);
    profile.setVxServerCommunicationInterval(250);
    // The two timeouts take the int extremes, so the text round trip must keep the full range and
    // sign.
    profile.setVxServerCommunicationTimeout(std::numeric_limits<int>::max());
    profile.setProjectDescFileUrl("url " + text);
    profile.setSelectedProjectName("project " + text);
    profile.setDiscoveryQueryPort("query " + text);
    profile.setDiscoveryResponsePort("response " + text);
    profile.setDiscoveryCommunicationTimeout(std::numeric_limits<int>::min());
    profile.setVxServerAppName("app " + text);
    profile.setVxServerAppServiceName("service " + text);
    profile.setVxServerAppServiceVersion("version " + text);
    profile.setVxServerUserName("user " + text);
    // Sets the stored text directly, without the digest that setVxServerPassword makes, so the
    // file gets the exact string.
    profile.setVxServerEncryptedPassword("stored " + text);
    profile.setDescribeAndGetAllVariables(false);
}

// The name is not compared, and neither are the followable addresses. A failed QCOMPARE returns
// from this helper only; the calling test goes on but is already marked failed.
void compareFileValues(const ProfileConfig &actual, const ProfileConfig &expected)
{
    QCOMPARE(actual.getVxServerHostName(), expected.getVxServerHostName());
    QCOMPARE(actual.getVxServerPortNumber(), expected.getVxServerPortNumber());
    QCOMPARE(actual.getVxServerCommunicationInterval(), expected.getVxServerCommunicationInterval());
    QCOMPARE(actual.getVxServerCommunicationTimeout(), expected.getVxServerCommunicationTimeout());
    QCOMPARE(actual.getProjectDescFileUrl(), expected.getProjectDescFileUrl());
    QCOMPARE(actual.getSelectedProjectName(), expected.getSelectedProjectName());
    QCOMPARE(actual.getDiscoveryQueryPort(), expected.getDiscoveryQueryPort());
    QCOMPARE(actual.getDiscoveryResponsePort(), expected.getDiscoveryResponsePort());
    QCOMPARE(actual.getDiscoveryCommunicationTimeout(), expected.getDiscoveryCommunicationTimeout());
    QCOMPARE(actual.getVxServerAppName(), expected.getVxServerAppName());
    QCOMPARE(actual.getVxServerAppServiceName(), expected.getVxServerAppServiceName());
    QCOMPARE(actual.getVxServerAppServiceVersion(), expected.getVxServerAppServiceVersion());
    QCOMPARE(actual.getVxServerUserName(), expected.getVxServerUserName());
    QCOMPARE(actual.getVxServerEncryptedPassword(), expected.getVxServerEncryptedPassword());
    QCOMPARE(actual.getDescribeAndGetAllVariables(), expected.getDescribeAndGetAllVariables());
}

} // namespace

// init gives each test slot a fresh working directory and cleanup removes it. Every relative
// "profiles/..." path therefore starts empty.
class ProfileConfigTest : public QObject {
    Q_OBJECT

private:
    // Collects log output at Info level and above, so tests can look for the warnings that failed
    // saves and loads write.
    vezedtest::LogCapture m_log{common::LogLevel::Info};
    // Held in an optional so init can build a new directory for each test and cleanup can drop it
    // before the next one.
    std::optional<vezedtest::WorkingDirectory> m_workingDirectory;

private slots:
    void initTestCase()
    {
        // Profiles are rewritten faster than file times change; a cached compilation would
        // then stand in for the new file.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        // Registers the QML types under "VeZED", the module every profile file imports; loading
        // depends on it, so it runs once before any test.
        vezed::VeZedPlugin::regTypes("VeZED", false);
    }

    void init()
    {
        m_workingDirectory.emplace();
        QVERIFY(m_workingDirectory->isValid());
    }

    void cleanup() { m_workingDirectory.reset(); }

    void newProfileIsWrittenAsNineteenLinesWithoutItsName()
    {
        ProfileConfig profile;
        QVERIFY(profile.save("Office"));
        QCOMPARE(profile.getName(), QString("Office"));
        const QString written = readAll(profileFile("Office"));
        // Nineteen newlines: the import, a blank line, the opening line, the 15 fields and the
        // closing brace. The name is not among the fields.
        QCOMPARE(written, QString("import VeZED\n"
                                  "\n"
                                  "ProfileConfig {\n"
                                  "  vxServerHostName: \"127.0.0.1\"\n"
                                  "  vxServerPortNumber: \"3001\"\n"
                                  "  vxServerCommunicationInterval: 1000\n"
                                  "  vxServerCommunicationTimeout: 3000\n"
                                  "  projectDescFileUrl: \"http://127.0.0.1:8080/projects/demo-5.1.2.xml\"\n"
                                  "  selectedProjectName: \"\"\n"
                                  "  discoveryQueryPort: \"2005\"\n"
                                  "  discoveryResponsePort: \"2005\"\n"
                                  "  discoveryCommunicationTimeout: 1000\n"
                                  "  vxServerAppName: \"\"\n"
                                  "  vxServerAppServiceName: \"vxprotocol\"\n"
                                  "  vxServerAppServiceVersion: \"1.0\"\n"
                                  "  vxServerUserName: \"\"\n"
                                  "  vxServerEncryptedPassword: \"\"\n"
                                  "  describeAndGetAllVariables: true\n"
                                  "}\n"));

        // The loaded name comes from the directory, since the file holds no name.
        const QSharedPointer<ProfileConfig> loaded = ProfileConfig::load("Office");
        QVERIFY(loaded);
        QCOMPARE(loaded->getName(), QString("Office"));
        compareFileValues(*loaded, profile);
    }

    void awkwardValuesRoundTripExactly_data()
    {
        QTest::addColumn<QString>("value");
        // Each row aims at one escaping path: quotes and backslashes, text that looks like an
        // escape, raw line ends, control characters, non-BMP Unicode, and text that tries to end
        // the string or the object.
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QString("say \"hi\" and 'bye'");
        QTest::newRow("backslashes") << QString("C:\\projects\\demo.xml");
        QTest::newRow("trailing backslash") << QString("dir\\");
        QTest::newRow("escape lookalike") << QString("\\n is not a line end, \\u0041 is not A");
        QTest::newRow("line ends") << QString("one\ntwo\r\nthree\r");
        QTest::newRow("control and tab") << QString("a\tb") + QChar(1) + QChar(0x1f) + QChar(0x7f);
        QTest::newRow("unicode") << QString::fromUtf8("Zażółć gęślą jaźń ✓ 日本 \xf0\x9f\x98\x80");
        QTest::newRow("line and paragraph separators") << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c";
        QTest::newRow("looks like code") << QString("\" + Qt.quit() + \"");
        QTest::newRow("closes the object") << QString("\"\n}\nQtObject {");
    }

    void awkwardValuesRoundTripExactly()
    {
        QFETCH(QString, value);
        ProfileConfig profile;
        // The same awkward text goes into every string field at once; the integer and boolean
        // fields get their fixed values.
        setEveryFileValue(profile, value);
        QVERIFY(profile.save("Site"));
        // Each value stays on its line: the header, one line per field (the fields added since
        // the older builds are at their defaults and not written), the switch, the end.
        QCOMPARE(readAll(profileFile("Site")).count('\n'), qsizetype(19));

        const QSharedPointer<ProfileConfig> loaded = ProfileConfig::load("Site");
        QVERIFY(loaded);
        compareFileValues(*loaded, profile);
    }

    void fileCarriesOnlyOverridesAndNeverTheName()
    {
        QVERIFY(QDir().mkpath("profiles/Hall"));
        // The hand-written file sets a name of its own; the loaded name must still be the
        // directory's, "Hall".
        QVERIFY(write(profileFile("Hall"),
                      "import VeZED\nProfileConfig { name: \"Other\"; vxServerPortNumber: \"4000\" }\n"));
        const QSharedPointer<ProfileConfig> loaded = ProfileConfig::load("Hall");
        QCOMPARE(loaded->getName(), QString("Hall"));
        QCOMPARE(loaded->getVxServerPortNumber(), QString("4000"));
        QCOMPARE(loaded->getVxServerHostName(), QString("127.0.0.1"));
        QCOMPARE(loaded->getVxServerAppServiceName(), QString("vxprotocol"));
    }

    void passwordIsStoredOnlyAsScrambledDigest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QString("pw");
        QTest::newRow("ordinary") << QString("Secret-Password-42");
        // Rows run from empty to 1000 characters, yet the stored text is always 44 characters,
        // because what is scrambled is a 32-byte digest.
        QTest::newRow("long") << QString(1000, QChar('x'));
        QTest::newRow("unicode and quotes") << QString::fromUtf8("hasło \"ąę\" \\ ✓");
    }

    void passwordIsStoredOnlyAsScrambledDigest()
    {
        QFETCH(QString, password);
        ProfileConfig profile;
        profile.setVxServerPassword(password);

        const QString stored = profile.getVxServerEncryptedPassword();
        QCOMPARE(stored.size(), 44);
        QVERIFY(!stored.contains('='));
        // Decrypting the stored text must give back exactly the Cr::ep digest of the UTF-8
        // password.
        const std::string digest = vxprotocol::utils::Cr::ep(password.toUtf8().toStdString());
        QCOMPARE(QString::fromStdString(common::helpers::decrypt(stored.toStdString())),
                 QString::fromStdString(digest));
        QCOMPARE(digest.size(), std::size_t(32));

        QVERIFY(profile.save("Secured"));
        const QString written = readAll(profileFile("Secured"));
        QVERIFY(written.contains("  vxServerEncryptedPassword: \"" + stored + "\"\n"));
        // The empty password is contained in every string, so the absence check is skipped for it.
        if (password.size() >= 2) {
            QVERIFY(!written.contains(password));
        }
        // Loading returns the stored text unchanged; it is not scrambled a second time.
        QCOMPARE(ProfileConfig::load("Secured")->getVxServerEncryptedPassword(), stored);
    }

    void samePasswordTwiceNotifiesOnce()
    {
        ProfileConfig profile;
        QSignalSpy changed(&profile, &ProfileConfig::vxServerPasswordChanged);
        profile.setVxServerPassword("secret");
        profile.setVxServerPassword("secret");
        // Setting "secret" again emits nothing, so the same password yields a stored text that
        // compares equal. The signal argument is that stored text, never the password.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), profile.getVxServerEncryptedPassword());
        profile.setVxServerPassword("other");
        QCOMPARE(changed.count(), 2);
    }

    void uniqueNameSkipsTakenNames_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("directories");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected"); // null: no name

        QTest::newRow("free base") << "Office" << QStringList() << QStringList() << "Office";
        QTest::newRow("base and 1 taken")
            << "Office" << QStringList{"Office", "Office 1"} << QStringList() << "Office 2";
        QTest::newRow("only a numbered one taken") << "Office" << QStringList{"Office 1"} << QStringList() << "Office";
        // An empty base gives bare numbers starting at 1.
        QTest::newRow("empty base") << "" << QStringList() << QStringList() << "1";
        QTest::newRow("empty base, 1 and 2 taken") << "" << QStringList{"1", "2"} << QStringList() << "3";
        // A plain file in profiles takes a name just as a directory does.
        QTest::newRow("plain file takes a name") << "Office" << QStringList() << QStringList{"Office"} << "Office 1";
        // The comparison is case-sensitive: "office" is free beside "Office".
        QTest::newRow("case counts") << "office" << QStringList{"Office"} << QStringList() << "office";
        // A base that would leave the profiles directory or contain a separator gives a null
        // result, not a numbered name.
        QTest::newRow("parent directory") << ".." << QStringList() << QStringList() << QString();
        QTest::newRow("path") << "a/b" << QStringList() << QStringList() << QString();
        QTest::newRow("windows path") << "a\\b" << QStringList() << QStringList() << QString();
    }

    void uniqueNameSkipsTakenNames()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, directories);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath("profiles"));
        for (const QString &directory : directories) {
            QVERIFY(QDir("profiles").mkdir(directory));
        }
        for (const QString &file : files) {
            QVERIFY(write("profiles/" + file, "x"));
        }

        ProfileConfig profile;
        profile.setName("before");
        QCOMPARE(profile.getUniqueName(base), expected);
        // QCOMPARE treats a null and an empty QString as equal, so nullness is compared
        // separately.
        QCOMPARE(profile.getUniqueName(base).isNull(), expected.isNull());
        // makeUniqueName reports success and renames only on success; after a null result the name
        // stays "before". getUniqueName never renames.
        QCOMPARE(profile.makeUniqueName(base), !expected.isNull());
        QCOMPARE(profile.getName(), expected.isNull() ? QString("before") : expected);
    }

    void savingUnderAnotherNameKeepsTheOldDirectory()
    {
        ProfileConfig profile;
        QVERIFY(profile.save("Office"));
        QSignalSpy renamed(&profile, &ProfileConfig::nameChanged);
        QSignalSpy whole(&profile, &ProfileConfig::configChanged);
        QVERIFY(profile.save("Office 2"));
        QCOMPARE(profile.getName(), QString("Office 2"));
        // Saving under a new name emits one nameChanged and one configChanged; the old directory
        // and file stay on disk.
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(whole.count(), 1);
        QVERIFY(QFile::exists(profileFile("Office")));
        QVERIFY(QFile::exists(profileFile("Office 2")));
        // An empty name means the profile's own.
        profile.setVxServerHostName("10.0.0.1");
        // The host set after the rename is written to "Office 2", the profile's own name.
        QVERIFY(profile.save(QString()));
        QCOMPARE(ProfileConfig::load("Office 2")->getVxServerHostName(), QString("10.0.0.1"));
    }

    void saveFailuresAreReportedNotHidden_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("obstacle"); // what stands in the way
        QTest::addColumn<QString>("warning");
        QTest::newRow("no name at all") << ""
                                        << ""
                                        << "unable to create profile directory: ";
        // ".." must be refused before any directory is made outside profiles.
        QTest::newRow("name leads out") << ".."
                                        << ""
                                        << "unable to create profile directory: ";
        QTest::newRow("directory is a file") << "Office"
                                             << "profiles/Office"
                                             << "unable to create profile directory: ";
        // The trailing '/' tells the test to make a directory where profcfg.qml belongs, so
        // creating the profile directory succeeds and writing the file fails.
        QTest::newRow("profile file is a directory") << "Office"
                                                     << "profiles/Office/profcfg.qml/"
                                                     << "can not write config file: ";
    }

    void saveFailuresAreReportedNotHidden()
    {
        QFETCH(QString, name);
        QFETCH(QString, obstacle);
        QFETCH(QString, warning);
        // An obstacle ending in '/' becomes a directory. Any other non-empty obstacle becomes a
        // plain file, which needs profiles to exist first.
        if (obstacle.endsWith('/')) {
            QVERIFY(QDir().mkpath(obstacle));
        } else if (!obstacle.isEmpty()) {
            QVERIFY(QDir().mkpath("profiles"));
            QVERIFY(write(obstacle, "x"));
        }
        ProfileConfig profile;
        QSignalSpy whole(&profile, &ProfileConfig::configChanged);
        QVERIFY(!profile.save(name));
        // A failed save emits no configChanged and leaves the name empty, so nothing suggests the
        // profile was stored.
        QCOMPARE(whole.count(), 0);
        QCOMPARE(profile.getName(), QString());
        QVERIFY(m_log.contains(warning.toStdString()));
    }

    // The file carries the scrambled digest, which works as the password: read and write for
    // owner and group, nothing for others, from the first save on, whatever the umask. Root
    // writes a read-only file anyway, so the mode after a rewrite shows it was set again.
    void savedFileIsForOwnerAndGroupOnly_data()
    {
        QTest::addColumn<bool>("rewriteReadOnly");
        QTest::addColumn<int>("umask");
        // A umask of 0 would let a plain create give write access to others; the expected mode
        // must still come out.
        QTest::newRow("first save") << false << 022;
        QTest::newRow("first save, permissive umask") << false << 0;
        QTest::newRow("rewrite of a read-only file") << true << 022;
    }

    void savedFileIsForOwnerAndGroupOnly()
    {
        QFETCH(bool, rewriteReadOnly);
        QFETCH(int, umask);
        // The umask is process-wide, so it is set around the saves only and put back before any
        // check can return early.
        const mode_t previousUmask = ::umask(static_cast<mode_t>(umask));
        ProfileConfig profile;
        profile.setVxServerPassword("secret");
        // The result is kept and checked after the umask is restored, because a failing QVERIFY
        // returns at once and would skip the restore.
        const bool firstSaved = profile.save("Locked");
        if (rewriteReadOnly) {
            // The file is made owner-read-only before the rewrite, so the rewritten mode proves
            // the permissions were set again.
            QVERIFY(QFile::setPermissions(profileFile("Locked"), QFileDevice::ReadOwner));
            profile.setVxServerUserName("operator");
            QVERIFY(profile.save("Locked"));
        }
        ::umask(previousUmask);
        QVERIFY(firstSaved);
        const QFileDevice::Permissions ownerAndGroup =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        const QFileDevice::Permissions notWanted = QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                   QFileDevice::ExeOther | QFileDevice::ExeOwner |
                                                   QFileDevice::ExeGroup;
        // Masking keeps only the bits that matter. Owner and group read and write must be set, and
        // other access and every execute bit must be clear.
        QCOMPARE(QFile::permissions(profileFile("Locked")) & (ownerAndGroup | notWanted), ownerAndGroup);
        // The user name shows whether the second save really rewrote the file.
        QCOMPARE(ProfileConfig::load("Locked")->getVxServerUserName(), QString(rewriteReadOnly ? "operator" : ""));
        // Nothing but the file itself is left in the profile's directory.
        QCOMPARE(QDir(ProfileConfig::getProfileDirPath("Locked")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"profcfg.qml"});
    }

    // A save that breaks off half-way (here the file size limit stops the write, as a full disk
    // would) leaves the old file as it was and no temporary file beside it.
    void failedSaveLeavesTheOldFileWhole()
    {
        ProfileConfig profile;
        profile.setVxServerUserName("operator");
        QVERIFY(profile.save("Kept"));
        const QString before = readAll(profileFile("Kept"));

        // A 4096-character user name makes the new file far larger than the 512-byte limit set
        // below.
        profile.setVxServerUserName(QString(4096, QLatin1Char('x')));
        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // SIGXFSZ is ignored, so going over the size limit makes the write fail with an error
        // instead of killing the test process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        small.rlim_cur = 512;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Kept in a variable so the limit and the handler are restored before any check can return
        // early.
        const bool saved = profile.save("Kept");
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!saved);
        QVERIFY(m_log.contains("can not write config file: "));
        // The old content must be byte for byte what the successful save wrote.
        QCOMPARE(readAll(profileFile("Kept")), before);
        QCOMPARE(QDir(ProfileConfig::getProfileDirPath("Kept")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"profcfg.qml"});
    }

    void loadFailuresNameTheDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: no file; "dir": a directory in its place
        QTest::addColumn<QString>("endOfMessage");

        // A null QByteArray means no file at all; the "empty file" row uses QByteArray(""), which
        // is not null, and so writes a zero-length file.
        QTest::newRow("missing") << "Gone" << QByteArray() << " - not exists";
        // With "dir" a directory stands where profcfg.qml should be.
        QTest::newRow("file is a directory") << "Odd" << QByteArray("dir") << " is not regular file";
        QTest::newRow("syntax error") << "Broken" << QByteArray("import VeZED\nProfileConfig { vxServerHostName: \n")
                                      << " - unable to load file: ";
        QTest::newRow("misspelt property")
            << "Broken" << QByteArray("import VeZED\nProfileConfig { vxServerHostNam: \"x\" }\n")
            << " - unable to load file: ";
        QTest::newRow("wrong type") << "Broken"
                                    << QByteArray("import VeZED\nProfileConfig { vxServerCommunicationInterval: "
                                                  "\"fast\" }\n")
                                    << " - unable to load file: ";
        // A valid QML document whose root is not a ProfileConfig must be refused like a broken
        // one.
        QTest::newRow("another element") << "Broken" << QByteArray("import QtQml\nQtObject {}\n")
                                         << " - unable to load file: ";
        QTest::newRow("empty file") << "Broken" << QByteArray("") << " - unable to load file: ";
        QTest::newRow("binary") << "Broken" << QByteArray("\x00\xff\xfe garbage", 12) << " - unable to load file: ";
    }

    void loadFailuresNameTheDirectory()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, endOfMessage);
        if (content == "dir") {
            QVERIFY(QDir().mkpath(profileFile(name)));
        } else if (!content.isNull()) {
            QVERIFY(QDir().mkpath("profiles/" + name));
            QVERIFY(write(profileFile(name), content));
        }
        // The message is expected to carry the absolute directory, although load is given only the
        // name.
        const QString directory = QDir::current().absoluteFilePath("profiles/" + name);
        try {
            ProfileConfig::load(name);
            // Reached only when load returns without throwing.
            QFAIL("loaded a profile that is not there");
        } catch (const ProfileConfigException &e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains("]: " + directory + endOfMessage), qPrintable(message));
        }
    }

    void unusableNamesAreNeverLoaded()
    {
        // A valid profile file lies in the working directory itself. With "..",
        // "profiles/../profcfg.qml" would resolve to it, so only refusing the name can make the
        // load throw.
        QVERIFY(write("profcfg.qml", "import VeZED\nProfileConfig {}\n"));
        QVERIFY(QDir().mkpath("profiles"));
        QVERIFY_THROWS_EXCEPTION(ProfileConfigException, ProfileConfig::load(".."));
        QVERIFY_THROWS_EXCEPTION(ProfileConfigException, ProfileConfig::load(""));
    }

    void resetKeepsCredentialsProjectAndVariablesChoice()
    {
        ProfileConfig profile;
        setEveryFileValue(profile, "x");
        profile.setName("Office");
        const QString password = profile.getVxServerEncryptedPassword();
        QSignalSpy whole(&profile, &ProfileConfig::configChanged);
        QSignalSpy renamed(&profile, &ProfileConfig::nameChanged);
        // reset clears the name and restores the server, discovery, URL and application fields. It
        // keeps the user name, the stored password, the selected project and the variables choice.
        profile.reset();

        const ProfileConfig defaults;
        QCOMPARE(profile.getName(), QString());
        // Exactly one nameChanged and one configChanged, whatever the number of fields restored.
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(whole.count(), 1);
        QCOMPARE(profile.getVxServerHostName(), defaults.getVxServerHostName());
        QCOMPARE(profile.getVxServerCommunicationTimeout(), 3000);
        QCOMPARE(profile.getDiscoveryCommunicationTimeout(), 1000);
        QCOMPARE(profile.getProjectDescFileUrl(), defaults.getProjectDescFileUrl());
        QCOMPARE(profile.getVxServerAppName(), QString());
        QCOMPARE(profile.getVxServerAppServiceVersion(), QString("1.0"));
        QCOMPARE(profile.getVxServerUserName(), QString("user x"));
        QCOMPARE(profile.getVxServerEncryptedPassword(), password);
        QCOMPARE(profile.getSelectedProjectName(), QString("project x"));
        QCOMPARE(profile.getDescribeAndGetAllVariables(), false);

        AllSignals again(profile);
        // On an already reset profile nothing changes, yet configChanged is still emitted, and it
        // is the only signal.
        profile.reset();
        QCOMPARE(again.emitted(), QStringList{"configChanged(vezed::profiles::ProfileConfig*)"});
    }

    void copyProfileCopiesEveryValueButTheVariablesChoice()
    {
        ProfileConfig source;
        setEveryFileValue(source, "copied");
        source.setName("Source");
        ProfileConfig destination;
        QSignalSpy renamed(&destination, &ProfileConfig::nameChanged);
        // copyProfile copies the name and every file value except the variables choice, which
        // keeps the destination's default, true.
        ProfileConfig::copyProfile(source, destination);

        QCOMPARE(destination.getName(), QString("Source"));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(destination.getVxServerEncryptedPassword(), QString("stored copied"));
        QCOMPARE(destination.getDescribeAndGetAllVariables(), true);
        // Set by hand so the remaining values can be compared with the source in one call.
        destination.setDescribeAndGetAllVariables(false);
        compareFileValues(destination, source);

        AllSignals none(destination);
        // A second copy of equal values emits no signal at all, not even configChanged.
        ProfileConfig::copyProfile(source, destination);
        QCOMPARE(none.emitted(), QStringList());
    }

    void cloneIsAnIndependentEqualProfile()
    {
        ProfileConfig original;
        setEveryFileValue(original, "o");
        original.setName("Original");
        // The clone is a separate object; changing it must leave the original's host as it was.
        const QSharedPointer<ProfileConfig> copy = original.clone();
        QVERIFY(copy.data() != &original);
        QCOMPARE(copy->getName(), QString("Original"));
        compareFileValues(*copy, original);
        copy->setVxServerHostName("elsewhere");
        QCOMPARE(original.getVxServerHostName(), QString("host o"));
    }

    void connectionIsMadeWithEveryServerValueOfTheProfile()
    {
        ProfileConfig profile;
        profile.setVxServerHostName("10.1.2.3");
        profile.setVxServerPortNumber("4100");
        profile.setVxServerCommunicationTimeout(2500);
        profile.setVxServerCommunicationInterval(750);
        profile.setVxServerAppName("plant");
        profile.setVxServerAppServiceName("service");
        profile.setVxServerAppServiceVersion("2.1");
        profile.setDiscoveryQueryPort("2100");
        profile.setDiscoveryResponsePort("2101");
        profile.setDiscoveryCommunicationTimeout(400);
        profile.setVxServerUserName("operator");
        profile.setVxServerPassword("secret");
        profile.setDescribeAndGetAllVariables(false);

        // Each profile value reaches its field in the settings. The password is passed as the
        // stored text, not the one given to setVxServerPassword.
        const vezed::ConnectionSettings settings = profile.connectionSettings();
        QCOMPARE(settings.hostName, QString("10.1.2.3"));
        QCOMPARE(settings.portNumber, QString("4100"));
        QCOMPARE(settings.communicationTimeoutMs, 2500);
        QCOMPARE(settings.communicationIntervalMs, 750);
        QCOMPARE(settings.appName, QString("plant"));
        QCOMPARE(settings.appServiceName, QString("service"));
        QCOMPARE(settings.appServiceVersion, QString("2.1"));
        QCOMPARE(settings.discoveryQueryPort, QString("2100"));
        QCOMPARE(settings.discoveryResponsePort, QString("2101"));
        QCOMPARE(settings.discoveryTimeoutMs, 400);
        QCOMPARE(settings.userName, QString("operator"));
        QCOMPARE(settings.encryptedPassword, profile.getVxServerEncryptedPassword());
        QCOMPARE(settings.describeAndGetAllVariables, false);
    }

    // Written only when a list is given, after every field the builds before it know, so a
    // file without a list is the file they wrote; what is written comes back and reaches the
    // connection one address an entry.
    void followableAddressesAreWrittenOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("forTheConnection");
        QTest::newRow("none") << QString() << false << QStringList{};
        QTest::newRow("one host") << QString("10.0.0.8") << true << QStringList{"10.0.0.8"};
        QTest::newRow("a redundant pair")
            << QString("10.0.0.8:3001, 10.0.0.9:3001") << true << QStringList{"10.0.0.8:3001", "10.0.0.9:3001"};
        // Spaces and commas both separate, and empty items are dropped, so this text gives three
        // addresses.
        QTest::newRow("spaces and commas") << QString("  a.plant  b.plant:4000,,c.plant ") << true
                                           << QStringList{"a.plant", "b.plant:4000", "c.plant"};
    }

    void followableAddressesAreWrittenOnlyWhenGiven()
    {
        QFETCH(QString, typed);
        QFETCH(bool, written);
        QFETCH(QStringList, forTheConnection);
        ProfileConfig profile;
        profile.setVxServerFollowableAddresses(typed);
        QVERIFY(profile.save("Pair"));
        const QString file = readAll(profileFile("Pair"));
        QCOMPARE(file.contains("vxServerFollowableAddresses"), written);
        // When nothing is written, indexOf gives -1 and the order test would fail, so it is
        // skipped through "|| !written".
        QVERIFY(file.indexOf("vxServerFollowableAddresses") > file.indexOf("describeAndGetAllVariables") || !written);
        const QSharedPointer<ProfileConfig> loaded = ProfileConfig::load("Pair");
        QVERIFY(loaded);
        // The loaded text is exactly what was typed; it is not normalized.
        QCOMPARE(loaded->getVxServerFollowableAddresses(), typed);
        QCOMPARE(loaded->connectionSettings().followWithoutAsking, forTheConnection);
        QCOMPARE(loaded->clone()->getVxServerFollowableAddresses(), typed);
        // Unlike the credentials, reset clears the followable addresses.
        loaded->reset();
        QCOMPARE(loaded->getVxServerFollowableAddresses(), QString());
    }

    void connectionDefaultsAreThoseOfANewProfile()
    {
        const ProfileConfig profile;
        const vezed::ConnectionSettings fromProfile = profile.connectionSettings();
        const vezed::ConnectionSettings defaults;
        QCOMPARE(defaults.hostName, fromProfile.hostName);
        QCOMPARE(defaults.portNumber, fromProfile.portNumber);
        QCOMPARE(defaults.communicationTimeoutMs, fromProfile.communicationTimeoutMs);
        QCOMPARE(defaults.communicationIntervalMs, fromProfile.communicationIntervalMs);
        QCOMPARE(defaults.appName, fromProfile.appName);
        QCOMPARE(defaults.appServiceName, fromProfile.appServiceName);
        QCOMPARE(defaults.appServiceVersion, fromProfile.appServiceVersion);
        QCOMPARE(defaults.discoveryQueryPort, fromProfile.discoveryQueryPort);
        QCOMPARE(defaults.discoveryResponsePort, fromProfile.discoveryResponsePort);
        QCOMPARE(defaults.discoveryTimeoutMs, fromProfile.discoveryTimeoutMs);
        QCOMPARE(defaults.userName, fromProfile.userName);
        QCOMPARE(defaults.encryptedPassword, fromProfile.encryptedPassword);
        QCOMPARE(defaults.describeAndGetAllVariables, fromProfile.describeAndGetAllVariables);
        QCOMPARE(defaults.followWithoutAsking, fromProfile.followWithoutAsking);
        // noSuccessLimitMs is not one of the profile's values; its default is 20000.
        QCOMPARE(defaults.noSuccessLimitMs, 20000);
    }

    void reloadReadsTheFileAgain()
    {
        ProfileConfig profile;
        profile.setVxServerHostName("saved");
        profile.setDescribeAndGetAllVariables(true);
        QVERIFY(profile.save("Office"));
        profile.setVxServerHostName("edited");
        profile.setVxServerUserName("edited");
        profile.setDescribeAndGetAllVariables(false);
        QSignalSpy whole(&profile, &ProfileConfig::configChanged);
        // reload drops every unsaved edit. The user name, which was never saved, goes back to
        // empty. It emits one configChanged and keeps the name.
        QVERIFY(profile.reload());
        QCOMPARE(whole.count(), 1);
        QCOMPARE(profile.getVxServerHostName(), QString("saved"));
        QCOMPARE(profile.getVxServerUserName(), QString());
        QVERIFY(profile.getDescribeAndGetAllVariables());
        QCOMPARE(profile.getName(), QString("Office"));
    }

    void reloadWithoutFileOrNameChangesNothing()
    {
        ProfileConfig unnamed;
        // With no name there is no file to read, so reload returns false.
        QVERIFY(!unnamed.reload());

        ProfileConfig profile;
        QVERIFY(profile.save("Office"));
        QVERIFY(QFile::remove(profileFile("Office")));
        profile.setVxServerHostName("edited");
        AllSignals none(profile);
        // With the file gone, reload fails without a signal and keeps the unsaved edit and the
        // name.
        QVERIFY(!profile.reload());
        QCOMPARE(none.emitted(), QStringList());
        QCOMPARE(profile.getVxServerHostName(), QString("edited"));
        QCOMPARE(profile.getName(), QString("Office"));
    }

    void removeFromDiskDeletesTheWholeDirectory()
    {
        ProfileConfig profile;
        QVERIFY(profile.save("Office"));
        QVERIFY(QDir().mkpath("profiles/Office/qml/lang"));
        QVERIFY(write("profiles/Office/qml/main.qml", "x"));
        QVERIFY(QDir().mkpath("profiles/Office 2"));
        QSignalSpy renamed(&profile, &ProfileConfig::nameChanged);

        // The whole directory goes, nested directories included; the sibling "Office 2" stays. The
        // name is cleared, yet no nameChanged is emitted.
        QVERIFY(profile.removeProfileFromDisk());
        QVERIFY(!QDir("profiles/Office").exists());
        QVERIFY(QDir("profiles/Office 2").exists());
        QCOMPARE(profile.getName(), QString());
        QCOMPARE(renamed.count(), 0);
        // Nothing left to remove: neither the empty name nor a vanished directory.
        QVERIFY(!profile.removeProfileFromDisk());
        profile.setName("Office");
        // A name whose directory no longer exists removes nothing, returns false and keeps the
        // name.
        QVERIFY(!profile.removeProfileFromDisk());
        QCOMPARE(profile.getName(), QString("Office"));
    }

    void removeFromDiskNeverLeavesTheProfilesDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("current") << ".";
        // "." would be the profiles directory itself and ".." its parent; each must be refused
        // without removing anything.
        QTest::newRow("path") << "../outside";
    }

    void removeFromDiskNeverLeavesTheProfilesDirectory()
    {
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath("profiles/inside"));
        QVERIFY(QDir().mkpath("outside"));
        ProfileConfig profile;
        profile.setName(name);
        QVERIFY(!profile.removeProfileFromDisk());
        QVERIFY(QDir("profiles/inside").exists());
        QVERIFY(QDir("outside").exists());
    }

    void removeFromDiskOfALinkLeavesItsTarget()
    {
        QVERIFY(QDir().mkpath("profiles"));
        QVERIFY(QDir().mkpath("elsewhere/keep"));
        QVERIFY(QFile::link(QDir::current().absoluteFilePath("elsewhere"), "profiles/Linked"));
        ProfileConfig profile;
        profile.setName("Linked");
        // Removing a profile that is a symbolic link removes the link only; the directory it
        // points to survives.
        QVERIFY(profile.removeProfileFromDisk());
        QVERIFY(!QFileInfo("profiles/Linked").isSymLink());
        QVERIFY(QDir("elsewhere/keep").exists());
    }

    void pathsFollowTheName()
    {
        ProfileConfig profile;
        // Without a name every derived path is null, and the main project URL is empty.
        QVERIFY(profile.getProfileDirPath().isNull());
        QVERIFY(profile.getProjectDescFileLocalPath().isNull());
        QVERIFY(profile.getMainProjectFilePath().isNull());
        QVERIFY(profile.getMainProjectFileUrl().isEmpty());

        QSignalSpy descPath(&profile, &ProfileConfig::projectDescFileLocalPathChanged);
        QSignalSpy localDir(&profile, &ProfileConfig::projectLocalDirChanged);
        profile.setName("Office");
        QCOMPARE(ProfileConfig::getProfileDirPath("Office"), QString("profiles/Office"));
        QCOMPARE(profile.getProjectDescFileLocalPath(), QString("profiles/Office/projdesc.xml"));
        QCOMPARE(profile.getProjectLocalDir(), QString("profiles/Office/qml"));
        QCOMPARE(profile.getProjectLanguageDir(), QString("profiles/Office/qml/lang"));
        QCOMPARE(profile.getMainProjectFilePath(), QString("profiles/Office/qml/main.qml"));
        QCOMPARE(profile.getGlobalDataProjectFilePath(), QString("profiles/Office/qml/global.qml"));
        // Paths stay relative to the working directory, while the URLs are made absolute.
        QCOMPARE(profile.getMainProjectFileUrl(),
                 QUrl::fromLocalFile(QDir::current().absoluteFilePath("profiles/Office/qml/main.qml")));
        QCOMPARE(profile.getGlobalDataProjectFileUrl(),
                 QUrl::fromLocalFile(QDir::current().absoluteFilePath("profiles/Office/qml/global.qml")));
        QCOMPARE(descPath.count(), 1);
        QCOMPARE(descPath.at(0).at(0).toString(), QString("profiles/Office/projdesc.xml"));
        QCOMPARE(localDir.at(0).at(0).toString(), QString("profiles/Office/qml"));
        // Setting the same name again emits no second path signal.
        profile.setName("Office");
        QCOMPARE(descPath.count(), 1);
    }

    void mainProjectFileIsNoticedOnRenameAndOnRequest()
    {
        QVERIFY(QDir().mkpath("profiles/Ready/qml"));
        QVERIFY(write("profiles/Ready/qml/main.qml", "x"));
        ProfileConfig profile;
        QSignalSpy got(&profile, &ProfileConfig::gotMainProjectFileChanged);
        profile.setName("Ready");
        // Renaming checks for qml/main.qml at once and emits the change once.
        QCOMPARE(profile.getGotMainProjectFile(), true);
        QCOMPARE(got.count(), 1);
        QCOMPARE(profile.checkIfMainProjectFileExists(), true);
        // Asking again with nothing changed returns the same answer and emits nothing.
        QCOMPARE(got.count(), 1);

        QVERIFY(QFile::remove("profiles/Ready/qml/main.qml"));
        QCOMPARE(profile.checkIfMainProjectFileExists(), false);
        QCOMPARE(got.count(), 2);
        // After the file is removed, the check emits false as a second notification.
        QCOMPARE(got.at(1).at(0).toBool(), false);
    }

    void settersNotifyOnlyOnChange()
    {
        ProfileConfig profile;
        QSignalSpy interval(&profile, &ProfileConfig::vxServerCommunicationIntervalChanged);
        QSignalSpy host(&profile, &ProfileConfig::vxServerHostNameChanged);
        profile.setVxServerCommunicationInterval(1000);
        profile.setVxServerHostName("127.0.0.1");
        // Setting a value equal to the current one, here the defaults, emits nothing.
        QCOMPARE(interval.count(), 0);
        QCOMPARE(host.count(), 0);
        profile.setVxServerCommunicationInterval(500);
        profile.setVxServerHostName("plc");
        QCOMPARE(interval.takeFirst().at(0).toInt(), 500);
        QCOMPARE(host.takeFirst().at(0).toString(), QString("plc"));
    }

    void projectInfoIsTheNewestVersionOfTheSelectedProject()
    {
        const QByteArray descriptor = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<VeZedProjects Version=\"1.0\">\n"
                                      "  <VeZedProject Name=\"demo\" PackageUrl=\"http://h/demo-10.zip\" "
                                      "Version=\"5.1.10.0\" Author=\"B\" CreationDT=\"2024-02-01\"/>\n"
                                      "  <VeZedProject Name=\"demo\" PackageUrl=\"http://h/demo-2.zip\" "
                                      "Version=\"5.1.2.0\" Author=\"A\" CreationDT=\"2024-01-01\"/>\n"
                                      "</VeZedProjects>\n";
        const QString localDescriptor = "profiles/Office/projdesc.xml";
        QVERIFY(QDir().mkpath("profiles/Office"));
        QVERIFY(write(localDescriptor, descriptor));
        ProfileConfig profile;
        profile.setName("Office");
        profile.setSelectedProjectName("demo");
        profile.setProjectDescFileUrl("http://127.0.0.1:8080/projects/demo.xml");
        QCOMPARE(profile.getProjectInfo(), nullptr);
        QSignalSpy changed(&profile, &ProfileConfig::userProjectInfoChanged);

        // The info is read from the local descriptor in the profile directory. getDescFileUrl then
        // returns the profile's URL, not the package URL.
        profile.generateUserProjectInfo("en");
        const QSharedPointer<vezed::UserProjectInfo> newest = profile.getUserProjectInfo();
        QVERIFY(newest);
        QCOMPARE(newest->getVersion(), QString("5.1.10.0"));
        QCOMPARE(newest->getDescFileUrl(), QString("http://127.0.0.1:8080/projects/demo.xml"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<vezed::UserProjectInfo *>(), newest.data());
        // The projectInfo property hands QML the same object that getUserProjectInfo returns.
        QCOMPARE(profile.property("projectInfo").value<vezed::UserProjectInfo *>(), newest.data());

        // A descriptor that cannot be read keeps what was found before.
        for (const QByteArray &broken : {QByteArray("<VeZedProjects"), QByteArray()}) {
            if (broken.isNull()) {
                QVERIFY(QFile::remove(localDescriptor));
            } else {
                QVERIFY(write(localDescriptor, broken));
            }
            profile.generateUserProjectInfo("en");
            QCOMPARE(profile.getUserProjectInfo(), newest);
            QCOMPARE(changed.count(), 1);
        }
        QVERIFY(m_log.contains("unable to load user project info: "));

        // A descriptor that does not list the project (names match exactly) leaves none.
        QVERIFY(write(localDescriptor, descriptor));
        // Names match exactly, so "Demo" is not "demo". The info is cleared, and that change is
        // announced with a null argument.
        profile.setSelectedProjectName("Demo");
        profile.generateUserProjectInfo("en");
        QCOMPARE(profile.getProjectInfo(), nullptr);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<vezed::UserProjectInfo *>(), nullptr);
    }

    void attachedProfileIsNullWithoutALoadedProject()
    {
        // With no object given there is nothing to attach to, and null comes back.
        QCOMPARE(ProfileConfig::qmlAttachedProperties(nullptr), nullptr);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included because the
// Q_OBJECT test class is defined in this source.
QTEST_GUILESS_MAIN(ProfileConfigTest)
#include "ProfileConfigTest.moc"
