import QtQuick
import VeZED
import VeZED.Controls as VeZEDControls

// Asks the operator whether to follow the server to where its uid now answers. Until someone
// taps Follow the connection sends nothing there: anyone on the network can copy a uid, and only
// a person who knows the plant can tell a moved server from a copy. It takes no room while
// nothing waits for a decision.
Rectangle {
    id: banner
    objectName: "movedServerBanner"

    readonly property var report: VeZED.movedServer
    readonly property bool waiting: banner.report.uid !== undefined
    readonly property alias text: question.text

    visible: waiting
    implicitHeight: column.implicitHeight + 2 * VxQmlDefs.defaultPadding
    height: visible ? implicitHeight : 0
    color: VxQmlDefs.bannerBackgroundColor

    Accessible.role: Accessible.AlertMessage
    Accessible.name: question.text

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        anchors.margins: VxQmlDefs.defaultPadding
        spacing: VxQmlDefs.defaultSpacing

        Text {
            id: question
            objectName: "movedServerBannerText"
            width: parent.width
            color: VxQmlDefs.bannerTextColor
            font.pixelSize: VxQmlDefs.labelPixelSize
            font.bold: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: banner.waiting ? qsTr("Server %1 answers from %2 instead of %3. Follow?")
                                   .arg(banner.report.name).arg(banner.report.newAddress)
                                   .arg(banner.report.configuredAddress)
                                 : ""
        }

        Text {
            objectName: "movedServerBannerDetails"
            width: parent.width
            color: VxQmlDefs.bannerTextColor
            font.pixelSize: VxQmlDefs.labelPixelSize
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: banner.waiting ? qsTr("Uid %1, configured address %2, new address %3, at %4")
                                   .arg(banner.report.uid).arg(banner.report.configuredAddress)
                                   .arg(banner.report.newAddress)
                                   .arg(Qt.formatDateTime(banner.report.time, "yyyy-MM-dd hh:mm:ss"))
                                 : ""
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.PressButton {
                objectName: "movedServerFollowButton"
                text: qsTr("Follow")
                onClicked: VeZED.followMovedServer()
            }
            VeZEDControls.PressButton {
                objectName: "movedServerDismissButton"
                text: qsTr("Dismiss")
                onClicked: VeZED.dismissMovedServer()
            }
        }
    }
}
