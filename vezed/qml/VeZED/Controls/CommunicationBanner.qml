import QtQuick
import VeZED

// Tells the operator, while the server does not answer, that the values on the page are no
// longer current: since when, and for how long by now. It takes no room while communication
// works, so a page can keep it along an edge for good:
//     import VeZED.Controls as VeZEDControls
//     VeZEDControls.CommunicationBanner { anchors { left: parent.left; right: parent.right; top: parent.top } }
// It shows from the first failed exchange on; the status object's alarm, which waits for its
// delay, is for the operator who has to act, the banner for everyone reading the page.
Rectangle {
    id: banner
    objectName: "communicationBanner"

    readonly property bool lost: VeZED.communicationLost
    // When the failures began; an invalid date while communication works.
    readonly property var since: lost ? new Date(VeZED.communicationLostSince) : new Date(NaN)
    // The time the age is counted to; a timer moves it on while the banner shows.
    property var now: new Date()
    readonly property int ageSeconds: isNaN(since.getTime()) ? 0
                                                             : Math.max(0, Math.floor((now.getTime() - since.getTime()) / 1000))
    readonly property alias text: message.text

    // An age in the largest units that keep it short: "35 s", "4 min 12 s", "2 h 5 min".
    function ageText(seconds) {
        if (seconds < 60)
            return qsTr("%1 s").arg(seconds)
        if (seconds < 3600)
            return qsTr("%1 min %2 s").arg(Math.floor(seconds / 60)).arg(seconds % 60)
        return qsTr("%1 h %2 min").arg(Math.floor(seconds / 3600)).arg(Math.floor(seconds % 3600 / 60))
    }

    // The clock time alone when the loss began today, else with its date.
    function sinceText(time, today) {
        if (isNaN(time.getTime()))
            return ""
        return time.toDateString() === today.toDateString() ? Qt.formatDateTime(time, "hh:mm:ss")
                                                            : Qt.formatDateTime(time, "yyyy-MM-dd hh:mm:ss")
    }

    visible: lost
    implicitHeight: message.implicitHeight + 2 * VxQmlDefs.defaultPadding
    height: visible ? implicitHeight : 0
    color: VxQmlDefs.bannerBackgroundColor

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.text

    onLostChanged: now = new Date()

    Text {
        id: message
        objectName: "communicationBannerText"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        anchors.margins: VxQmlDefs.defaultPadding
        color: VxQmlDefs.bannerTextColor
        font.pixelSize: VxQmlDefs.labelPixelSize
        font.bold: true
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: banner.lost ? qsTr("Communication lost since %1 (%2): values shown are stale")
                            .arg(banner.sinceText(banner.since, banner.now)).arg(banner.ageText(banner.ageSeconds))
                          : ""
    }

    Timer {
        interval: 1000
        repeat: true
        running: banner.lost
        onTriggered: banner.now = new Date()
    }
}
