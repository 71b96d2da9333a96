// The program's first start in an empty working directory, in process: the directory tree
// and the settings file appear, the root page is shown, and the program ends cleanly when
// the operator goes back from the first page. Saves a screenshot of the window as a test
// artifact (first argument: the artifacts directory).
#include "vezed/app/MessageHandler.h"
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"

#include "ProgramChecks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using vezedtest::check;
using vezedtest::finishChecks;

namespace {

int lineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    return static_cast<int>(file.readAll().count('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    const QString artifacts = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(artifacts);
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());

    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    int exitCode = -1;
    {
        vezed::System system(argc, argv);
        QTimer::singleShot(500, &system, [&system, &artifacts] {
            check(lineCount("config.qml") == 13, "config.qml written with its 13 lines");
            check(QDir("temp").exists() && QDir("lang").exists(), "temp and lang created");
            check(!QDir("profiles").exists(), "profiles not created before a profile is saved");
            const auto view = system.getMainView();
            check(view && view->status() == QQuickView::Ready && view->rootObject() != nullptr, "root page shown");
            check(view && view->rootObject()->findChild<QQuickItem *>("pageLoader") != nullptr, "page loader present");
            check(system.getUndoManager()->getSource() == QUrl("qrc:///VeZED/LanguageSettingsWizardPage.qml"),
                  "first start asks for the language");
            if (view) {
                const QImage shot = view->grabWindow();
                const QString path = artifacts + "/vezed-first-start.png";
                check(!shot.isNull() && shot.save(path), "screenshot saved");
                std::printf("screenshot: %s\n", qPrintable(path));
            }
            system.getUndoManager()->pop(); // back from the first page ends the program
        });
        QTimer::singleShot(15000, &system, [] {
            check(false, "program ended within 15 s");
            QCoreApplication::exit(3);
        });
        exitCode = system.run();
    }
    check(exitCode == 0, "exit code 0");
    return finishChecks();
}
