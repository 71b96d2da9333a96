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
#include <QQmlEngine>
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

QString pageTitle(const vezed::System &system)
{
    const auto view = system.getMainView();
    const auto *title = view && view->rootObject() ? view->rootObject()->findChild<QObject *>("titleLabel") : nullptr;
    return title != nullptr ? title->property("text").toString() : QString();
}

// Choosing a language changes the shown page's texts at once, and English brings the
// sources back.
void checkLanguageSwitchesAtOnce(vezed::System &system)
{
    for (const char *language : {"de", "pl"}) {
        const QString file = QString::fromLatin1(language) + ".qm";
        QFile::remove("lang/" + file);
        check(QFile::copy(QStringLiteral(VEZED_QM_DIR) + "/" + file, "lang/" + file), "translation copied");
    }
    const struct {
        const char *language;
        QString title;
    } cases[] = {
        {"en", QStringLiteral("Language Selection")},
        {"de", QStringLiteral("Sprachauswahl")},
        {"pl", QString::fromUtf8("Wybór języka")},
        {"en", QStringLiteral("Language Selection")},
    };
    for (const auto &row : cases) {
        system.getConfig()->setCurrentLanguage(QString::fromLatin1(row.language));
        const QString shown = pageTitle(system);
        check(shown == row.title, qPrintable(QString("language page title in %1: %2").arg(row.language, shown)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString artifacts = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(artifacts);
    QTemporaryDir workingDirectory;
    QDir::setCurrent(workingDirectory.path());

    // What a first save killed before its rename leaves behind; the start removes it.
    const QString unfinishedSave = "config.qml.saving-Ab12Cd";
    {
        QFile remains(unfinishedSave);
        check(remains.open(QIODevice::WriteOnly) && remains.write("import VeZED\n") > 0, "unfinished save made");
    }

    qInstallMessageHandler(vezed::msgHandler);
    vezed::VeZedPlugin::regTypes("VeZED", false);
    int exitCode = -1;
    {
        vezed::System system(argc, argv);
        check(!QFile::exists(unfinishedSave), "the remains of an unfinished save removed at the start");
        QTimer::singleShot(500, &system, [&system, &artifacts] {
            check(lineCount("config.qml") == 13, "config.qml written with its 13 lines");
            check(QDir("temp").exists() && QDir("lang").exists(), "temp and lang created");
            check(!QDir("profiles").exists(), "profiles not created before a profile is saved");
            const auto view = system.getMainView();
            check(view && view->status() == QQuickView::Ready && view->rootObject() != nullptr, "root page shown");
            check(view && view->rootObject()->findChild<QQuickItem *>("pageLoader") != nullptr, "page loader present");
            // Each engine built costs milliseconds of the start: the settings are read with the
            // engine the pages run in.
            check(view && view->engine() == system.getQmlEngine() &&
                      qmlEngine(system.getConfig().data()) == system.getQmlEngine(),
                  "settings read with the pages' engine");
            check(system.getUndoManager()->getSource() == QUrl("qrc:///VeZED/LanguageSettingsWizardPage.qml"),
                  "first start asks for the language");
            if (view) {
                const QImage shot = view->grabWindow();
                const QString path = artifacts + "/vezed-first-start.png";
                check(!shot.isNull() && shot.save(path), "screenshot saved");
                std::printf("screenshot: %s\n", qPrintable(path));
            }
            checkLanguageSwitchesAtOnce(system);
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
