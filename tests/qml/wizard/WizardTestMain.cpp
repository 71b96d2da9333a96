// The settings wizard's pages, each loaded on its own by QML test cases. They run inside a real
// application object, started in a temporary working directory, because the pages reach the
// status object, the settings, the navigator and the undo manager through it.
#include "vezed/app/System.h"
#include "vezed/app/VeZedPlugin.h"

#include "WorkingDirectory.h"

#include <QtQuickTest>

int main(int argc, char **argv)
{
    vezedtest::WorkingDirectory workingDirectory;
    if (!workingDirectory.isValid()) {
        return 2;
    }
    vezed::VeZedPlugin::regTypes("VeZED", false);
    vezed::System system(argc, argv);
    return quick_test_main(argc, argv, "vezed_wizard", VEZED_WIZARD_TEST_DIR);
}
