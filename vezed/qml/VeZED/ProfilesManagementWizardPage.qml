import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls
import "qrc:/VeZED/ProjectDownloadRule.js" as ProjectDownloadRule
import "qrc:/VeZED/UndoHandlers.js" as UndoHandlers

// The connection profiles on this machine: the operator picks the one to use, or begins a new
// one, edits or removes one. Going back from a new or edited profile undoes the work on it.
SettingsWizardPageBase {
    id: page

    readonly property var profilesManager: VeZED.profilesManager
    readonly property bool profileSelected: profilesList.currentIndex >= 0

    function editProfile() {
        UndoManager.push(SettingsNavigator.currentProfileAutoConfigPage, UndoHandlers.pmwpUndoEditProfile,
                         profilesManager)
    }

    function newProfile() {
        profilesManager.addAndSelectNewProfile()
        UndoManager.push(SettingsNavigator.currentProfileAutoConfigPage, UndoHandlers.pmwpUndoNewProfile,
                         { "profilesManager": profilesManager, "profileName": profilesManager.selectedProfile.name })
    }

    // The manager keeps a removed profile selected (it still holds it); a row that is gone
    // must not stay selected on the page, nor be accepted with "OK".
    function removeSelectedProfile() {
        profilesManager.removeProfile(profilesManager.selectedProfile.name)
        profilesManager.selectProfile(-1)
    }

    function accept() {
        Config.currentProfileName = profilesManager.selectedProfile.name
        Config.saveSettings()
        ProjectDownloadRule.applyAutoDownloadRule(SettingsNavigator, profilesManager.selectedProfile)
        UndoManager.push(SettingsNavigator.currentProfileProjectUpdatePage, null, null)
    }

    Component.onCompleted: profilesManager.selectProfile(-1)

    Connections {
        target: page.profilesManager
        function onProfileIdxChanged(idx) {
            profilesList.currentIndex = idx
        }
    }

    VeZEDControls.Label {
        id: titleLabel
        objectName: "titleLabel"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: VxQmlDefs.defaultMargins
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Profile Selection:")
    }

    Flickable {
        id: content
        objectName: "contentFlickable"
        anchors.top: titleLabel.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: VxQmlDefs.defaultMargins
        height: page.height - titleLabel.height - buttons.height - 4 * VxQmlDefs.defaultMargins
        contentHeight: profilesList.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ListView {
            id: profilesList
            objectName: "profilesList"
            width: content.width
            height: content.height
            clip: true
            currentIndex: -1
            model: page.profilesManager.profiles
            highlight: Rectangle { color: "grey" }
            highlightMoveDuration: 0
            delegate: VeZEDControls.Label {
                objectName: "profileRow" + index
                width: profilesList.width
                text: name
                elide: Text.ElideRight

                MouseArea {
                    anchors.fill: parent
                    onClicked: page.profilesManager.selectProfile(index)
                }
            }
        }
    }

    Grid {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: VxQmlDefs.defaultMargins
        columns: 2
        spacing: VxQmlDefs.defaultSpacing
        readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

        VeZEDControls.PressButton {
            objectName: "importButton"
            width: buttons.buttonWidth
            text: qsTr("Import")
            enabled: false
        }
        VeZEDControls.PressButton {
            objectName: "exportButton"
            width: buttons.buttonWidth
            text: qsTr("Export")
            enabled: false
        }
        VeZEDControls.PressButton {
            objectName: "editButton"
            width: buttons.buttonWidth
            text: qsTr("Edit")
            enabled: page.profileSelected
            onClicked: page.editProfile()
        }
        VeZEDControls.PressButton {
            objectName: "removeButton"
            width: buttons.buttonWidth
            text: qsTr("Remove")
            enabled: page.profileSelected
            onClicked: removeQuestion.open()
        }
        VeZEDControls.PressButton {
            objectName: "newButton"
            width: buttons.buttonWidth
            text: qsTr("New")
            onClicked: page.newProfile()
        }
        VeZEDControls.PressButton {
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            enabled: page.profileSelected
            onClicked: page.accept()
        }
    }

    MessageBox {
        id: removeQuestion
        objectName: "removeMessageBox"
        width: page.width / 2
        height: page.height / 2
        x: (page.width - width) / 2
        y: (page.height - height) / 2
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: qsTr("Are you sure you want to delete selected profile?")
        onYes: page.removeSelectedProfile()
    }
}
