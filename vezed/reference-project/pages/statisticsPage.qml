import QtQuick
import QtQuick.Layouts
import VeZED
import VeZED.Controls as VeZEDControls

// How the server connection is doing, as the status object counts it, and what the server
// lets the operator do.
Rectangle {
    id: page
    objectName: "demoStatisticsPage"
    color: "#141b22"

    property var project: null

    function communicationStatusText(status) {
        switch (status) {
        case VeZED.COMMUNICATIONSTATUS_NOTREAD: return qsTr("Not Read")
        case VeZED.COMMUNICATIONSTATUS_SUCCESS: return qsTr("OK")
        case VeZED.COMMUNICATIONSTATUS_ERROR: return qsTr("Error")
        }
        return qsTr("Unknown")
    }

    function communicationStatusColor(status) {
        switch (status) {
        case VeZED.COMMUNICATIONSTATUS_NOTREAD: return "#0000ff"
        case VeZED.COMMUNICATIONSTATUS_SUCCESS: return "#00ff00"
        case VeZED.COMMUNICATIONSTATUS_ERROR: return "#ff0000"
        }
        return "#ffff00"
    }

    function authorizationStatusText(status) {
        switch (status) {
        case VeZED.AUTHORIZATIONSTATUS_DENIED: return qsTr("Access Denied")
        case VeZED.AUTHORIZATIONSTATUS_GRANTED: return qsTr("Access Granted")
        case VeZED.AUTHORIZATIONSTATUS_NOT_KNOWN: return qsTr("Not Known")
        }
        return qsTr("Unknown")
    }

    function authorizationStatusColor(status) {
        switch (status) {
        case VeZED.AUTHORIZATIONSTATUS_DENIED: return "#ff0000"
        case VeZED.AUTHORIZATIONSTATUS_GRANTED: return "#00ff00"
        case VeZED.AUTHORIZATIONSTATUS_NOT_KNOWN: return "#0000ff"
        }
        return "#ffff00"
    }

    function yesNo(yes) {
        return yes ? qsTr("Yes") : qsTr("No")
    }

    // A time of the status object; "-" until it happened once.
    function dateTimeText(dateTime) {
        const date = new Date(dateTime)
        return dateTime === undefined || dateTime === null || isNaN(date.getTime())
                ? "-" : Qt.formatDateTime(date, "yyyy-MM-dd hh:mm:ss")
    }

    // One line of the table: what is shown, and its value (in its status colour, with a lamp
    // where the colour alone carries the meaning).
    component InfoRow: RowLayout {
        property alias label: labelText.text
        property alias valueName: valueText.objectName
        property alias value: valueText.text
        property alias valueColor: valueText.color
        property bool lamp: false

        Layout.fillWidth: true
        spacing: 16

        Text {
            id: labelText
            Layout.preferredWidth: 360
            color: "#8fa3b5"
            font.pixelSize: 22
        }
        Rectangle {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            radius: 9
            visible: parent.lamp
            color: valueText.color
            border.color: "#e8eef3"
        }
        Text {
            id: valueText
            Layout.fillWidth: true
            color: "#e8eef3"
            font.pixelSize: 22
            font.bold: parent.lamp
        }
    }

    Text {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        text: qsTr("Communication Statistics")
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
            spacing: 10

            InfoRow {
                label: qsTr("Last Communication Status:")
                valueName: "communicationStatusText"
                value: page.communicationStatusText(VeZED.lastCommunicationStatus)
                valueColor: page.communicationStatusColor(VeZED.lastCommunicationStatus)
                lamp: true
            }
            InfoRow {
                label: qsTr("Is Communication Alarm:")
                valueName: "alarmText"
                value: page.yesNo(VeZED.communicationAlarm)
                valueColor: VeZED.communicationAlarm ? "#ff0000" : "#e8eef3"
            }
            // Qt 6.4's tools know no unsigned int type (the two counters'); the engine takes it as a number.
            InfoRow {
                label: qsTr("Correct Transactions:")
                valueName: "successCountText"
                value: String(VeZED.numberOfCommunicationSuccesses) // qmllint disable type
            }
            InfoRow {
                label: qsTr("Failed Transactions:")
                valueName: "errorCountText"
                value: String(VeZED.numberOfCommunicationErrors) // qmllint disable type
            }
            InfoRow {
                label: qsTr("Last Correct Transaction:")
                valueName: "lastSuccessText"
                value: page.dateTimeText(VeZED.lastCommunicationSuccessDT)
            }
            InfoRow {
                label: qsTr("Last Failed Transaction:")
                valueName: "lastErrorText"
                value: page.dateTimeText(VeZED.lastCommunicationErrorDT)
            }
            // From the first failure on, not only once the alarm rose; "-" while it works.
            InfoRow {
                label: qsTr("Communication Lost Since:")
                valueName: "communicationLostSinceText"
                value: VeZED.communicationLost ? page.dateTimeText(VeZED.communicationLostSince) : "-"
                valueColor: VeZED.communicationLost ? "#ff0000" : "#e8eef3"
            }
            InfoRow {
                label: qsTr("Authorization Status:")
                valueName: "authorizationStatusText"
                value: page.authorizationStatusText(VeZED.authorized)
                valueColor: page.authorizationStatusColor(VeZED.authorized)
                lamp: true
            }
            InfoRow {
                label: qsTr("Can Read Variables:")
                valueName: "canReadText"
                value: page.yesNo(VeZED.canRead === VeZED.AUTHORIZATIONSTATUS_GRANTED)
            }
            InfoRow {
                label: qsTr("Can Write Variables:")
                valueName: "canWriteText"
                value: page.yesNo(VeZED.canWrite === VeZED.AUTHORIZATIONSTATUS_GRANTED)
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
