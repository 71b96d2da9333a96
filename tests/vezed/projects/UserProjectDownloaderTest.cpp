// The two-stage project download against the simulator's update server: the descriptor goes
// to the profile's stored copy, the newest version of the named project is picked from it,
// and that package is unpacked into the project directory. Descriptor and package addresses
// that are not http or https are refused, and packages beyond the cap are cut, without
// touching the stored descriptor, the installed project or temp/. With the profile's publisher
// key, descriptor and package are used only when signed with it (signatures made by the
// minisign tool at test time), and an older version waits for the operator's confirmation.
#include "vezed/projects/UserProjectDownloader.h"
#include "vezed/download/PublisherKey.h"

#include "DownloadTestSupport.h"
#include "LogCapture.h"
#include "MinisignTool.h"
#include "RefusedAddresses.h"
#include "UpdateServer.h"
#include "WorkingDirectory.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using vezed::DownloadManager;
using vezed::UserProjectDownloader;

namespace {

// One VeZedProject per version, all named `name`. Each package lies at
// projects/<name>-<version>.zip under `base`, the name publishPackage writes, and each comment
// holds its version.
QByteArray descriptor(const QString &base, const QStringList &versions, const QString &name = "demo")
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<VeZedProjects Version=\"1.0\">\n";
    for (const QString &version : versions) {
        xml += QStringLiteral("  <VeZedProject Name=\"%1\" PackageUrl=\"%2/projects/%1-%3.zip\" Version=\"%3\" "
                              "Author=\"t\" CreationDT=\"now\"><Comment Lang=\"en\">%3</Comment></VeZedProject>\n")
                   .arg(name, base, version)
                   .toUtf8();
    }
    return xml + "</VeZedProjects>\n";
}

// One version of "demo" whose package is at `packageUrl`, whatever that is.
QByteArray descriptorNaming(const QString &packageUrl)
{
    // The address is HTML-escaped so that quotes or ampersands in it stay inside the attribute.
    // The version is fixed at 5.1.2.0.
    return "<?xml version=\"1.0\"?>\n<VeZedProjects Version=\"1.0\">\n"
           "  <VeZedProject Name=\"demo\" PackageUrl=\"" +
           packageUrl.toHtmlEscaped().toUtf8() +
           "\" Version=\"5.1.2.0\" Author=\"t\" CreationDT=\"now\"><Comment Lang=\"en\">x</Comment></VeZedProject>\n"
           "</VeZedProjects>\n";
}

// What the server does against a profile that installed 5.1.2.0 from a descriptor signed at
// BASE_TIME, each package published under the one stable name demo.zip.
enum class Binding {
    // A newer version in a newer descriptor, as the publisher signed it.
    Current,
    // The older signed package served under the current signed descriptor.
    StableNameReplay,
    // Another package, signed with the publisher's key too, put in place once the descriptor
    // was verified.
    SwappedAfterVerification,
    // The current signed descriptor without any Sha256 attribute, while a publisher key is set.
    DigestMissing,
    // An older signed descriptor sent again (the same version, another build of it).
    ReplayOnUpdate,
    // The same, to a profile whose project is gone.
    ReplayOnFirstInstall,
    // A newer signature, but a version older than the one installed before.
    OlderVersionOnFirstInstall,
};

// The signing time, in unix seconds, of the descriptor the profile first installs. The other cases
// sign 60 seconds after or before it to be newer or older.
constexpr qint64 BASE_TIME = 1765000000;

} // namespace

// This registers Binding so that it can be a QTest data column.
Q_DECLARE_METATYPE(Binding)

class UserProjectDownloaderTest : public QObject {
    Q_OBJECT

private:
    // Made again for each test in init. It holds the served www root and the profile.
    std::unique_ptr<vezedtest::TempDir> m_dir;
    // Serves m_root for each test, on a port it chooses.
    std::unique_ptr<vezudesim::UpdateServer> m_server;
    // Lives for the whole test case. Its connection count shows whether a refused address reached
    // it.
    std::unique_ptr<vezedtest::RedirectServer> m_listener;
    // Lives for the whole test case. Each refusal row sets its Location before the run.
    std::unique_ptr<vezedtest::RedirectServer> m_redirector;
    // Keys are made once in initTestCase and kept here for every test.
    vezedtest::TempDir m_keys;
    std::unique_ptr<vezedtest::MinisignTool> m_tool;
    // The public key text that makeKey returned for "publisher".
    QString m_publisherKey;
    // temp/ is the working directory's, so each test gets its own to look into.
    std::optional<vezedtest::WorkingDirectory> m_work;
    // The served directory; packages and descriptors go under projects/.
    QString m_root;
    // The profile directory that the downloader stores into.
    QString m_profile;
    // The server's URL prefix, taken after start so that it carries the chosen port.
    QString m_base;

    // Tests tell versions apart by the main.qml text each package carries.
    void publishPackage(const QString &version, const QByteArray &mainQml)
    {
        vezedtest::writeZip((m_root + "/projects/demo-" + version + ".zip").toStdString(),
                            {{"main.qml", mainQml.toStdString()}, {"global.qml", "import QtQuick\nItem {}\n"}});
    }

    // Tests that need a descriptor the server lacks pass another descriptor path.
    void configure(UserProjectDownloader &downloader, const QString &descriptorPath = "/projects/demo.xml")
    {
        downloader.setDescriptorUrl(m_base + descriptorPath);
        downloader.setDescriptorLocalPath(m_profile + "/projdesc.xml");
        downloader.setProjectLocalDir(m_profile + "/qml");
        downloader.setProjectName("demo");
    }

    // Returns false when the run is still going after 20 seconds.
    static bool runToEnd(UserProjectDownloader &downloader)
    {
        downloader.download();
        return QTest::qWaitFor([&] { return !downloader.getRunning(); }, 20000);
    }

    // The relative "temp" resolves against the test's own working directory.
    static QStringList leftInTemp() { return vezedtest::entriesUnder(QStringLiteral("temp")); }

    // The published package's SHA-256, as the publisher's signing names it.
    QByteArray publishedDigest(const QString &version) const
    {
        // The digest is empty when the package cannot be opened.
        QFile package(m_root + "/projects/demo-" + version + ".zip");
        return package.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(package.readAll(), QCryptographicHash::Sha256).toHex()
                   : QByteArray();
    }

    // `xml` with the entry of `version` bound to the package published for it.
    QByteArray bindToPackage(QByteArray xml, const QString &version) const
    {
        const QByteArray attribute = "Version=\"" + version.toUtf8() + "\"";
        return xml.replace(attribute, attribute + " Sha256=\"" + publishedDigest(version) + "\"");
    }

    // A descriptor naming one version of "demo" at the stable address demo.zip, with the
    // digest `sha256` ("" for none).
    QByteArray stableDescriptor(const QString &version, const QByteArray &sha256) const
    {
        // An empty digest leaves the attribute out entirely.
        const QByteArray digest = sha256.isEmpty() ? QByteArray() : " Sha256=\"" + sha256 + "\"";
        return "<?xml version=\"1.0\"?>\n<VeZedProjects Version=\"1.0\">\n  <VeZedProject Name=\"demo\" PackageUrl=\"" +
               m_base.toUtf8() + "/projects/demo.zip\" Version=\"" + version.toUtf8() + "\"" + digest +
               " Author=\"t\" CreationDT=\"now\"><Comment Lang=\"en\">x</Comment></VeZedProject>\n</VeZedProjects>\n";
    }

    // Publishes demo.zip with `mainQml`, signed by the publisher; returns its SHA-256 in hex.
    QByteArray publishStable(const QByteArray &mainQml) const
    {
        const QString path = m_root + "/projects/demo.zip";
        vezedtest::writeZip(path.toStdString(),
                            {{"main.qml", mainQml.toStdString()}, {"global.qml", "import QtQuick\nItem {}\n"}});
        // The signature is written beside the package as demo.zip.minisig. On failure the empty
        // digest is returned, which callers check.
        if (!m_tool->sign("publisher", path)) {
            return QByteArray();
        }
        // The hash is of the bytes as published, the same bytes the signature covers.
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                   : QByteArray();
    }

    QByteArray publishedBytes(const QString &name) const
    {
        QFile file(m_root + "/projects/" + name);
        // Empty when the file is absent.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Publishes demo.xml signed by the publisher at `signedAt` (unix seconds).
    bool publishDescriptorSignedAt(const QByteArray &xml, qint64 signedAt) const
    {
        const QString path = m_root + "/projects/demo.xml";
        vezedtest::writeText(path, xml);
        // The trusted comment has the form minisignSignatureTime reads, so the test controls the
        // signing time the downloader sees.
        return m_tool->signWithComment("publisher", path,
                                       QStringLiteral("timestamp:%1\tfile:demo.xml\thashed").arg(signedAt));
    }

    // Signs the published file `name` with key `signer` ("" leaves it unsigned).
    void signPublished(const QString &name, const QString &signer) const
    {
        const QString path = m_root + "/projects/" + name;
        // The old signature goes first so that an unsigned row really has none.
        QFile::remove(path + ".minisig");
        if (!signer.isEmpty()) {
            // QVERIFY here only returns from this helper, but the failure is still recorded for
            // the test.
            QVERIFY(m_tool->sign(signer, path));
        }
    }

    static bool hasErrorNaming(const vezedtest::LogCapture &log, const QString &address)
    {
        for (const vezedtest::LogCapture::Record &record : log.records()) {
            if (record.level == common::LogLevel::Error && record.line.find("refused") != std::string::npos &&
                record.line.find(address.toStdString()) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private slots:
    // Servers and keys are made once. The "other" key signs rows where the wrong publisher signed.
    void initTestCase()
    {
        m_listener = std::make_unique<vezedtest::RedirectServer>();
        m_redirector = std::make_unique<vezedtest::RedirectServer>();
        QVERIFY(m_listener->isListening());
        QVERIFY(m_redirector->isListening());
        // Stop at once with a reason if the tool is missing, since every signing helper needs it.
        QVERIFY2(!vezedtest::MinisignTool::program().isEmpty(), "the minisign tool is not installed");
        m_tool = std::make_unique<vezedtest::MinisignTool>(QString::fromStdString(m_keys.path().string()));
        m_publisherKey = m_tool->makeKey("publisher");
        QVERIFY(!m_publisherKey.isEmpty());
        QVERIFY(!m_tool->makeKey("other").isEmpty());
    }

    void cleanupTestCase()
    {
        m_redirector.reset();
        m_listener.reset();
    }

    // Each test gets a fresh working directory, served root and profile. Port 0 lets the server
    // pick a free port.
    void init()
    {
        m_work.emplace();
        QVERIFY(m_work->isValid());
        m_dir = std::make_unique<vezedtest::TempDir>();
        m_root = QString::fromStdString(m_dir->path().string()) + "/www";
        m_profile = QString::fromStdString(m_dir->path().string()) + "/profiles/plant";
        QDir().mkpath(m_root + "/projects");
        QDir().mkpath(m_profile);
        m_server = std::make_unique<vezudesim::UpdateServer>(m_root.toStdString(), "127.0.0.1", 0);
        m_server->start();
        m_base = QString::fromStdString(m_server->url(""));
    }

    void cleanup()
    {
        // The server stops before its directory is removed, and the working directory goes last.
        m_server.reset();
        m_dir.reset();
        m_work.reset();
    }

    void newestVersionIsDownloadedAndUnpacked()
    {
        vezedtest::writeText(m_root + "/projects/demo.xml",
                             descriptor(m_base, {"5.1.2.0", "5.1.3.0", "5.1.10.0", "5.1.9.0"}));
        publishPackage("5.1.10.0", "// newest\n");
        UserProjectDownloader downloader;
        configure(downloader);
        QSignalSpy descriptorDone(&downloader, &UserProjectDownloader::descriptorDownloaded);
        QSignalSpy projectDone(&downloader, &UserProjectDownloader::projectDownloaded);
        QSignalSpy progress(&downloader, &UserProjectDownloader::progressChanged);

        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getProjectUrl(), m_base + "/projects/demo-5.1.10.0.zip");
        // The host reported is the chosen package URL's host.
        QCOMPARE(downloader.getProjectHost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// newest\n"));
        QVERIFY(QFile::exists(m_profile + "/projdesc.xml"));
        QCOMPARE(descriptorDone.count(), 1);
        QCOMPARE(projectDone.count(), 1);
        QVERIFY(!progress.isEmpty());
        // The last progress value reported is 1.0.
        QCOMPARE(progress.last().at(0).toDouble(), 1.0);
    }

    // The operator's cancel while the descriptor comes ends the run there, although the
    // stored descriptor names a package that could be fetched.
    void cancelDuringTheDescriptorEndsTheRun()
    {
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.2.0"}));
        // The stored copy names a package that exists, so falling back to it would install
        // something. The checks below show that it was not used.
        vezedtest::writeText(m_profile + "/projdesc.xml", descriptor(m_base, {"5.1.2.0"}));
        publishPackage("5.1.2.0", "// one\n");
        vezudesim::UpdateFaults faults;
        faults.stallAfterBytes = 10; // until the server stops
        m_server->setFaults(faults);
        UserProjectDownloader downloader;
        configure(downloader);
        QSignalSpy projectDone(&downloader, &UserProjectDownloader::projectDownloaded);
        downloader.download();
        QVERIFY(downloader.getRunning());
        // Cancel comes while the descriptor is stalled on the server.
        downloader.cancel();
        QVERIFY(QTest::qWaitFor([&] { return !downloader.getRunning(); }, 20000));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_CANCELED);
        QCOMPARE(projectDone.count(), 0);
        // Nothing was unpacked.
        QVERIFY(!QFile::exists(m_profile + "/qml/main.qml"));
    }

    void secondCallDuringARunOnlyWarns()
    {
        vezedtest::LogCapture log(common::LogLevel::Warning);
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.2.0"}));
        publishPackage("5.1.2.0", "// one\n");
        UserProjectDownloader downloader;
        configure(downloader);
        QSignalSpy running(&downloader, &UserProjectDownloader::runningChanged);
        downloader.download();
        // The second call comes while the first run is still going.
        downloader.download();
        QVERIFY(QTest::qWaitFor([&] { return !downloader.getRunning(); }, 20000));
        QVERIFY(log.contains("UserProjectDownloader - previous work not finished"));
        QCOMPARE(running.count(), 2); // on, then off once
        // The first run still finishes and installs.
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// one\n"));
    }

    void descriptorProblemsEndTheRunAfterStageOne_data()
    {
        QTest::addColumn<QByteArray>("published");
        QTest::addColumn<QString>("record");
        // Each failure leaves its own record in the log: a descriptor that does not list demo, a
        // body that is not a descriptor, and a wrong format version.
        QTest::newRow("project not listed") << descriptor("http://x", {"1.0.0.0"}, "other")
                                            << "UserProjectDownloader: not found package url for project demo";
        QTest::newRow("not a descriptor")
            << QByteArray("<html>oops</html>") << "Project package url determining error: ";
        QTest::newRow("wrong format version")
            << QByteArray("<VeZedProjects Version=\"2.0\"/>") << "Project package url determining error: ";
    }

    void descriptorProblemsEndTheRunAfterStageOne()
    {
        QFETCH(QByteArray, published);
        QFETCH(QString, record);
        vezedtest::LogCapture log(common::LogLevel::Warning);
        vezedtest::writeText(m_root + "/projects/demo.xml", published);
        UserProjectDownloader downloader;
        configure(downloader);
        QVERIFY(runToEnd(downloader));
        // The package URL was never set and the project directory was never made.
        QVERIFY(downloader.getProjectUrl().isEmpty());
        QVERIFY(!QDir(m_profile + "/qml").exists());
        QVERIFY2(log.contains(record.toStdString()), qPrintable(record));
    }

    void storedDescriptorServesWhenTheServerHasNone()
    {
        // An earlier download left a descriptor; the server no longer publishes one.
        vezedtest::writeText(m_profile + "/projdesc.xml", descriptor(m_base, {"5.1.2.0"}));
        publishPackage("5.1.2.0", "// from the stored descriptor\n");
        UserProjectDownloader downloader;
        // gone.xml is not published, so the descriptor download fails and the stored copy names
        // the package. Contrast the cancel and refusal tests, where the stored copy is not used.
        configure(downloader, "/projects/gone.xml");
        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// from the stored descriptor\n"));
        QVERIFY(QFile::exists(m_profile + "/projdesc.xml"));
    }

    // The descriptor is stored in a file but read whole afterwards, so a body without end is
    // cut at the memory limit: the stored descriptor and the installed project stay.
    void endlessDescriptorKeepsTheStoredOneAndTheProject()
    {
        vezedtest::LogCapture log(common::LogLevel::Warning);
        // The stored copy names only "other", and the test checks just that it stays byte for
        // byte.
        const QByteArray stored = descriptor(m_base, {"5.1.2.0"}, "other");
        vezedtest::writeText(m_profile + "/projdesc.xml", stored);
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        vezudesim::UpdateFaults faults;
        // The server streams demo.xml without end.
        faults.endlessPaths = {"/projects/demo.xml"};
        m_server->setFaults(faults);
        UserProjectDownloader downloader;
        configure(downloader);
        QSignalSpy statuses(downloader.getDownloadManager(), &DownloadManager::statusChanged);

        bool ended = false;
        // Memory growth is measured only while the run lasts.
        const qint64 growth = vezedtest::memoryGrowthDuring([&] { ended = runToEnd(downloader); });

        QVERIFY(ended);
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_TOO_LARGE);
        // The manager's status changes exactly twice during the run.
        QCOMPARE(statuses.count(), 2);
        QVERIFY(log.contains("body goes beyond the limit of " + std::to_string(DownloadManager::MEMORY_BODY_LIMIT)));
        // Growth must stay within the bound measured for MEMORY_BODY_LIMIT plus 8 MiB of slack.
        QVERIFY2(growth < vezedtest::measuredBound(DownloadManager::MEMORY_BODY_LIMIT) + 8 * 1024 * 1024,
                 qPrintable(QString::number(growth)));
        QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml").toUtf8(), stored);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
    }

    // A refused descriptor address ends the run with the refusal on show: the stored copy,
    // which names a package that could be fetched, is neither replaced nor used.
    void refusedDescriptorAddressEndsTheRun_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("location");
        // The rows come from refusedAddresses, plus an empty address.
        for (const vezedtest::RefusedAddress &row : vezedtest::refusedAddresses(*m_listener, *m_redirector)) {
            QTest::newRow(row.tag.constData()) << row.address << row.location;
        }
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void refusedDescriptorAddressEndsTheRun()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, location);
        const QByteArray stored = descriptor(m_base, {"5.1.2.0"});
        vezedtest::writeText(m_profile + "/projdesc.xml", stored);
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        publishPackage("5.1.2.0", "// must not come\n");
        m_redirector->setLocation(location);
        // Counts taken before the run let the checks show that neither the update server nor the
        // listener was contacted.
        const int reachedBefore = m_listener->connections();
        const auto responsesBefore = m_server->responses();
        vezedtest::LogCapture log(common::LogLevel::Debug);
        UserProjectDownloader downloader;
        configure(downloader);
        // This replaces the address that configure set.
        downloader.setDescriptorUrl(address);

        QVERIFY(runToEnd(downloader));

        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_REFUSED);
        QVERIFY(vezedtest::hasRefusalError(log));
        QVERIFY(downloader.getProjectUrl().isEmpty());
        QCOMPARE(m_server->responses(), responsesBefore);
        QCOMPARE(m_listener->connections(), reachedBefore);
        QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml").toUtf8(), stored);
        // The project directory still holds only main.qml, so nothing was added.
        QCOMPARE(vezedtest::entriesUnder(m_profile + "/qml"), QStringList{"main.qml"});
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
        // Nothing was left in temp/.
        QCOMPARE(leftInTemp(), QStringList());
    }

    // The descriptor comes from the right server, but names a package at an address that is
    // refused: the installed project stays, and so does the stored descriptor that names it;
    // nothing is fetched.
    void refusedPackageAddressKeepsTheProject_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("host");
        for (const vezedtest::RefusedAddress &row : vezedtest::refusedAddresses(*m_listener, *m_redirector)) {
            // The expected host is whatever QUrl finds in tolerant mode, possibly empty.
            QTest::newRow(row.tag.constData())
                << row.address << row.location << QUrl(row.address, QUrl::TolerantMode).host();
        }
    }

    void refusedPackageAddressKeepsTheProject()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, location);
        // The real server serves a descriptor whose package address is the refused one.
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptorNaming(address));
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        m_redirector->setLocation(location);
        const int reachedBefore = m_listener->connections();
        vezedtest::LogCapture log(common::LogLevel::Debug);
        UserProjectDownloader downloader;
        configure(downloader);
        QSignalSpy hosts(&downloader, &UserProjectDownloader::projectHostChanged);

        QVERIFY(runToEnd(downloader));

        // The run got as far as taking the package URL from the descriptor.
        QCOMPARE(downloader.getProjectUrl(), address);
        QTEST(downloader.getProjectHost(), "host");
        // projectHostChanged fires once, and only when the parsed host is non-empty.
        QCOMPARE(hosts.count(), downloader.getProjectHost().isEmpty() ? 0 : 1);
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_REFUSED);
        QVERIFY(vezedtest::hasRefusalError(log));
        QCOMPARE(m_listener->connections(), reachedBefore);
        // No stored descriptor appears: the fetched one is not kept when its package is refused.
        QVERIFY(!QFileInfo::exists(m_profile + "/projdesc.xml"));
        QCOMPARE(vezedtest::entriesUnder(m_profile + "/qml"), QStringList{"main.qml"});
        QCOMPARE(leftInTemp(), QStringList());
    }

    // A package declared beyond the cap is refused before a byte of it is stored. The file on
    // the server is sparse: it takes no room, yet its length is what the server declares.
    void packageBeyondTheCapKeepsTheProject()
    {
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.2.0"}));
        QFile huge(m_root + "/projects/demo-5.1.2.0.zip");
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // resize makes a sparse file one byte past the limit, and that length is what the server
        // declares.
        QVERIFY(huge.resize(UserProjectDownloader::PACKAGE_BODY_LIMIT + 1));
        huge.close();
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        vezedtest::LogCapture log(common::LogLevel::Debug);
        UserProjectDownloader downloader;
        configure(downloader);

        QVERIFY(runToEnd(downloader));

        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_TOO_LARGE);
        // The log names the declared size and the limit.
        QVERIFY(log.contains(std::to_string(UserProjectDownloader::PACKAGE_BODY_LIMIT + 1) +
                             " bytes declared, the limit is " +
                             std::to_string(UserProjectDownloader::PACKAGE_BODY_LIMIT)));
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
        QCOMPARE(leftInTemp(), QStringList());
    }

    void missingPackageKeepsTheInstalledProject()
    {
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        // The descriptor names a package that was never published.
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.2.0"}));
        UserProjectDownloader downloader;
        configure(downloader);
        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_NETWORK_ERROR);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
    }

    // The installed project is 5.1.2.0; the server offers 5.1.3.0, signed or not.
    void signaturesDecideWhatIsInstalled_data()
    {
        // Signer names a key made in initTestCase, and "" leaves the file unsigned. packageChanged
        // republishes the package after signing, so its bytes no longer match its signature.
        QTest::addColumn<QString>("descriptorSigner");
        QTest::addColumn<QString>("packageSigner");
        QTest::addColumn<bool>("packageChanged");
        QTest::addColumn<DownloadManager::DownloadStatus>("status");
        QTest::newRow("both signed") << "publisher"
                                     << "publisher" << false << DownloadManager::DOWNLOADSTATUS_OK;
        QTest::newRow("descriptor unsigned") << ""
                                             << "publisher" << false << DownloadManager::DOWNLOADSTATUS_NOT_SIGNED;
        QTest::newRow("descriptor by another publisher")
            << "other"
            << "publisher" << false << DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER;
        QTest::newRow("package unsigned") << "publisher"
                                          << "" << false << DownloadManager::DOWNLOADSTATUS_NOT_SIGNED;
        QTest::newRow("package by another publisher")
            << "publisher"
            << "other" << false << DownloadManager::DOWNLOADSTATUS_OTHER_PUBLISHER;
        QTest::newRow("package changed after signing")
            << "publisher"
            << "publisher" << true << DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID;
    }

    void signaturesDecideWhatIsInstalled()
    {
        QFETCH(QString, descriptorSigner);
        QFETCH(QString, packageSigner);
        QFETCH(bool, packageChanged);
        QFETCH(DownloadManager::DownloadStatus, status);
        const QByteArray stored = descriptor(m_base, {"5.1.2.0"});
        vezedtest::writeText(m_profile + "/projdesc.xml", stored);
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        publishPackage("5.1.3.0", "// new\n");
        signPublished("demo-5.1.3.0.zip", packageSigner);
        const QByteArray published = bindToPackage(descriptor(m_base, {"5.1.2.0", "5.1.3.0"}), "5.1.3.0");
        vezedtest::writeText(m_root + "/projects/demo.xml", published);
        signPublished("demo.xml", descriptorSigner);
        if (packageChanged) {
            // The new bytes come after both signature and digest were made.
            publishPackage("5.1.3.0", "// not what was signed\n");
        }
        vezedtest::LogCapture log(common::LogLevel::Debug);
        UserProjectDownloader downloader;
        configure(downloader);
        downloader.setPublisherKey(m_publisherKey);
        QSignalSpy projectDone(&downloader, &UserProjectDownloader::projectDownloaded);

        QVERIFY(runToEnd(downloader));

        DownloadManager *manager = downloader.getDownloadManager();
        QCOMPARE(manager->getStatus(), status);
        QVERIFY(!downloader.getDowngradePending());
        QCOMPARE(leftInTemp(), QStringList());
        // The accepted row also checks the signer and that the descriptor and project were
        // replaced.
        if (status == DownloadManager::DOWNLOADSTATUS_OK) {
            QCOMPARE(manager->getSignatureState(), DownloadManager::SIGNATURESTATE_VERIFIED);
            // The reported signer is the publisher key's id.
            QCOMPARE(manager->getSignerKeyId(), vezed::PublisherKey().keyId(m_publisherKey));
            QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// new\n"));
            QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml").toUtf8(), published);
            return;
        }
        QCOMPARE(manager->getSignatureState(), DownloadManager::SIGNATURESTATE_REFUSED);
        // A descriptor signed by anyone but "publisher" is refused at the first stage. Otherwise
        // the package is refused, and the error names whichever address was refused.
        const bool descriptorRefused = descriptorSigner != "publisher";
        QVERIFY(
            hasErrorNaming(log, m_base + (descriptorRefused ? "/projects/demo.xml" : "/projects/demo-5.1.3.0.zip")));
        // projectDownloaded fires once when the package stage ran, even though the package was
        // refused, and never when the descriptor was refused.
        QCOMPARE(projectDone.count(), descriptorRefused ? 0 : 1);
        if (descriptorRefused) {
            QVERIFY(downloader.getProjectUrl().isEmpty());
        }
        // In every refusal the stored descriptor and the installed project stay as they were.
        QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml").toUtf8(), stored);
        QCOMPARE(vezedtest::entriesUnder(m_profile + "/qml"), QStringList{"main.qml"});
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
    }

    // Without a key nothing changes, and the run says the project came unsigned.
    void withoutAKeyAnUnsignedProjectIsInstalled()
    {
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.2.0"}));
        publishPackage("5.1.2.0", "// unsigned\n");
        UserProjectDownloader downloader;
        configure(downloader);
        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        // With no key set, the run reports the project as unsigned.
        QCOMPARE(downloader.getDownloadManager()->getSignatureState(), DownloadManager::SIGNATURESTATE_UNSIGNED);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// unsigned\n"));
    }

    // An older version than the installed one is installed only once the operator agrees.
    void olderVersionWaitsForTheOperator()
    {
        vezedtest::LogCapture log(common::LogLevel::Warning);
        const QByteArray stored = descriptor(m_base, {"5.1.10.0"});
        vezedtest::writeText(m_profile + "/projdesc.xml", stored);
        vezedtest::writeText(m_profile + "/qml/main.qml", "// 5.1.10\n");
        const QByteArray published = descriptor(m_base, {"5.1.9.0"});
        vezedtest::writeText(m_root + "/projects/demo.xml", published);
        publishPackage("5.1.9.0", "// 5.1.9\n");
        UserProjectDownloader downloader;
        configure(downloader);
        QSignalSpy projectDone(&downloader, &UserProjectDownloader::projectDownloaded);

        QVERIFY(runToEnd(downloader));

        QVERIFY(downloader.getDowngradePending());
        // Both versions are exposed so the operator can be asked about them.
        QCOMPARE(downloader.getInstalledVersion(), QStringLiteral("5.1.10.0"));
        QCOMPARE(downloader.getOfferedVersion(), QStringLiteral("5.1.9.0"));
        QVERIFY(log.contains("is older than the installed 5.1.10.0"));
        QCOMPARE(projectDone.count(), 0);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.10\n"));
        QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml").toUtf8(), stored);
        // The held package left nothing in temp/.
        QCOMPARE(leftInTemp(), QStringList());

        // Asking again without a confirmation changes nothing.
        QVERIFY(runToEnd(downloader));
        QVERIFY(downloader.getDowngradePending());
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.10\n"));

        // The confirmation carries the run on without another download() call, and the wait covers
        // that run.
        downloader.confirmDowngrade();
        QVERIFY(QTest::qWaitFor([&] { return !downloader.getRunning(); }, 20000));
        QVERIFY(!downloader.getDowngradePending());
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.9\n"));
        // The published descriptor is now the stored one.
        QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml").toUtf8(), published);

        // The confirmation was for that run only: an even older version asks again.
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.8.0"}));
        publishPackage("5.1.8.0", "// 5.1.8\n");
        QVERIFY(runToEnd(downloader));
        QVERIFY(downloader.getDowngradePending());
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.9\n"));
    }

    // Nothing installed, or the same or a newer version: no question.
    void noConfirmationWithoutADowngrade_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("offered");
        QTest::newRow("nothing installed") << QStringList() << "5.1.2.0";
        QTest::newRow("same version") << QStringList{"5.1.2.0"} << "5.1.2.0";
        QTest::newRow("newer version") << QStringList{"5.1.2.0"} << "5.1.10.0";
    }

    void noConfirmationWithoutADowngrade()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, offered);
        // A row with nothing installed leaves the profile without a stored descriptor or a
        // project.
        if (!installed.isEmpty()) {
            vezedtest::writeText(m_profile + "/projdesc.xml", descriptor(m_base, installed));
            vezedtest::writeText(m_profile + "/qml/main.qml", "// old\n");
        }
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {offered}));
        publishPackage(offered, "// offered\n");
        UserProjectDownloader downloader;
        configure(downloader);
        QVERIFY(runToEnd(downloader));
        QVERIFY(!downloader.getDowngradePending());
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// offered\n"));
    }

    // With a publisher key, a package is installed only when its bytes are those its signed
    // descriptor entry names, and a descriptor older than what the profile already took is
    // held like a downgrade, on a first install too. Each refusal comes before anything is
    // unpacked: the installed project, the stored descriptor and temp/ stay as they were.
    void packageIsBoundToItsSignedEntry_data()
    {
        // Each row gives the server's behaviour, the status expected, the refusal reason, and
        // whether the package is held for the operator.
        QTest::addColumn<Binding>("binding");
        QTest::addColumn<DownloadManager::DownloadStatus>("status");
        QTest::addColumn<UserProjectDownloader::PackageRefusal>("refusal");
        QTest::addColumn<bool>("held");
        using Status = DownloadManager;
        using Refusal = UserProjectDownloader;
        // Only the current release installs, and only the three older-descriptor rows are held.
        QTest::newRow("current signed release")
            << Binding::Current << Status::DOWNLOADSTATUS_OK << Refusal::PACKAGEREFUSAL_NONE << false;
        QTest::newRow("stable-name package replay")
            << Binding::StableNameReplay << Status::DOWNLOADSTATUS_SIGNATURE_INVALID
            << Refusal::PACKAGEREFUSAL_NOT_BOUND << false;
        QTest::newRow("package swapped after the descriptor was verified")
            << Binding::SwappedAfterVerification << Status::DOWNLOADSTATUS_SIGNATURE_INVALID
            << Refusal::PACKAGEREFUSAL_NOT_BOUND << false;
        QTest::newRow("digest missing with a key set")
            << Binding::DigestMissing << Status::DOWNLOADSTATUS_SIGNATURE_INVALID << Refusal::PACKAGEREFUSAL_NO_DIGEST
            << false;
        QTest::newRow("older descriptor replayed on an update")
            << Binding::ReplayOnUpdate << Status::DOWNLOADSTATUS_OK << Refusal::PACKAGEREFUSAL_NONE << true;
        QTest::newRow("older descriptor replayed on a first install")
            << Binding::ReplayOnFirstInstall << Status::DOWNLOADSTATUS_OK << Refusal::PACKAGEREFUSAL_NONE << true;
        QTest::newRow("older version on a first install")
            << Binding::OlderVersionOnFirstInstall << Status::DOWNLOADSTATUS_OK << Refusal::PACKAGEREFUSAL_NONE << true;
    }

    void packageIsBoundToItsSignedEntry()
    {
        QFETCH(Binding, binding);
        QFETCH(DownloadManager::DownloadStatus, status);
        QFETCH(UserProjectDownloader::PackageRefusal, refusal);
        QFETCH(bool, held);
        UserProjectDownloader downloader;
        configure(downloader);
        downloader.setPublisherKey(m_publisherKey);

        // The profile installs 5.1.2.0 the ordinary way, and keeps what it took.
        const QByteArray installedDigest = publishStable("// 5.1.2\n");
        QVERIFY(publishDescriptorSignedAt(stableDescriptor("5.1.2.0", installedDigest), BASE_TIME));
        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.2\n"));
        // The installed package and its signature are saved so that StableNameReplay can put them
        // back.
        const QByteArray installedBytes = publishedBytes("demo.zip");
        const QByteArray installedSignatureBytes = publishedBytes("demo.zip.minisig");
        QVERIFY(!installedBytes.isEmpty() && !installedSignatureBytes.isEmpty());

        bool firstInstall = false;
        switch (binding) {
        case Binding::Current:
            QVERIFY(
                publishDescriptorSignedAt(stableDescriptor("5.1.3.0", publishStable("// 5.1.3\n")), BASE_TIME + 60));
            break;
        // The descriptor names the new digest, but demo.zip is back to the old bytes with their
        // own valid signature. Only the digest can tell them apart.
        case Binding::StableNameReplay: {
            const QByteArray newest = publishStable("// 5.1.3\n");
            QVERIFY(publishDescriptorSignedAt(stableDescriptor("5.1.3.0", newest), BASE_TIME + 60));
            // The older package, with its own good signature, back under the stable name.
            vezedtest::writeText(m_root + "/projects/demo.zip", installedBytes);
            vezedtest::writeText(m_root + "/projects/demo.zip.minisig", installedSignatureBytes);
            break;
        }
        case Binding::SwappedAfterVerification:
            QVERIFY(
                publishDescriptorSignedAt(stableDescriptor("5.1.3.0", publishStable("// 5.1.3\n")), BASE_TIME + 60));
            // Once the descriptor has been fetched, demo.zip is replaced by other bytes with a
            // fresh valid signature. Only the digest bound in the verified descriptor no longer
            // matches.
            connect(&downloader, &UserProjectDownloader::descriptorDownloaded, this,
                    [this] { QVERIFY(!publishStable("// swapped in\n").isEmpty()); });
            break;
        // The package is signed, but the descriptor names no digest for it.
        case Binding::DigestMissing:
            QVERIFY(!publishStable("// 5.1.3\n").isEmpty());
            QVERIFY(publishDescriptorSignedAt(stableDescriptor("5.1.3.0", QByteArray()), BASE_TIME + 60));
            break;
        case Binding::ReplayOnFirstInstall:
            firstInstall = true;
            [[fallthrough]];
        case Binding::ReplayOnUpdate:
            QVERIFY(publishDescriptorSignedAt(stableDescriptor("5.1.2.0", publishStable("// 5.1.2, first build\n")),
                                              BASE_TIME - 60));
            break;
        case Binding::OlderVersionOnFirstInstall:
            firstInstall = true;
            QVERIFY(
                publishDescriptorSignedAt(stableDescriptor("5.1.1.0", publishStable("// 5.1.1\n")), BASE_TIME + 60));
            break;
        }
        if (firstInstall) {
            // Only the project, the descriptor and their .previous copies are removed; any other
            // file in the profile stays.
            QVERIFY(QDir(m_profile + "/qml").removeRecursively());
            QVERIFY(QFile::remove(m_profile + "/projdesc.xml"));
            // The .previous copies may not exist, so their removal is not checked.
            QFile::remove(m_profile + "/projdesc.xml.previous");
            QDir(m_profile + "/qml.previous").removeRecursively();
        }
        // Snapshots of the profile, the stored descriptor and the server's response count.
        const QStringList profileBefore = vezedtest::entriesUnder(m_profile);
        const QString storedBefore = vezedtest::readText(m_profile + "/projdesc.xml");
        const auto responsesBefore = m_server->responses();
        vezedtest::LogCapture log(common::LogLevel::Debug);
        QSignalSpy projectDone(&downloader, &UserProjectDownloader::projectDownloaded);

        QVERIFY(runToEnd(downloader));

        QCOMPARE(downloader.getDownloadManager()->getStatus(), status);
        QCOMPARE(downloader.getPackageRefusal(), refusal);
        QCOMPARE(downloader.getDowngradePending(), held);
        // A replay is suspected exactly in the held rows.
        QCOMPARE(downloader.getReplaySuspected(), held);
        QCOMPARE(leftInTemp(), QStringList());
        if (binding == Binding::Current) {
            QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.3\n"));
            return;
        }
        // Nothing of the refused or held package reached the profile.
        QCOMPARE(vezedtest::entriesUnder(m_profile), profileBefore);
        QCOMPARE(vezedtest::readText(m_profile + "/projdesc.xml"), storedBefore);
        if (firstInstall) {
            QVERIFY(!QFileInfo::exists(m_profile + "/qml"));
        } else {
            QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.2\n"));
        }
        if (binding == Binding::DigestMissing) {
            QCOMPARE(m_server->responses() - responsesBefore, 2u); // the descriptor and its signature
            QCOMPARE(projectDone.count(), 0);
        }
        // Refused rows end here. Held rows go on to the operator's confirmation.
        if (!held) {
            QVERIFY(log.contains("refused"));
            return;
        }
        QCOMPARE(projectDone.count(), 0);
        // The operator's word installs it, as a downgrade's does.
        downloader.confirmDowngrade();
        QVERIFY(QTest::qWaitFor([&] { return !downloader.getRunning(); }, 20000));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QVERIFY(!downloader.getDowngradePending());
        // The prefix covers both the 5.1.2 rebuild and 5.1.1.
        QVERIFY(vezedtest::readText(m_profile + "/qml/main.qml").startsWith("// 5.1."));
    }

    // The record belongs to the key, not to how its text is written: a profile holding the
    // whole ".pub" file (or the key line with other spacing) keeps its record across runs, so
    // an older signed descriptor sent to a profile whose project is gone is still held.
    void recordHoldsWhateverFormTheKeyIsWrittenIn_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::newRow("the key line") << m_publisherKey;
        // The whole .pub file: an untrusted comment line carrying the key id, then the key line.
        QTest::newRow("the whole .pub file") << "untrusted comment: minisign public key " +
                                                    vezed::PublisherKey().keyId(m_publisherKey) + "\n" +
                                                    m_publisherKey + "\n";
        QTest::newRow("the key line with spaces around") << "  " + m_publisherKey + " \n";
    }

    void recordHoldsWhateverFormTheKeyIsWrittenIn()
    {
        QFETCH(QString, keyText);
        UserProjectDownloader downloader;
        configure(downloader);
        // The key text goes in exactly as the row writes it.
        downloader.setPublisherKey(keyText);
        QVERIFY(publishDescriptorSignedAt(stableDescriptor("5.1.2.0", publishStable("// 5.1.2\n")), BASE_TIME));
        QVERIFY(runToEnd(downloader));
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// 5.1.2\n"));

        // This turns the second run into a first install, with only the other profile files left
        // to remember what was taken.
        QVERIFY(QDir(m_profile + "/qml").removeRecursively());
        QVERIFY(QFile::remove(m_profile + "/projdesc.xml"));
        QFile::remove(m_profile + "/projdesc.xml.previous");
        QDir(m_profile + "/qml.previous").removeRecursively();
        QVERIFY(publishDescriptorSignedAt(stableDescriptor("5.1.1.0", publishStable("// 5.1.1\n")), BASE_TIME - 60));
        QVERIFY(runToEnd(downloader));

        QVERIFY(downloader.getReplaySuspected());
        QVERIFY(downloader.getDowngradePending());
        // Nothing is installed while the run is held.
        QVERIFY(!QFileInfo::exists(m_profile + "/qml"));
    }

    // Without a key the digest an entry names is still held to the package (a mix-up on the
    // server is caught all the same); an entry without one installs as before.
    void withoutAKeyAWrongDigestIsStillRefused()
    {
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        const QByteArray digest = publishStable("// published\n");
        // The entry names 64 'a' characters as its digest, which no published package has, and no
        // key is set.
        vezedtest::writeText(m_root + "/projects/demo.xml", stableDescriptor("5.1.2.0", QByteArray(64, 'a')));
        UserProjectDownloader downloader;
        configure(downloader);
        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID);
        QCOMPARE(downloader.getPackageRefusal(), UserProjectDownloader::PACKAGEREFUSAL_NOT_BOUND);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
        QCOMPARE(leftInTemp(), QStringList());

        // The uppercase form of the right digest is accepted, so the comparison ignores case.
        vezedtest::writeText(m_root + "/projects/demo.xml", stableDescriptor("5.1.2.0", digest.toUpper()));
        QVERIFY(runToEnd(downloader));
        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_OK);
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// published\n"));
    }

    // A package of zeros that inflates past the cap is refused while it unpacks: what was
    // written is gone, the installed project stays, and the page can say why.
    void packageBeyondTheUnpackCapKeepsTheProject()
    {
        vezedtest::writeText(m_profile + "/qml/main.qml", "// installed\n");
        vezedtest::writeText(m_root + "/projects/demo.xml", descriptor(m_base, {"5.1.2.0"}));
        // Two 4 MiB files of zeros compress to under 128 KiB, well below the download cap, but
        // unpack to 8 MiB, past the 1 MiB unpack limit set below.
        const std::string zeros(4 * 1024 * 1024, '\0');
        vezedtest::writeZip((m_root + "/projects/demo-5.1.2.0.zip").toStdString(),
                            {{"main.qml", "// bomb\n"}, {"a.bin", zeros}, {"b.bin", zeros}});
        QVERIFY(QFileInfo(m_root + "/projects/demo-5.1.2.0.zip").size() < 128 * 1024);
        vezedtest::LogCapture log(common::LogLevel::Warning);
        UserProjectDownloader downloader;
        configure(downloader);
        // The limit starts at the default before the test lowers it.
        QCOMPARE(downloader.getUnpackLimit(), UserProjectDownloader::DEFAULT_UNPACK_LIMIT);
        downloader.setUnpackLimit(1024 * 1024);

        QVERIFY(runToEnd(downloader));

        QCOMPARE(downloader.getDownloadManager()->getStatus(), DownloadManager::DOWNLOADSTATUS_TOO_LARGE);
        QCOMPARE(downloader.getPackageRefusal(), UserProjectDownloader::PACKAGEREFUSAL_TOO_LARGE);
        // 1048576 is the 1024 × 1024 set above.
        QVERIFY(log.contains("beyond the limit of 1048576 bytes"));
        QCOMPARE(vezedtest::entriesUnder(m_profile + "/qml"), QStringList{"main.qml"});
        QCOMPARE(vezedtest::readText(m_profile + "/qml/main.qml"), QString("// installed\n"));
        // No stored descriptor is written when unpacking is refused.
        QVERIFY(!QFileInfo::exists(m_profile + "/projdesc.xml"));
        QCOMPARE(leftInTemp(), QStringList());
    }
};

// The tests run without a GUI, and the .moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(UserProjectDownloaderTest)
#include "UserProjectDownloaderTest.moc"
