import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls
import "UndoHandlers.js" as UndoHandlers

// The connection profiles on this machine: the operator picks the one to use, or begins a new
// one, edits or removes one. Going back from a new or edited profile undoes the work on it.
SettingsWizardPageBase {
    id: page
    title: qsTr("Profile Selection:")

    // Reading the manager creates it on a first start and announces it while the reading
    // binding is still being evaluated; it is taken once, when the page is complete.
    property var profilesManager: null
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
        useProfileAndUpdateProject(profilesManager.selectedProfile)
    }

    Component.onCompleted: {
        profilesManager = VeZED.profilesManager
        profilesManager.selectProfile(-1)
    }

    Connections {
        target: page.profilesManager
        function onProfileIdxChanged(idx) {
            profilesList.currentIndex = idx
        }
    }

    content: ListView {
        id: profilesList
        objectName: "profilesList"
        width: page.contentArea.width
        height: page.contentArea.height
        clip: true
        currentIndex: -1
        model: page.profilesManager ? page.profilesManager.profiles : null
        highlight: Rectangle { color: VxQmlDefs.listHighlightColor }
        highlightMoveDuration: 0
        delegate: VeZEDControls.Label {
            id: profileRow
            required property int index
            required property string name

            objectName: "profileRow" + index
            width: ListView.view.width
            text: name
            elide: Text.ElideRight

            MouseArea {
                anchors.fill: parent
                // The page's id is outside the delegate's component; qmllint before Qt 6.5 (no
                // ComponentBehavior: Bound) flags every such id, the engine resolves it.
                onClicked: page.profilesManager.selectProfile(profileRow.index) // qmllint disable unqualified
            }
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            objectName: "importButton"
            text: qsTr("Import")
            enabled: false
        },
        VeZEDControls.PressButton {
            objectName: "exportButton"
            text: qsTr("Export")
            enabled: false
        },
        VeZEDControls.PressButton {
            objectName: "editButton"
            text: qsTr("Edit")
            enabled: page.profileSelected
            onClicked: page.editProfile()
        },
        VeZEDControls.PressButton {
            objectName: "removeButton"
            text: qsTr("Remove")
            enabled: page.profileSelected
            onClicked: removeQuestion.open()
        },
        VeZEDControls.PressButton {
            objectName: "newButton"
            text: qsTr("New")
            onClicked: page.newProfile()
        },
        VeZEDControls.PressButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: page.profileSelected
            onClicked: page.accept()
        }
    ]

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
