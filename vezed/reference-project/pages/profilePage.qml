import QtQuick
import QtQuick.Layouts
import VeZED
import VeZED.Controls as VeZEDControls

// What the current profile says about this project: its name and version, and whether the
// project's descriptor offers a newer one.
Rectangle {
    id: page
    objectName: "demoProfilePage"
    color: "#141b22"

    property var project: null
    // The profile whose project is loaded, and its project record (either may be missing).
    readonly property string profileName: shown(ProfileConfig.name)
    readonly property string projectName: shown(ProfileConfig.selectedProjectName)
    readonly property var projectInfo: ProfileConfig.projectInfo ? ProfileConfig.projectInfo : null
    readonly property string newestVersion: projectInfo ? projectInfo.theNewestVersion : ""

    // An empty text where the profile or its project record has none.
    function shown(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    onNewestVersionChanged: console.log("Found New Version: " + newestVersion)

    component InfoRow: RowLayout {
        property alias label: labelText.text
        property alias valueName: valueText.objectName
        property alias value: valueText.text

        Layout.fillWidth: true
        spacing: 24

        Text {
            id: labelText
            Layout.preferredWidth: 380
            color: "#8fa3b5"
            font.pixelSize: 22
        }
        Text {
            id: valueText
            Layout.fillWidth: true
            color: "#e8eef3"
            font.pixelSize: 22
            elide: Text.ElideRight
        }
    }

    Text {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        // Kept as written: docs/kept-texts.md.
        text: qsTr("Profile Informations")
        color: "#e8eef3"
        font.pixelSize: 30
        font.bold: true
    }

    Rectangle {
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: backButton.top
        anchors.margins: 24
        radius: 8
        color: "#1e2a35"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12

            InfoRow {
                label: qsTr("Profile Name:")
                valueName: "profileNameText"
                value: page.profileName
            }
            InfoRow {
                label: qsTr("Project Name:")
                valueName: "projectNameText"
                value: page.projectName
            }
            InfoRow {
                label: qsTr("Project Version:")
                valueName: "projectVersionText"
                value: page.shown(page.projectInfo ? page.projectInfo.version : "")
            }
            InfoRow {
                label: qsTr("The Newest Available Version:")
                valueName: "newestVersionText"
                value: page.newestVersion
            }
            InfoRow {
                label: qsTr("Project Author:")
                valueName: "projectAuthorText"
                value: page.shown(page.projectInfo ? page.projectInfo.author : "")
            }
            InfoRow {
                label: qsTr("Project Creation Date:")
                valueName: "projectCreationText"
                value: page.shown(page.projectInfo ? page.projectInfo.creationDT : "")
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    VeZEDControls.PressButton {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: 200
        height: 64
        text: qsTr("Back")
        onClicked: if (page.project) page.project.showPage("pages/mainPage.qml")
    }
}
