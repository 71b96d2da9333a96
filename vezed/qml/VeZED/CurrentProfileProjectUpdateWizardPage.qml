import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

// Fetches the newest version of the profile's user project and installs it. A failed download
// leaves the installed project as it was. The package's host is on show, and so is an address
// that was refused for not being http or https.
SettingsWizardPageBase {
    id: page

    readonly property var profile: VeZED.profilesManager.selectedProfile
    readonly property alias downloader: downloader

    function statusText(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK: return qsTr("OK")
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS: return qsTr("In Progress")
        case DownloadManager.DOWNLOADSTATUS_CANCELED: return qsTr("Canceled")
        case DownloadManager.DOWNLOADSTATUS_REFUSED: return qsTr("Refused")
        default: return qsTr("Error")
        }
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
