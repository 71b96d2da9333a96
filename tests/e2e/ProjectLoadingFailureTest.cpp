// Loading a project that cannot be put into service: a global.qml that does not compile
// makes the load fail with its error record, and the program goes on to the settings wizard.
// Also: tearing down twice is harmless, and a profile that does not exist loads nothing.
#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/profiles/ProfileConfig.h"

#include "FileBytes.h"
#include "ProgramChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

using vezedtest::check;
using vezedtest::finishChecks;
using vezedtest::writeBytes;

int main(int argc, char **argv)
{
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());
    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    int exitCode = -1;
    {
        vezed::System system(argc, argv);
        // The program sets up its own log from the settings at every load.
        const QString logPath = workingDirectory.filePath("vezed.log");
        system.getConfig()->setLogLevel("Debug");
        system.getConfig()->setLogSink("File");
        system.getConfig()->setLogParam(logPath);

        vezed::profiles::ProfileConfig profile;
        profile.setVxServerHostName("127.0.0.1");
        profile.setVxServerPortNumber("1");          // nothing answers; the load does not need it
        profile.setDiscoveryCommunicationTimeout(0); // no discovery query leaves the machine
        check(profile.save("broken"), "profile saved");
        check(writeBytes(profile.getMainProjectFilePath(), "import QtQuick\nItem {}\n"), "main.qml written");
        check(writeBytes(profile.getGlobalDataProjectFilePath(), "import QtQuick\nItem { this is not qml }\n"),
              "broken global.qml written");

        system.getConfig()->setCurrentLanguage("en");
        system.getConfig()->setCurrentProfileName("missing");
        check(!system.handleUserProject(true), "a profile that does not exist loads nothing");
        check(system.handleUserProject(false) && system.handleUserProject(false), "tear-down twice returns true");

        system.getConfig()->setCurrentProfileName("broken");
        system.getConfig()->saveSettings();
        QTimer::singleShot(300, &system, [&system, logPath] {
            QFile log(logPath);
            const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            const qsizetype at = text.indexOf("handleUserProject error: ");
            check(at >= 0 && text.indexOf("unable to load user global data qml file ", at) > at,
                  "the failed load is recorded with the global data file");
            check(system.getUndoManager()->getSource() == QUrl("qrc:///VeZED/ProfilesManagementWizardPage.qml"),
                  "the program went on to the settings wizard");
            check(system.getCurrentProfileConfig() == nullptr, "entering the wizard tore the project down");
            check(!system.handleUserProject(true) && system.getCurrentProfileConfig() == nullptr,
                  "a load failing again leaves no profile loaded");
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
