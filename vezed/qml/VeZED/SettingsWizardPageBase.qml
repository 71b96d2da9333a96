import QtQuick
import VeZED

// The background every wizard page stands on. The signals are declared for pages that want
// to name them; the pages switch through the undo manager instead.
Rectangle {
    id: page

    signal changePage(string src)
    signal ok()
    signal quit()
    signal goBack()
    signal goForward()
    signal setBackButtonWizardPage(string src)
    signal setForwardButtonWizardPage(string src)

    gradient: Gradient {
        GradientStop { position: VxQmlDefs.settingsFormGradientPos1; color: VxQmlDefs.settingsFormColorG1 }
        GradientStop { position: VxQmlDefs.settingsFormGradientPos2; color: VxQmlDefs.settingsFormColorG2 }
        GradientStop { position: VxQmlDefs.settingsFormGradientPos3; color: VxQmlDefs.settingsFormColorG3 }
    }
}
