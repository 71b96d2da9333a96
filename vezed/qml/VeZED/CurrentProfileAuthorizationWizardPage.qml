import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// The credentials the selected profile logs in with. The password is never shown again: the
// profile keeps only its scrambled digest, so the field always starts empty.
SettingsWizardPageBase {
    id: page

    readonly property var profile: VeZED.profilesManager.selectedProfile

    function accept() {
        if (page.profile) {
            page.profile.vxServerUserName = userNameBox.editText
            page.profile.setVxServerPassword(passwordBox.editText)
            page.profile.notifyChanges()
            page.profile.save(page.profile.name)
        }
        UndoManager.pop()
    }

    function reject() {
        UndoManager.pop()
    }

    content: VeZEDControls.GroupingBox {
        id: group
        width: page.contentArea.width
        labelText: qsTr("Authorization")

        Column {
            width: parent.width
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.LabeledTextBox {
                id: userNameBox
                objectName: "userNameField"
                width: parent.width
                titleText: qsTr("User Name")
                editText: page.profile ? page.profile.vxServerUserName : ""
                focusOnEdit: true
                selectAll: true
                onEnterPressed: page.accept()
                onEscapePressed: page.reject()
            }
            VeZEDControls.LabeledTextBox {
                id: passwordBox
                objectName: "passwordField"
                width: parent.width
                titleText: qsTr("Password")
                echoMode: TextInput.Password
                onEnterPressed: page.accept()
                onEscapePressed: page.reject()
            }
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            objectName: "okButton"
            text: qsTr("OK")
            onClicked: page.accept()
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: page.reject()
        }
    ]
}
