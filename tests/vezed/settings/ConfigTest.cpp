/*
 * Tests drive Config::create with a file path: a missing file is written out with every default, a
 * file that names only some properties takes the rest from the defaults, a file that fails to load
 * is replaced by the defaults, and a path that cannot hold the file throws ConfigException. Values
 * are shown to survive a save by reading the same file through a second create call, and counts of
 * newlines pin down which properties the file carries. The types are registered under the VeZED
 * import in initTestCase, before any file is read. Setter and reset signals are checked on a
 * Config made without a file.
 */
#include "vezed/settings/Config.h"

#include "vezed/app/VeZedPlugin.h"
#include "vezed/support/Exceptions.h"

#include "LogCapture.h"
#include "ReadOnlyMount.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vezed::Config;

class ConfigTest : public QObject {
    Q_OBJECT

private:
    // The open result is not checked: a file that cannot be opened reads as an empty string, so
    // the failure shows up in the caller's comparison.
    static QString readAll(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        return QString::fromUtf8(file.readAll());
    }

    // A failed QVERIFY marks the test failed but returns only from this helper, so the caller goes
    // on running.
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is flushed and closed when `file` leaves scope, before the caller hands the
        // path to Config::create.
        file.write(content);
    }

    vezedtest::LogCapture m_quiet{common::LogLevel::Critical};

private slots:
    // Registers the types under the module name that written files import, so create can load
    // them.
    void initTestCase() { vezed::VeZedPlugin::regTypes("VeZED", false); }

    void missingFileIsWrittenWithTheDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        const QSharedPointer<Config> config = Config::create(path);
        QVERIFY(config);
        // The default document: header, one property per line with a two-space indent, strings
        // quoted; the unpack cap is absent because it equals its default.
        QCOMPARE(readAll(path), QString("import VeZED\n"
                                        "\n"
                                        "Config {\n"
                                        "  logLevel: \"Info\"\n"
                                        "  logSink: \"None\"\n"
                                        "  logParam: \"\"\n"
                                        "  wndWidth: 800\n"
                                        "  wndHeight: 600\n"
                                        "  wndFullScreen: false\n"
                                        "  currentProfileName: \"\"\n"
                                        "  languagesPackageRemoteUrl: \"http://127.0.0.1:8080/vezed/5.1.2/lang.zip\"\n"
                                        "  currentLanguage: \"\"\n"
                                        "}\n"));
        // 13 newlines are the import line, the blank line, "Config {", nine property lines and
        // "}".
        QCOMPARE(readAll(path).count('\n'), 13);
        QCOMPARE(config->getWndWidth(), 800u);
        QCOMPARE(config->getLogLevel(), QString("Info"));
    }

    // Only wndWidth is in the file, so height and sink must come from the defaults while width
    // reads 1024.
    void fileCarriesOnlyOverrides()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        write(path, "import VeZED\nConfig { wndWidth: 1024 }\n");
        const QSharedPointer<Config> config = Config::create(path);
        QCOMPARE(config->getWndWidth(), 1024u);
        QCOMPARE(config->getWndHeight(), 600u);
        QCOMPARE(config->getLogSink(), QString("None"));
    }

    // The package cap is written only when it differs from its GiB, so the file of a build
    // that knows no cap stays what that build reads; set, it comes back as it was.
    void unpackCapIsWrittenOnlyWhenSet_data()
    {
        QTest::addColumn<uint>("mib");
        QTest::addColumn<bool>("written");
        QTest::newRow("default") << vezed::VEZED_DEFAULT_MAX_UNPACKED_PACKAGE_MIB << false;
        QTest::newRow("smaller") << 64u << true;
        QTest::newRow("larger") << 4096u << true;
    }

    void unpackCapIsWrittenOnlyWhenSet()
    {
        QFETCH(uint, mib);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        {
            const QSharedPointer<Config> config = Config::create(path);
            // A fresh file starts at 1024 MiB, so the "default" row sets the value the setting
            // already has.
            QCOMPARE(config->getMaxUnpackedPackageMiB(), 1024u);
            config->setMaxUnpackedPackageMiB(mib);
            QVERIFY(config->saveSettings());
        }
        QCOMPARE(readAll(path).contains("maxUnpackedPackageMiB"), written);
        // 14 is the default document's 13 newlines plus one line for the cap.
        QCOMPARE(readAll(path).count('\n'), written ? 14 : 13);
        const QSharedPointer<Config> again = Config::create(path);
        QCOMPARE(again->getMaxUnpackedPackageMiB(), mib);
        // reset returns the cap to 1024 whatever value was loaded.
        again->reset();
        QCOMPARE(again->getMaxUnpackedPackageMiB(), 1024u);
    }

    // Each value needs escaping inside a quoted string: quotes, backslashes including a final one,
    // line ends, control characters, non-ASCII text, and text that would become an expression if
    // its quotes were written raw.
    void awkwardValuesRoundTripExactly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QString("say \"hi\"");
        QTest::newRow("backslashes") << QString("C:\\logs\\vezed.log");
        QTest::newRow("trailing backslash") << QString("dir\\");
        QTest::newRow("line ends") << QString("one\ntwo\r\nthree");
        QTest::newRow("control and tab") << QString("a\tb") + QChar(1) + QChar(0x7f);
        QTest::newRow("unicode") << QString::fromUtf8("Ćwiczenie ✓ \xe2\x80\xa8 end");
        QTest::newRow("looks like code") << QString("\" + Qt.quit() + \"");
    }

    // The same value goes into two string properties, and the height is set to the largest uint,
    // 4294967295, to show it survives the text form.
    void awkwardValuesRoundTripExactly()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        {
            const QSharedPointer<Config> config = Config::create(path);
            config->setLogParam(value);
            config->setCurrentProfileName(value);
            config->setWndFullScreen(true);
            config->setWndHeight(4294967295u);
            QVERIFY(config->saveSettings());
        }
        const QSharedPointer<Config> again = Config::create(path);
        QCOMPARE(again->getLogParam(), value);
        QCOMPARE(again->getCurrentProfileName(), value);
        QCOMPARE(again->getWndFullScreen(), true);
        QCOMPARE(again->getWndHeight(), 4294967295u);
        // Still 13 newlines: line ends inside the values must be written escaped, or they would
        // add lines.
        QCOMPARE(readAll(path).count('\n'), 13);
    }

    // Each content fails to yield a Config: an unknown property, a syntax error, a string for a
    // uint, a different root element, and an empty file.
    void brokenFileIsReplacedByDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("misspelt property") << QByteArray("import VeZED\nConfig { wndWidht: 5 }\n");
        QTest::newRow("syntax error") << QByteArray("import VeZED\nConfig { wndWidth: \n");
        QTest::newRow("wrong type") << QByteArray("import VeZED\nConfig { wndWidth: \"wide\" }\n");
        QTest::newRow("another element") << QByteArray("import QtQml\nQtObject {}\n");
        QTest::newRow("empty") << QByteArray();
    }

    void brokenFileIsReplacedByDefaults()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        write(path, content);
        const QSharedPointer<Config> config = Config::create(path);
        QCOMPARE(config->getWndWidth(), 800u);
        // The broken file is rewritten, starting with the same header as the default document.
        QVERIFY(readAll(path).startsWith("import VeZED\n\nConfig {\n"));
    }

    // The directory is mounted read-only rather than stripped of its write permission: root,
    // which runs the tests in CI, deletes in a directory it may not write to.
    void undeletableBrokenFileEndsInAnError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.qml");
        write(path, "not qml at all");
        vezedtest::ReadOnlyMount readOnly(dir.path().toStdString());
        QVERIFY2(readOnly.isValid(), readOnly.error().c_str());
        // Checks that the mount really blocks deletion before the test depends on it.
        QVERIFY(!QFile::remove(path));
        try {
            Config::create(path);
            QFAIL("a broken file that cannot be deleted was accepted");
        } catch (const vezed::ConfigException &e) {
            QVERIFY(QString(e.what()).endsWith(dir.path() + " - unable to create file"));
        }
        // The error leaves the broken file as it was.
        QCOMPARE(readAll(path), QString("not qml at all"));
    }

    // A directory sitting at the config path is refused rather than overwritten.
    void pathThatIsNoFileIsRefused()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("config.qml");
        try {
            Config::create(dir.filePath("config.qml"));
            QFAIL("accepted a directory");
        } catch (const vezed::ConfigException &e) {
            QVERIFY(QString(e.what()).endsWith(dir.path() + " is not regular file"));
        }
    }

    void unwritableDirectoryCannotCreate()
    {
        try {
            Config::create("/proc/vezed-no-such-dir/config.qml");
            QFAIL("accepted an unwritable place");
        } catch (const vezed::ConfigException &e) {
            // The message names the parent directory that could not take the file.
            QVERIFY(QString(e.what()).endsWith("/proc/vezed-no-such-dir - unable to create file"));
        }
    }

    void settersNotifyOnlyOnChangeAndResetAlwaysAnnounces()
    {
        // Built directly, with no file behind it, so only the in-memory setters and signals are
        // exercised.
        Config config;
        QSignalSpy width(&config, &Config::wndWidthChanged);
        QSignalSpy whole(&config, &Config::configChanged);
        // 800 is already the value, so no change signal is sent; 1280 sends one carrying the new
        // value.
        config.setWndWidth(800);
        QCOMPARE(width.count(), 0);
        config.setWndWidth(1280);
        QCOMPARE(width.count(), 1);
        QCOMPARE(width.takeFirst().at(0).toUInt(), 1280u);
        // reset sends the width back to its default, one more width signal, plus one
        // configChanged.
        config.reset();
        QCOMPARE(width.count(), 1);
        QCOMPARE(whole.count(), 1);
        config.reset(); // already the defaults: only the whole-settings signal
        QCOMPARE(width.count(), 1);
        QCOMPARE(whole.count(), 2);
    }

    void namesOfLevelsAndSinks()
    {
        QCOMPARE(Config::level2Str(common::LogLevel::Warning), QString("Warning"));
        QCOMPARE(Config::sink2Str(common::LogSink::File), QString("File"));
        // A level value outside the enum's named levels throws OutOfRangeException instead of
        // returning a name.
        QVERIFY_THROWS_EXCEPTION(common::OutOfRangeException, Config::level2Str(static_cast<common::LogLevel>(77)));
    }
};

// Config needs no GUI, so the test runs on a core application.
QTEST_GUILESS_MAIN(ConfigTest)
#include "ConfigTest.moc"
