import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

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

    Flickable {
        id: content
        objectName: "contentArea"
        anchors {
            left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top
            margins: VxQmlDefs.defaultMargins
        }
        clip: true
        contentHeight: group.height
        contentWidth: width

        VeZEDControls.GroupingBox {
            id: group
            width: content.width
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
    }

    Grid {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: VxQmlDefs.defaultMargins }
        columns: 2
        spacing: VxQmlDefs.defaultSpacing
        readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

        VeZEDControls.PressButton {
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            onClicked: page.accept()
        }
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            width: buttons.buttonWidth
            text: qsTr("Cancel")
            onClicked: page.reject()
        }
    }
}
