import QtQuick
import VeZED

// Warns before an unattended panel goes back to Viewer. Any touch of the window keeps the
// operator; a tap on the banner itself is one too.
Rectangle {
    id: banner
    objectName: "idleLockBanner"

    readonly property alias text: countdown.text

    implicitHeight: countdown.implicitHeight + 2 * VxQmlDefs.defaultPadding
    color: VxQmlDefs.bannerBackgroundColor

    Accessible.role: Accessible.AlertMessage
    Accessible.name: countdown.text

    Text {
        id: countdown
        objectName: "idleLockBannerText"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        anchors.margins: VxQmlDefs.defaultPadding
        color: VxQmlDefs.bannerTextColor
        font.pixelSize: VxQmlDefs.labelPixelSize
        font.bold: true
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Locking in %1 s — touch to stay").arg(VeZED.lockCountdown)
    }

    MouseArea {
        anchors.fill: parent
        onClicked: VeZED.touched()
    }
}
