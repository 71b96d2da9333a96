// A freshly installed project that does not load gives way to the one it replaced: the
// previous project is kept beside the new one until the new one has loaded, and brought back,
// with a Warning, when the new one fails (its global data, or its main page). Run with
// "global" or "main" for the part of the new project that is broken.
#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileConfig.h"
#include "vezed/projects/PreviousProject.h"

#include "FileBytes.h"
#include "ProgramChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

using vezedtest::check;
using vezedtest::finishChecks;
using vezedtest::readBytes;
using vezedtest::writeBytes;

int main(int argc, char **argv)
{
    const bool brokenMain = argc > 1 && std::strcmp(argv[1], "main") == 0;
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());
    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    int exitCode = -1;
    {
        int systemArgc = 1;
        vezed::System system(systemArgc, argv);
        const QString logPath = workingDirectory.filePath("vezed.log");
        system.getConfig()->setLogLevel("Info");
        system.getConfig()->setLogSink("File");
        system.getConfig()->setLogParam(logPath);

        vezed::profiles::ProfileConfig profile;
        profile.setVxServerHostName("127.0.0.1");
        profile.setVxServerPortNumber("1");          // nothing answers; the load does not need it
        profile.setDiscoveryCommunicationTimeout(0); // no discovery query leaves the machine
        check(profile.save("plant"), "profile saved");

        // The project the update replaced, kept as the package extractor keeps it.
        const vezed::PreviousProject previous(profile.getProjectLocalDir());
        const QString kept = previous.path();
        check(writeBytes(kept + "/main.qml", "import QtQuick\nItem { objectName: \"previousMainPage\" }\n") &&
                  writeBytes(kept + "/global.qml", "import QtQuick\nItem {}\n") &&
                  writeBytes(profile.getProjectDescFileLocalPath() + ".previous", "descriptor of the previous"),
              "previous project and its descriptor written");
        // The new one, broken in one part.
        check(writeBytes(profile.getMainProjectFilePath(),
                         brokenMain ? "import QtQuick\nItem { this is not qml }\n"
                                    : "import QtQuick\nItem { objectName: \"newMainPage\" }\n") &&
                  writeBytes(profile.getGlobalDataProjectFilePath(),
                             brokenMain ? "import QtQuick\nItem {}\n" : "import QtQuick\nItem { this is not qml }\n") &&
                  writeBytes(profile.getProjectDescFileLocalPath(), "descriptor of the new"),
              "new, broken project and its descriptor written");

        system.getConfig()->setCurrentLanguage("en");
        system.getConfig()->setCurrentProfileName("plant");
        system.getConfig()->saveSettings();
        QTimer::singleShot(1500, &system, [&system, &previous, &profile, logPath] {
            check(!previous.exists(), "the kept project is in place again, not beside it");
            check(readBytes(profile.getMainProjectFilePath()).contains("previousMainPage"),
                  "the previous project's main page is the project's again");
            check(system.getCurrentProfileConfig() != nullptr, "the previous project is loaded");
            check(readBytes(profile.getProjectDescFileLocalPath()) == "descriptor of the previous" &&
                      !QFile::exists(profile.getProjectDescFileLocalPath() + ".previous"),
                  "the descriptor that names it is back too");
            const QQuickItem *root = system.getMainView()->rootObject();
            const QObject *shown = root != nullptr ? root->findChild<QObject *>("previousMainPage") : nullptr;
            check(shown != nullptr, "the previous project's main page is shown");
            check(readBytes(logPath).contains("the project installed last for profile plant"),
                  "a Warning says the previous project was put back");
            const QObject *banner = root != nullptr ? root->findChild<QObject *>("projectRestoredBanner") : nullptr;
            check(system.getVeZED()->getProjectRestored() && banner != nullptr && banner->property("visible").toBool(),
                  "the operator is told on the root page");
            QCoreApplication::quit();
        });
        QTimer::singleShot(30000, &system, [] {
            check(false, "test ended within 30 s");
            QCoreApplication::exit(3);
        });
        exitCode = system.run();
    }
    check(exitCode == 0, "exit code 0");
    return finishChecks();
}
