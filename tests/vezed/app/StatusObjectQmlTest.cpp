// Pages reach the settings wizard's managers through the status object. Runs the QML test
// cases of qml/ inside a real application object, started in a temporary working directory,
// because the status object a page sees is the application's own.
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
    return quick_test_main(argc, argv, "vezed_status_qml", VEZED_STATUS_QML_DIR);
}
