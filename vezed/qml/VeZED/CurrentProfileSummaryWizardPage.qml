import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls
import "qrc:/VeZED/ProjectDownloadRule.js" as ProjectDownloadRule

// The user project the profile shows, chosen among those the selected service offers.
SettingsWizardPageBase {
    id: page

    // Reading the manager creates it on first use and announces it while the binding is being
    // evaluated; it is taken once, imperatively, to keep that out of a binding.
    property var appManager: null
    readonly property var profile: VeZED.profilesManager.selectedProfile

    // The row of the chosen project, -1 while none is chosen.
    property int projectIdx: -1
    // The same checks as the manual page: never another profile's name, whose file (and its
    // credentials) the save would overwrite.
    readonly property string nameProblem: profileNameProblem(page.profile, profileNameField.editText)
    property bool saveFailed: false
    readonly property string hint: nameProblem !== "" ? nameProblem
                                   : saveFailed ? qsTr("The profile could not be saved.") : ""

    Component.onCompleted: appManager = VeZED.appManager

    function accept() {
        const upi = page.appManager.upi
        if (!page.profile || !upi || page.nameProblem !== "")
            return
        const name = profileNameField.editText
        page.profile.selectedProjectName = upi.name
        page.profile.projectDescFileUrl = upi.descFileUrl
        if (!page.profile.save(name)) {
            page.saveFailed = true
            return
        }
        Config.currentProfileName = name
        Config.saveSettings()
        ProjectDownloadRule.applyAutoDownloadRule(SettingsNavigator, page.profile)
        UndoManager.push(SettingsNavigator.currentProfileProjectUpdatePage, null, null)
    }

    Connections {
        target: page.appManager
        function onUpiIdxChanged(idx) {
            projectsList.currentIndex = idx
            page.projectIdx = idx
            const upi = page.appManager.upi
            if (idx >= 0 && upi)
                commentField.editText = upi.comment
        }
    }

    VeZEDControls.Label {
        id: title
        objectName: "titleLabel"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Profile Summary")
    }

    Flickable {
        id: content
        objectName: "contentArea"
        anchors {
            left: parent.left; right: parent.right; top: title.bottom; bottom: hintLabel.top
            margins: VxQmlDefs.defaultMargins
        }
        clip: true
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: content.width
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.LabeledTextBox {
                id: profileNameField
                objectName: "profileNameField"
                width: column.width
                titleText: qsTr("Profile Name")
                editText: page.profile ? page.profile.name : ""
                onEditTextChanged: page.saveFailed = false
            }

            ListView {
                id: projectsList
                objectName: "projectsList"
                width: column.width
                height: Math.max(page.height * 2 / 5, 120)
                clip: true
                currentIndex: -1
                model: page.appManager ? page.appManager.srvcUpis : null
                header: VeZEDControls.Label {
                    width: projectsList.width
                    text: qsTr("Projects:")
                }
                highlight: Rectangle { color: "grey" }
                delegate: Item {
                    objectName: "projectRow" + index
                    width: projectsList.width
                    height: rowLabel.height + VxQmlDefs.defaultPadding * 2

                    VeZEDControls.Label {
                        id: rowLabel
                        anchors.verticalCenter: parent.verticalCenter
                        x: VxQmlDefs.defaultPadding
                        width: parent.width - 2 * x
                        elide: Text.ElideRight
                        text: model.name + "-" + model.version
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.appManager.selectUserProject(index)
                    }
                }
            }

            VeZEDControls.LabeledTextBox {
                id: commentField
                objectName: "commentField"
                width: column.width
                enabled: false
                titleText: qsTr("Comment")
            }
        }
    }

    VeZEDControls.Label {
        id: hintLabel
        objectName: "hintLabel"
        anchors { left: parent.left; right: parent.right; bottom: buttons.top; margins: VxQmlDefs.defaultMargins }
        color: "#ff0000"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: page.hint
        visible: text !== ""
        height: visible ? implicitHeight : 0
    }

    Grid {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: VxQmlDefs.defaultMargins }
        columns: 2
        spacing: VxQmlDefs.defaultSpacing
        readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

        VeZEDControls.PressButton {
            id: okButton
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            enabled: page.projectIdx >= 0 && page.hint === ""
            onClicked: page.accept()
        }
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            width: buttons.buttonWidth
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
    }
}
