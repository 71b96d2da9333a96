// The first full road, in process: the simulator serves the protocol and the update tree; a
// profile is saved, the project downloader fetches the descriptor and the newest package (the
// reference project), the program starts with that profile current, loads the project, and
// the values on its pages follow the simulator while the source power typed on the
// visualisation page reaches it; once the simulator stops, the pages show their values stale.
// Saves screenshots of the loaded pages (arguments: artifacts directory, update tree made by
// the build).
#include "Simulator.h"

#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/connection/Variable.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/projects/UserProjectDownloader.h"

#include "common/utils/Curl.h"

#include "EventLoopWait.h"
#include "ProgramChecks.h"
#include "WindowOperator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using vezeddemo::findItem;
using vezedtest::check;
using vezedtest::finishChecks;
using vezedtest::waitUntil;

namespace {

// The build's update tree with the package addresses moved to the server's real port.
bool publishUpdateTree(const QString &from, const QString &to, std::uint16_t port)
{
    QDir().mkpath(to + "/projects");
    QFile descriptor(from + "/projects/demo-5.1.2.xml");
    if (!descriptor.open(QIODevice::ReadOnly) ||
        !QFile::copy(from + "/projects/demo-5.1.2.zip", to + "/projects/demo-5.1.2.zip")) {
        return false;
    }
    QByteArray text = descriptor.readAll();
    text.replace("127.0.0.1:8080", "127.0.0.1:" + QByteArray::number(port));
    QFile published(to + "/projects/demo-5.1.2.xml");
    return published.open(QIODevice::WriteOnly) && published.write(text) == text.size();
}

// The project's entry page (main.qml) is the page the root page shows.
QQuickItem *projectMain(vezed::System &system)
{
    return vezeddemo::WindowOperator(system).page();
}

// The project page the entry page shows.
QQuickItem *projectPage(vezed::System &system)
{
    QQuickItem *loader = findItem(projectMain(system), "demoPageLoader");
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

bool projectPageShown(vezed::System &system, const char *name)
{
    QQuickItem *page = projectPage(system);
    return page != nullptr && page->objectName() == QLatin1String(name);
}

// A server variable as the entry page declares it.
QVariant projectValue(vezed::System &system, const char *variable)
{
    QQuickItem *main = projectMain(system);
    QObject *element = main ? main->findChild<QObject *>(variable) : nullptr;
    return element ? element->property("value") : QVariant();
}

bool allSynchronized(vezed::System &system)
{
    QQuickItem *main = projectMain(system);
    const QList<vezed::Variable *> elements =
        main ? main->findChildren<vezed::Variable *>() : QList<vezed::Variable *>();
    return elements.size() == 13 && std::all_of(elements.begin(), elements.end(), [](const vezed::Variable *element) {
               return element->getState() == vezed::Variable::STATE_SYNCHRONIZED;
           });
}

// An operator's click on a control of the shown project page, once it has its place.
bool click(vezed::System &system, const char *name)
{
    QQuickItem *target = nullptr;
    return waitUntil([&] { return (target = findItem(projectPage(system), name)) != nullptr && target->width() > 0; },
                     10000) &&
           vezeddemo::WindowOperator(system).click(target);
}

void screenshot(vezed::System &system, const QString &artifacts, const QString &name)
{
    const QImage shot = system.getMainView()->grabWindow();
    const QString path = artifacts + "/" + name;
    check(!shot.isNull() && shot.save(path), qPrintable("screenshot " + name + " saved"));
    std::printf("screenshot: %s\n", qPrintable(path));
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
        check(downloader.getProjectUrl() == base + "/projects/demo-5.1.2.zip", "the newest version was chosen");
        check(QFile::exists(profile.getMainProjectFilePath()), "main.qml unpacked into the profile");

        system.getConfig()->setCurrentLanguage("en");
        system.getConfig()->setCurrentProfileName("plant");
        system.getConfig()->saveSettings();

        // The plant's settings as the server has them before the project is loaded; the demo
        // plant runs, so a project that wrote zeros would change most of them.
        std::vector<std::pair<std::string, std::optional<std::string>>> settingsBeforeLoading;
        for (const char *name :
             {"Simulation.Pump.enabled", "Simulation.Pump.out.max", "Simulation.Pump.out.min",
              "Simulation.Pump.demand.out.value", "Simulation.Pump.hysteresis", "Simulation.Pump.inertia",
              "Simulation.Pump.resistance", "Simulation.Pump.src.power"}) {
            settingsBeforeLoading.emplace_back(name, simulator.variables().read(name));
        }
        check(settingsBeforeLoading.front().second == "1" && settingsBeforeLoading[1].second != "0",
              "the plant runs before the project is loaded");

        QTimer::singleShot(0, &system, [&system, &simulator, &artifacts, &settingsBeforeLoading] {
            check(waitUntil([&] { return projectPageShown(system, "demoMainPage"); }, 10000),
                  "the project's start page is shown");
            QQuickItem *main = projectMain(system);
            check(main && main->objectName() == "demoProjectMain", "the project's entry page is in the loader");
            check(system.getCurrentProfileConfig() != nullptr, "the profile is current");

            // Opening the panel must not change the plant: the project gives its variables no
            // initial value (which would be a write), so once every variable of the entry page
            // is in step with the server, the plant's settings are still the ones it had.
            check(waitUntil([&] { return allSynchronized(system); }, 10000), "the project's variables synchronised");
            vezudesim::VariableTable &variables = simulator.variables();
            for (const auto &[name, before] : settingsBeforeLoading) {
                check(variables.read(name) == before,
                      qPrintable("the project left " + QString::fromStdString(name) + " as it was"));
            }

            // The pump model fills the tank; the project shows each new level.
            check(waitUntil([&] { return projectValue(system, "outValue").toInt() > 0; }, 10000), "level received");
            const QVariant first = projectValue(system, "outValue");
            check(waitUntil([&] { return projectValue(system, "outValue") != first; }, 10000),
                  "level follows the model");
            // Held still (no inflow at once, no drain), the level stays where it is; the page
            // must come to show exactly that value.
            check(variables.write("Simulation.Pump.inertia", "1") == vezudesim::WriteResult::OK &&
                      variables.write("Simulation.Pump.resistance", "0") == vezudesim::WriteResult::OK &&
                      variables.write("Simulation.Pump.enabled", "0") == vezudesim::WriteResult::OK,
                  "pump model held still");
            const auto heldLevel = variables.read("Simulation.Pump.out.value");
            check(heldLevel.has_value(), "server reports the held level");
            const int expectedLevel = heldLevel ? std::stoi(*heldLevel) : -1;
            check(waitUntil([&] { return projectValue(system, "outValue").toInt() == expectedLevel; }, 30000),
                  "page shows the server's held level");
            check(variables.read("Simulation.Pump.out.value") == heldLevel, "the held level did not move");
            check(system.getVeZED()->getNumberOfCommunicationSuccesses() > 0, "status object counts successes");
            screenshot(system, artifacts, "vezed-project-page.png");

            // The visualisation page: the source power typed in reaches the server.
            check(click(system, "visualizationButton"), "visualisation button clicked");
            check(waitUntil([&] { return projectPageShown(system, "demoVisualizationPage"); }, 10000),
                  "the visualisation page is shown");
            // A range other than 0..1000, where parts per thousand and the level would be the
            // same number whether the page scaled or not.
            check(variables.write("Simulation.Pump.out.max", "4000") == vezudesim::WriteResult::OK,
                  "the level's range widened to 4000");
            const auto levelMin = variables.read("Simulation.Pump.out.min");
            const double minimum = levelMin ? std::stod(*levelMin) : 0.0;
            const double expectedPermille = (expectedLevel - minimum) * 1000.0 / (4000.0 - minimum);
            QQuickItem *tank = findItem(projectPage(system), "tank");
            check(tank &&
                      waitUntil(
                          [&] { return std::abs(tank->property("fillPermille").toDouble() - expectedPermille) < 0.5; },
                          10000),
                  "the tank shows the held level in parts per thousand of its range");
            check(vezeddemo::WindowOperator(system).type("sourcePowerField", "42"),
                  "42 typed into the source power field");
            check(click(system, "sourcePowerButton"), "source power button clicked");
            check(waitUntil([&] { return variables.read("Simulation.Pump.src.power") == "42"; }, 10000),
                  "the typed source power reached the server");
            screenshot(system, artifacts, "vezed-project-visualization.png");

            // The other pages, through the start page, each shown once.
            for (const auto &[button, page, shot] :
                 {std::tuple{"statisticsButton", "demoStatisticsPage", "vezed-project-statistics.png"},
                  std::tuple{"chartsButton", "demoChartsPage", "vezed-project-charts.png"},
                  std::tuple{"profileButton", "demoProfilePage", "vezed-project-profile.png"}}) {
                check(click(system, "backButton") &&
                          waitUntil([&] { return projectPageShown(system, "demoMainPage"); }, 10000),
                      "back on the start page");
                const bool shown =
                    click(system, button) && waitUntil([&] { return projectPageShown(system, page); }, 10000);
                check(shown, qPrintable(QString("page shown: ") + page));
                if (QQuickItem *chart = shown ? findItem(projectPage(system), "levelChart") : nullptr) {
                    // The canvas draws on a later frame; the picture should show it (a picture
                    // without it is no failure of the program, so this only waits).
                    QSignalSpy painted(chart, SIGNAL(painted()));
                    painted.wait(5000);
                }
                screenshot(system, artifacts, shot);
            }
            // The profile page, shown last, reads the downloaded project's record.
            const auto shownText = [&](const char *name) {
                QQuickItem *label = findItem(projectPage(system), name);
                return label ? label->property("text").toString() : QString();
            };
            check(shownText("profileNameText") == "plant" && shownText("projectNameText") == "demo",
                  "the profile page names the profile and its project");
            check(shownText("projectVersionText") == "5.1.2" && shownText("projectAuthorText") == "VeZED Automation",
                  qPrintable("the profile page shows the project's version and author: " +
                             shownText("projectVersionText")));

            // The server stops: from the first failed exchange the banner says since when the
            // values are stale, and the visualisation draws them grey with their age; the
            // picture of it is the one the README shows.
            check(click(system, "backButton") &&
                      waitUntil([&] { return projectPageShown(system, "demoMainPage"); }, 10000) &&
                      click(system, "visualizationButton") &&
                      waitUntil([&] { return projectPageShown(system, "demoVisualizationPage"); }, 10000),
                  "the visualisation page is shown again");
            simulator.stop();
            check(waitUntil([&] { return system.getVeZED()->getCommunicationLost(); }, 10000),
                  "communication lost once the server stopped");
            QQuickItem *banner = findItem(projectMain(system), "communicationBanner");
            check(banner && waitUntil([&] { return banner->isVisible(); }, 1000), "the banner shows");
            QQuickItem *levelNote = findItem(projectPage(system), "levelQualityNote");
            check(levelNote && waitUntil([&] { return levelNote->property("ageSeconds").toInt() >= 5; }, 15000),
                  "the level is shown stale, with its age");
            QQuickItem *staleTank = findItem(projectPage(system), "tank");
            check(staleTank && staleTank->property("stale").toBool(), "the tank is drawn grey");
            screenshot(system, artifacts, "vezed-project-stale.png");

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
