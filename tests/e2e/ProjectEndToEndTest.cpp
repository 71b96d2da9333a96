// The first full road, in process: the simulator serves the protocol and the update tree; a
// profile is saved, the project downloader fetches the descriptor and the newest package,
// the program starts with that profile current, loads the project, and the values on its page
// follow the simulator while a value written from the page reaches it. Saves a screenshot of
// the loaded page (arguments: artifacts directory, update tree made by the build).
#include "Simulator.h"

#include "vezed/app/MessageHandler.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/app/System.h"
#include "vezed/projects/UserProjectDownloader.h"
#include "vezed/app/VeZedPlugin.h"

#include "common/utils/Curl.h"

#include "EventLoopWait.h"
#include "ProgramChecks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using vezedtest::check;
using vezedtest::waitUntil;
using vezedtest::finishChecks;

namespace {

// The build's update tree with the package addresses moved to the server's real port.
bool publishUpdateTree(const QString &from, const QString &to, std::uint16_t port)
{
    QDir().mkpath(to + "/projects");
    QFile descriptor(from + "/projects/demo-5.1.2.xml");
    if (!descriptor.open(QIODevice::ReadOnly) ||
        !QFile::copy(from + "/projects/demo-5.1.2.0.zip", to + "/projects/demo-5.1.2.0.zip")) {
        return false;
    }
    QByteArray text = descriptor.readAll();
    text.replace("127.0.0.1:8080", "127.0.0.1:" + QByteArray::number(port));
    QFile published(to + "/projects/demo-5.1.2.xml");
    return published.open(QIODevice::WriteOnly) && published.write(text) == text.size();
}

QObject *projectPage(vezed::System &system)
{
    const auto view = system.getMainView();
    if (!view || !view->rootObject()) {
        return nullptr;
    }
    auto *loader = view->rootObject()->findChild<QObject *>("pageLoader");
    return loader ? loader->property("item").value<QObject *>() : nullptr;
}

QVariant pageValue(vezed::System &system, const char *variable)
{
    QObject *page = projectPage(system);
    QObject *element = page ? page->findChild<QObject *>(variable) : nullptr;
    return element ? element->property("value") : QVariant();
}

} // namespace

int main(int argc, char **argv)
{
    const QString artifacts = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString buildTree = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(artifacts);
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());
    const QString updateRoot = workingDirectory.path() + "/update-tree";
    QDir().mkpath(updateRoot);

    vezudesim::SimConfig config = vezudesim::parseSimConfig(R"({"demo": true, "port": 0, "discovery": {"port": 0}})");
    config.updateRoot = updateRoot.toStdString();
    config.updatePort = 0;
    vezudesim::Simulator simulator(config);
    simulator.start();
    if (!check(publishUpdateTree(buildTree, updateRoot, simulator.updateServer()->port()), "update tree published")) {
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(simulator.updateServer()->port());

    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    const common::utils::Curl curl(common::utils::CF_CURL_GLOBAL_ALL);
    int exitCode = -1;
    {
        vezed::System system(argc, argv);

        // The operator's profile: this server, the demo project from its update tree.
        vezed::profiles::ProfileConfig profile;
        profile.setVxServerHostName("127.0.0.1");
        profile.setVxServerPortNumber(QString::number(simulator.port()));
        profile.setVxServerCommunicationInterval(200);
        profile.setDiscoveryCommunicationTimeout(0); // no discovery query leaves the machine
        profile.setProjectDescFileUrl(base + "/projects/demo-5.1.2.xml");
        profile.setSelectedProjectName("demo");
        check(profile.save("plant"), "profile saved");

        vezed::UserProjectDownloader downloader;
        downloader.setDescriptorUrl(profile.getProjectDescFileUrl());
        downloader.setDescriptorLocalPath(profile.getProjectDescFileLocalPath());
        downloader.setProjectLocalDir(profile.getProjectLocalDir());
        downloader.setProjectName(profile.getSelectedProjectName());
        downloader.download();
        check(waitUntil([&] { return !downloader.getRunning(); }, 30000), "project downloaded within 30 s");
        check(downloader.getDownloadManager()->getStatus() == vezed::DownloadManager::DOWNLOADSTATUS_OK,
              "download status OK");
        check(downloader.getProjectUrl() == base + "/projects/demo-5.1.2.0.zip", "the newest version was chosen");
        check(QFile::exists(profile.getMainProjectFilePath()), "main.qml unpacked into the profile");

        system.getConfig()->setCurrentLanguage("en");
        system.getConfig()->setCurrentProfileName("plant");
        system.getConfig()->saveSettings();

        QTimer::singleShot(0, &system, [&system, &simulator, &artifacts] {
            QObject *page = nullptr;
            check(waitUntil([&] { return (page = projectPage(system)) != nullptr; }, 10000), "project page shown");
            check(page && page->objectName() == "demoMainPage", "the project's main page is in the loader");
            check(system.getCurrentProfileConfig() != nullptr, "the profile is current");

            // The pump model fills the tank; the page shows each new level.
            check(waitUntil([&] { return pageValue(system, "level").isValid(); }, 10000), "level received");
            const QVariant first = pageValue(system, "level");
            check(waitUntil([&] { return pageValue(system, "level") != first; }, 10000), "level follows the model");
            // Held still (no inflow at once, no drain), the level stays where it is; the page
            // must come to show exactly that value.
            vezudesim::VariableTable &variables = simulator.variables();
            check(variables.write("Simulation.Pump.inertia", "1") == vezudesim::WriteResult::OK &&
                      variables.write("Simulation.Pump.resistance", "0") == vezudesim::WriteResult::OK &&
                      variables.write("Simulation.Pump.enabled", "0") == vezudesim::WriteResult::OK,
                  "pump model held still");
            const auto heldLevel = variables.read("Simulation.Pump.out.value");
            check(heldLevel.has_value(), "server reports the held level");
            const int expectedLevel = heldLevel ? std::stoi(*heldLevel) : -1;
            check(waitUntil([&] { return pageValue(system, "level").toInt() == expectedLevel; }, 30000),
                  "page shows the server's held level");
            check(variables.read("Simulation.Pump.out.value") == heldLevel, "the held level did not move");

            // A value written from the page reaches the server.
            QMetaObject::invokeMethod(page, "setDemand", Q_ARG(QVariant, QVariant(850)));
            check(waitUntil([&] { return simulator.variables().read("Simulation.Pump.demand.out.value") == "850"; },
                            10000),
                  "demand written from QML reached the server");
            check(system.getVeZED()->getNumberOfCommunicationSuccesses() > 0, "status object counts successes");

            const QImage shot = system.getMainView()->grabWindow();
            const QString path = artifacts + "/vezed-project-page.png";
            check(!shot.isNull() && shot.save(path), "screenshot saved");
            std::printf("screenshot: %s\n", qPrintable(path));

            // Tearing down twice is harmless.
            check(system.handleUserProject(false) && system.handleUserProject(false), "tear-down twice returns true");
            check(system.getCurrentProfileConfig() == nullptr, "no current profile after tear-down");
            QCoreApplication::quit();
        });
        QTimer::singleShot(90000, &system, [] {
            check(false, "test ended within 90 s");
            QCoreApplication::exit(3);
        });
        exitCode = system.run();
    }
    simulator.stop();
    check(exitCode == 0, "exit code 0");
    return finishChecks();
}
