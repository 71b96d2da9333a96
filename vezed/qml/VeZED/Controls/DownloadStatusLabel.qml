import QtQuick
import VeZED

// How a download went, as the operator reads it, in the colour of its outcome.
Label {
    // A DownloadManager status.
    property int status: DownloadManager.DOWNLOADSTATUS_OK

    function textOf(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK: return qsTr("OK")
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS: return qsTr("In Progress")
        case DownloadManager.DOWNLOADSTATUS_CANCELED: return qsTr("Canceled")
        case DownloadManager.DOWNLOADSTATUS_REFUSED: return qsTr("Refused")
        // A publisher key is set and what was fetched is not signed with it.
        case DownloadManager.DOWNLOADSTATUS_NOT_SIGNED: return qsTr("Not signed")
        case DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID: return qsTr("Signature invalid")
        case DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER: return qsTr("Signed by another publisher")
        default: return qsTr("Error")
        }
    }

    function colorOf(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK: return VxQmlDefs.goodStateColor
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS: return VxQmlDefs.runningStateColor
        case DownloadManager.DOWNLOADSTATUS_CANCELED: return VxQmlDefs.warningStateColor
        default: return VxQmlDefs.badStateColor
        }
    }

    text: textOf(status)
    color: colorOf(status)
}
