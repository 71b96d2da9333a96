import QtQuick
import VeZED

// Says that the operator journal cannot be written, and whether writes go on meanwhile: what
// the operators do now may be kept by nobody. It stays while the journal fails; the next record
// that reaches the disk takes it away.
Rectangle {
    id: banner
    objectName: "journalFailureBanner"

    readonly property alias text: message.text

    implicitHeight: message.implicitHeight + 2 * VxQmlDefs.defaultPadding
    height: implicitHeight
    color: VxQmlDefs.bannerBackgroundColor

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text

    Text {
        id: message
        objectName: "journalFailureBannerText"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        anchors.margins: VxQmlDefs.defaultPadding
        color: VxQmlDefs.bannerTextColor
        font.pixelSize: VxQmlDefs.labelPixelSize
        font.bold: true
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: (Config.writesOnJournalFailure
               ? qsTr("The operator journal cannot be written: %1. Writes go on without being recorded.")
               : qsTr("The operator journal cannot be written: %1. Writes are refused until it can."))
              .arg(VeZED.journalProblem)
    }
}
