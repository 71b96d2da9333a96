import QtQuick
import QtQuick.Layouts
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

// The project's start page: the project's own pages on the left, the settings wizard's pages
// on the right. A wizard page opened from here returns here with "Cancel".
Rectangle {
    id: page
    objectName: "demoMainPage"
    color: "#141b22"

    // The project's main object (main.qml), handed over by its page loader.
    property var project: null

    function openProjectPage(file) {
        if (project)
            project.showPage(file)
    }

    function openSettingsPage(url) {
        UndoManager.push(url, null, null)
    }

    Column {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        spacing: 6

        Text {
            objectName: "titleText"
            text: qsTr("Demo Project")
            color: "#e8eef3"
            font.pixelSize: 34
            font.bold: true
        }
        Text {
            objectName: "versionText"
            text: qsTr("VeZED %1").arg(VeZED.version)
            color: "#8fa3b5"
            font.pixelSize: 18
        }
    }

    GridLayout {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        columns: 2
        columnSpacing: 24
        rowSpacing: 14

        Text {
            text: qsTr("Plant")
            color: "#3fa9f5"
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            text: qsTr("Settings")
            color: "#3fa9f5"
            font.pixelSize: 20
            font.bold: true
        }

        VeZEDControls.PressButton {
            objectName: "profileButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Profile Informations")
            onClicked: page.openProjectPage("pages/profilePage.qml")
        }
        VeZEDControls.PressButton {
            objectName: "languageButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Language Management")
            onClicked: page.openSettingsPage(SettingsNavigator.languageSettingsPage)
        }
        VeZEDControls.PressButton {
            objectName: "statisticsButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Communication Statistics")
            onClicked: page.openProjectPage("pages/statisticsPage.qml")
        }
        VeZEDControls.PressButton {
            objectName: "profilesButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Profiles Management")
            onClicked: page.openSettingsPage(SettingsNavigator.profilesManagementPage)
        }
        VeZEDControls.PressButton {
            objectName: "visualizationButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Logic Visualization")
            onClicked: page.openProjectPage("pages/logicVisualizationPage.qml")
        }
        VeZEDControls.PressButton {
            objectName: "projectUpdateButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Project Update")
            onClicked: page.openSettingsPage(SettingsNavigator.currentProfileProjectUpdatePage)
        }
        VeZEDControls.PressButton {
            objectName: "chartsButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Logic Charts")
            onClicked: page.openProjectPage("pages/logicChartsPage.qml")
        }
        VeZEDControls.PressButton {
            objectName: "appSettingsButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Global Application Settings")
            onClicked: page.openSettingsPage(SettingsNavigator.applicationSettingsPage)
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
        }
        VeZEDControls.PressButton {
            objectName: "authorizationButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Authorization")
            onClicked: page.openSettingsPage(SettingsNavigator.currentProfileAuthorizationPage)
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
        }
        VeZEDControls.PressButton {
            objectName: "manualConfigButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Current Profile Settings")
            onClicked: page.openSettingsPage(SettingsNavigator.currentProfileManualConfigPage)
        }
        // Buttons grow to a finger's size; what is left stays below them.
        Item {
            Layout.columnSpan: 2
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.maximumHeight: Number.POSITIVE_INFINITY
        }
    }
}
