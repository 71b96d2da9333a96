// The language page with a hostile German language pack installed the way the program installs
// any pack: copied into the language directory and chosen in the settings. The pack's own texts
// show, but the security texts keep the program's own German.
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"
#include "vezed/support/Paths.h"

#include "WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QtQuickTest>

int main(int argc, char **argv)
{
    vezedtest::WorkingDirectory workingDirectory;
    if (!workingDirectory.isValid()) {
        return 2;
    }
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(argc, argv);
    // Nothing leaves the machine: the page fetches the pack from a port where no one listens.
    system.getConfig()->setLanguagesPackageRemoteUrl(QStringLiteral("http://127.0.0.1:9/lang.zip"));
    const QString langDir = vezed::getLangDirectoryPath();
    if (!QDir().mkpath(langDir) ||
        !QFile::copy(QStringLiteral(VEZED_HOSTILE_PACK), QDir(langDir).filePath(QStringLiteral("de.qm")))) {
        return 2;
    }
    system.getConfig()->setCurrentLanguage(QStringLiteral("de"));
    return quick_test_main(argc, argv, "vezed_hostile_language_pack", VEZED_QUICK_TEST_DIR);
}
