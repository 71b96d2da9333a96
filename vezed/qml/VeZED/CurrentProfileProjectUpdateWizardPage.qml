import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

// Fetches the newest version of the profile's user project and installs it. A failed download
// leaves the installed project as it was. The package's host is on show, and so is an address
// that was refused for not being http or https. With the profile's publisher key, descriptor and
// package must be signed with it: the page says who signed, or why a download was refused. An
// older version than the installed one waits for the operator's explicit confirmation.
SettingsWizardPageBase {
    id: page

    readonly property var profile: VeZED.profilesManager.selectedProfile
    readonly property alias downloader: downloader
    // Whether the last run stopped before an older version; the downloader's word, unless a
    // test stands in for it.
    property bool downgradeOffered: downloader.downgradePending

    signal downgradeConfirmed()

    function statusText(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK: return qsTr("OK")
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS: return qsTr("In Progress")
        case DownloadManager.DOWNLOADSTATUS_CANCELED: return qsTr("Canceled")
        case DownloadManager.DOWNLOADSTATUS_REFUSED: return qsTr("Refused")
        case DownloadManager.DOWNLOADSTATUS_NOT_SIGNED: return qsTr("Not signed")
        case DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID: return qsTr("Signature invalid")
        case DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER: return qsTr("Signed by another publisher")
        default: return qsTr("Error")
        }
    }

    // Who signed what the last run fetched; "" before a run got that far. A signature that
    // was not checked (no key set) is shown as unsigned, never as the publisher's.
    function signerText(state, keyId, status) {
        switch (state) {
        case DownloadManager.SIGNATURESTATE_VERIFIED: return qsTr("Signed by publisher %1").arg(keyId)
        case DownloadManager.SIGNATURESTATE_UNSIGNED:
        case DownloadManager.SIGNATURESTATE_UNVERIFIED: return qsTr("Unsigned")
        case DownloadManager.SIGNATURESTATE_REFUSED: return statusText(status)
        default: return ""
        }
    }

    function signerColor(state) {
        switch (state) {
        case DownloadManager.SIGNATURESTATE_VERIFIED: return "#00ff00"
        case DownloadManager.SIGNATURESTATE_REFUSED: return "#ff0000"
        default: return "#ffff00"
        }
    }

    function confirmDowngrade() {
        page.downgradeConfirmed()
        downloader.confirmDowngrade()
    }

    // The operator sees where the project comes from before trusting it.
    function packageHostText(projectUrl, projectHost) {
        if (projectUrl === "")
            return qsTr("Package host: not known yet")
        return qsTr("Package host: %1").arg(projectHost !== "" ? projectHost : qsTr("none"))
    }

    function statusColor(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK: return "#00ff00"
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS: return "#ffffff"
        case DownloadManager.DOWNLOADSTATUS_CANCELED: return "#ffff00"
        default: return "#ff0000"
        }
    }

    UserProjectDownloader {
        id: downloader
        descriptorUrl: page.profile ? page.profile.projectDescFileUrl : ""
        projectName: page.profile ? page.profile.selectedProjectName : ""
        descriptorLocalPath: page.profile ? page.profile.projectDescFileLocalPath : ""
        projectLocalDir: page.profile ? page.profile.projectLocalDir : ""
        publisherKey: page.profile ? page.profile.projectPublisherKey : ""

        onProjectDownloaded: {
            busyIndicator.running = true
            if (page.profile)
                page.profile.checkIfMainProjectFileExists()
        }
        onRunningChanged: {
            if (!running)
                busyIndicator.running = false
        }
    }

    Component.onCompleted: {
        if (SettingsNavigator.autoStartDownloadingProject)
            downloader.download()
    }

    VeZEDControls.Label {
        id: title
        objectName: "titleLabel"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Project Update")
    }

    Flickable {
        id: content
        objectName: "contentArea"
        anchors {
            left: parent.left; right: parent.right; top: title.bottom; bottom: buttons.top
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

            VeZEDControls.Label {
                objectName: "projectLabel"
                width: column.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: page.profile ? page.profile.name + "-" + page.profile.selectedProjectName : ""
            }
            ProgressBar {
                objectName: "progressBar"
                width: column.width
                from: 0.0
                to: 1.0
                value: downloader.progress
            }
            VeZEDControls.Label {
                objectName: "packageHostLabel"
                width: column.width
                wrapMode: Text.WrapAnywhere
                horizontalAlignment: Text.AlignHCenter
                text: page.packageHostText(downloader.projectUrl, downloader.projectHost)
            }
            VeZEDControls.Label {
                objectName: "statusLabel"
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                text: page.statusText(downloader.downloadManager.status)
                color: page.statusColor(downloader.downloadManager.status)
            }
            VeZEDControls.Label {
                objectName: "signerLabel"
                width: column.width
                wrapMode: Text.WrapAnywhere
                horizontalAlignment: Text.AlignHCenter
                visible: text !== ""
                text: page.signerText(downloader.downloadManager.signatureState, downloader.downloadManager.signerKeyId,
                                      downloader.downloadManager.status)
                color: page.signerColor(downloader.downloadManager.signatureState)
            }
            VeZEDControls.Label {
                objectName: "downgradeLabel"
                width: column.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                visible: page.downgradeOffered
                color: "#ffff00"
                text: qsTr("Version %1 offered is older than the installed version %2. It is installed only when you confirm.")
                      .arg(downloader.offeredVersion).arg(downloader.installedVersion)
            }
            VeZEDControls.PressButton {
                objectName: "confirmDowngradeButton"
                width: column.width
                visible: page.downgradeOffered
                enabled: !downloader.running
                text: qsTr("Install older version %1").arg(downloader.offeredVersion)
                onClicked: page.confirmDowngrade()
            }
            VeZEDControls.Label {
                objectName: "refusedLabel"
                width: column.width
                wrapMode: Text.WrapAnywhere
                horizontalAlignment: Text.AlignHCenter
                visible: downloader.downloadManager.status === DownloadManager.DOWNLOADSTATUS_REFUSED
                color: "#ff0000"
                text: qsTr("Only http and https addresses are downloaded. Refused: %1")
                      .arg(downloader.downloadManager.url)
            }
            BusyIndicator {
                id: busyIndicator
                objectName: "busyIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: false
            }
        }
    }

    Grid {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: VxQmlDefs.defaultMargins }
        columns: 2
        spacing: VxQmlDefs.defaultSpacing
        readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

        VeZEDControls.PressButton {
            objectName: "updateButton"
            width: buttons.buttonWidth
            text: qsTr("Update")
            enabled: !downloader.running
            onClicked: downloader.download()
        }
        VeZEDControls.PressButton {
            objectName: "stopButton"
            width: buttons.buttonWidth
            text: qsTr("Stop")
            enabled: downloader.running
            onClicked: downloader.cancel()
        }
        VeZEDControls.PressButton {
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            enabled: !downloader.running
            onClicked: {
                if (!page.profile)
                    return
                UndoManager.clearStack()
                UndoManager.push(page.profile.getMainProjectFileUrl(), null, null)
            }
        }
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            width: buttons.buttonWidth
            text: qsTr("Cancel")
            enabled: !downloader.running
            onClicked: UndoManager.pop()
        }
    }
}
