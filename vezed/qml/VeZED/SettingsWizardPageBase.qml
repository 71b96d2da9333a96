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

    // A profile lives in a folder named after it, so its name must be one folder inside the
    // profiles folder and not another profile's; the name `profile` already has is its own.
    // "" when `profile` can be saved under `name`.
    function profileNameProblem(profile, name) {
        if (name === "")
            return qsTr("The profile needs a name.")
        if (name === "." || name === ".." || name.indexOf("/") >= 0 || name.indexOf("\\") >= 0)
            return qsTr("The profile name cannot be used as a folder name.")
        if (profile && name !== profile.name && profile.getUniqueName(name) !== name)
            return qsTr("Another profile already has this name.")
        return ""
    }

    gradient: Gradient {
        GradientStop { position: VxQmlDefs.settingsFormGradientPos1; color: VxQmlDefs.settingsFormColorG1 }
        GradientStop { position: VxQmlDefs.settingsFormGradientPos2; color: VxQmlDefs.settingsFormColorG2 }
        GradientStop { position: VxQmlDefs.settingsFormGradientPos3; color: VxQmlDefs.settingsFormColorG3 }
    }
}
