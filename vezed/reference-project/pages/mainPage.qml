import QtQuick
import QtQuick.Layouts
import VeZED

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

    // A plain touch tile rather than a styled Qt Quick Controls button: ten styled buttons
    // cost this page about a third of the program's start-up, and this is the first page an
    // operator sees.
    component PanelButton: Rectangle {
        id: tile
        property alias text: caption.text
        signal clicked()

        radius: 6
        color: tileArea.pressed ? "#3fa9f5" : "#24313d"
        border.color: "#3a4b5a"

        Text {
            id: caption
            anchors.fill: parent
            anchors.margins: 6
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: 18
            color: "#e8eef3"
        }
        MouseArea {
            id: tileArea
            anchors.fill: parent
            onClicked: tile.clicked()
        }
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

        PanelButton {
            objectName: "profileButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            // Kept as written: docs/kept-texts.md.
            text: qsTr("Profile Informations")
            onClicked: page.openProjectPage("pages/profilePage.qml")
        }
        PanelButton {
            objectName: "languageButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Language Management")
            onClicked: page.openSettingsPage(SettingsNavigator.languageSettingsPage)
        }
        PanelButton {
            objectName: "statisticsButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Communication Statistics")
            onClicked: page.openProjectPage("pages/statisticsPage.qml")
        }
        PanelButton {
            objectName: "profilesButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Profiles Management")
            onClicked: page.openSettingsPage(SettingsNavigator.profilesManagementPage)
        }
        PanelButton {
            objectName: "visualizationButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Logic Visualization")
            onClicked: page.openProjectPage("pages/logicVisualizationPage.qml")
        }
        PanelButton {
            objectName: "projectUpdateButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Project Update")
            onClicked: page.openSettingsPage(SettingsNavigator.currentProfileProjectUpdatePage)
        }
        PanelButton {
            objectName: "chartsButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 44
            Layout.maximumHeight: 64
            text: qsTr("Logic Charts")
            onClicked: page.openProjectPage("pages/logicChartsPage.qml")
        }
        PanelButton {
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
        PanelButton {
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
        PanelButton {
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
            Layout.maximumHeight: Infinity
        }
    }
}
