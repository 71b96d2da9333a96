// A signed project road, in process: the simulator's update server serves a descriptor and a
// package signed by the minisign tool; the profile trusts the publisher's key. A package
// changed after signing is refused and the installed project still loads; an older version
// is installed only once the operator confirms it. (A new project that does not load gives
// way to the previous one: test_e2e_project_rollback.) Argument: the update tree made by the
// build, whose package is the project served here.
#include "UpdateServer.h"

#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/projects/UserProjectDownloader.h"

#include "common/utils/Curl.h"

#include "EventLoopWait.h"
#include "FileBytes.h"
#include "MinisignTool.h"
#include "ProgramChecks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using vezed::DownloadManager;
using vezedtest::check;
using vezedtest::finishChecks;
using vezedtest::readBytes;
using vezedtest::waitUntil;
using vezedtest::writeBytes;

namespace {

QByteArray digestOf(const QString &path)
{
    return QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256);
}

// Names the package's digest as the publisher's signing adds it: `package` is the file
// published at the entry's address.
QByteArray descriptor(const QString &base, const char *version, const QString &package)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeZedProjects Version=\"1.0\">\n"
                      "  <VeZedProject Name=\"demo\" PackageUrl=\"") +
           base.toUtf8() + "/projects/demo-" + version + ".zip\" Version=\"" + version + "\" Sha256=\"" +
           digestOf(package).toHex() +
           "\" Author=\"VeZED Automation\" CreationDT=\"2026-12-13 08:00:00\">\n"
           "    <Comment Lang=\"en\">Demo Project</Comment>\n  </VeZedProject>\n</VeZedProjects>\n";
}

// One run of the downloader to its end.
bool runDownload(vezed::UserProjectDownloader &downloader, bool confirmDowngrade = false)
{
    if (confirmDowngrade) {
        downloader.confirmDowngrade();
    } else {
        downloader.download();
    }
    return waitUntil([&] { return !downloader.getRunning(); }, 30000);
}

} // namespace

int main(int argc, char **argv)
{
    const QString buildTree = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());
    const QString updateRoot = workingDirectory.path() + "/update-tree";
    QDir().mkpath(updateRoot + "/projects");
    const QString package = updateRoot + "/projects/demo-5.1.2.zip";
    if (!check(QFile::copy(buildTree + "/projects/demo-5.1.2.zip", package), "package published")) {
        return finishChecks();
    }
    // The build's signing binds its descriptor to the package it publishes beside it.
    check(readBytes(buildTree + "/projects/demo-5.1.2.xml").contains("Sha256=\"" + digestOf(package).toHex() + "\""),
          "the build's descriptor names the digest of its package");

    vezudesim::UpdateServer server(updateRoot.toStdString(), "127.0.0.1", 0);
    server.start();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    // The publisher signs with the tool they already have.
    const vezedtest::MinisignTool minisign(workingDirectory.path() + "/keys");
    const QString key = minisign.makeKey("publisher");
    const QString descriptorFile = updateRoot + "/projects/demo.xml";
    check(!key.isEmpty() && writeBytes(descriptorFile, descriptor(base, "5.1.2", package)) &&
              minisign.sign("publisher", descriptorFile) && minisign.sign("publisher", package),
          "descriptor and package signed by the publisher");

    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_ALL);
    {
        int systemArgc = 1;
        vezed::System system(systemArgc, argv);

        vezed::profiles::ProfileConfig profile;
        profile.setVxServerHostName("127.0.0.1");
        profile.setVxServerPortNumber("1");          // nothing answers; loading does not need it
        profile.setDiscoveryCommunicationTimeout(0); // no discovery query leaves the machine
        profile.setProjectDescFileUrl(base + "/projects/demo.xml");
        profile.setSelectedProjectName("demo");
        profile.setProjectPublisherKey(key);
        check(profile.save("plant"), "profile saved with the publisher's key");

        vezed::UserProjectDownloader downloader;
        downloader.setDescriptorUrl(profile.getProjectDescFileUrl());
        downloader.setDescriptorLocalPath(profile.getProjectDescFileLocalPath());
        downloader.setProjectLocalDir(profile.getProjectLocalDir());
        downloader.setProjectName(profile.getSelectedProjectName());
        downloader.setPublisherKey(profile.getProjectPublisherKey());

        // Signed by the trusted publisher: installed, and the page can say by whom.
        check(runDownload(downloader), "first download ended");
        check(downloader.getDownloadManager()->getStatus() == DownloadManager::DOWNLOADSTATUS_OK,
              "the signed project is installed");
        check(downloader.getDownloadManager()->getSignatureState() == DownloadManager::SIGNATURESTATE_VERIFIED,
              "its signature verified");
        const QByteArray installed = digestOf(profile.getMainProjectFilePath());
        const QByteArray storedDescriptor = readBytes(profile.getProjectDescFileLocalPath());
        check(!installed.isEmpty() && !storedDescriptor.isEmpty(), "project and descriptor stored");

        // Someone on the path changes one byte of the package; its signature stays.
        QByteArray tampered = readBytes(package);
        tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
        check(writeBytes(package, tampered), "package changed after signing");
        check(runDownload(downloader), "download of the changed package ended");
        check(downloader.getDownloadManager()->getStatus() == DownloadManager::DOWNLOADSTATUS_SIGNATURE_INVALID,
              "the changed package is refused: signature invalid");
        check(digestOf(profile.getMainProjectFilePath()) == installed, "the installed project is unchanged");
        check(readBytes(profile.getProjectDescFileLocalPath()) == storedDescriptor,
              "the stored descriptor is unchanged");
        check(QDir("temp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
              "nothing of the refused package is left in temp/");

        system.getConfig()->setCurrentLanguage("en");
        system.getConfig()->setCurrentProfileName("plant");
        check(system.handleUserProject(true), "the installed project still loads");
        check(system.handleUserProject(false), "and is torn down again");

        // The publisher (or someone replaying an old, signed release) offers an older version.
        const QString older = updateRoot + "/projects/demo-5.1.1.zip";
        check(QFile::copy(buildTree + "/projects/demo-5.1.2.zip", older) &&
                  writeBytes(descriptorFile, descriptor(base, "5.1.1", older)) && minisign.sign("publisher", older) &&
                  minisign.sign("publisher", descriptorFile),
              "an older signed version published");
        check(runDownload(downloader), "download of the older version ended");
        check(downloader.getDowngradePending(), "the older version waits for the operator");
        check(downloader.getInstalledVersion() == "5.1.2" && downloader.getOfferedVersion() == "5.1.1",
              "installed and offered versions named");
        check(readBytes(profile.getProjectDescFileLocalPath()) == storedDescriptor,
              "nothing installed before the confirmation");
        check(runDownload(downloader, true), "confirmed download ended");
        check(downloader.getDownloadManager()->getStatus() == DownloadManager::DOWNLOADSTATUS_OK &&
                  !downloader.getDowngradePending(),
              "the older version is installed once confirmed");
        check(readBytes(profile.getProjectDescFileLocalPath()).contains("Version=\"5.1.1\""),
              "the stored descriptor names the installed older version");
    }
    server.stop();
    return finishChecks();
}
