// Runs the QML test cases of one folder inside a real application object, started in a
// temporary working directory, because the pages reach the status object, the settings, the
// navigator and the undo manager through it. Each target names its folder and test name, and
// may name a translation installed before any page opens, as after an operator chose that
// language.
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"

#include "WorkingDirectory.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtQuickTest>

int main(int argc, char **argv)
{
    vezedtest::WorkingDirectory workingDirectory;
    if (!workingDirectory.isValid()) {
        return 2;
    }
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(argc, argv);
#ifdef VEZED_QUICK_TEST_TRANSLATION
    QTranslator translator;
    if (!translator.load(QStringLiteral(VEZED_QUICK_TEST_TRANSLATION)) ||
        !QCoreApplication::installTranslator(&translator)) {
        return 2;
    }
#endif
    return quick_test_main(argc, argv, VEZED_QUICK_TEST_NAME, VEZED_QUICK_TEST_DIR);
}
