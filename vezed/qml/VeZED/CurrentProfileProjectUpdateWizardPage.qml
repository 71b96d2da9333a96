import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// Fetches the newest version of the profile's user project and installs it. A failed download
// leaves the installed project as it was. The package's host is on show, and so is an address
// that was refused for not being http or https. With the profile's publisher key, descriptor and
// package must be signed with it: the page says who signed, or why a download was refused. An
// older version than the installed one, or one that comes with a descriptor older than what the
// profile already took from its publisher, waits for the operator's explicit confirmation. A
// package that is not the one its descriptor entry names, or unpacks beyond the settings' cap,
// is refused and said so.
SettingsWizardPageBase {
    id: page
    title: qsTr("Project Update")

    readonly property var profile: VeZED.profilesManager.selectedProfile
    readonly property alias downloader: downloader
    // Whether the last run stopped before an older version; the downloader's word, unless a
    // test stands in for it.
    property bool downgradeOffered: downloader.downgradePending
    // Whether the held version came with a descriptor older than one already taken.
    property bool replaySuspected: downloader.replaySuspected

    signal downgradeConfirmed()

    // The download status as the status label shows it.
    function statusText(status) {
        return statusLabel.textOf(status)
    }

    function statusColor(status) {
        return statusLabel.colorOf(status)
    }

    // Who signed what the last run fetched; "" before a run got that far. A signature that
    // was not checked (no key set) is shown as unsigned, never as the publisher's.
    function signerText(state, keyId, status) {
        switch (state) {
        case DownloadManager.SIGNATURESTATE_VERIFIED: return qsTranslate("SecurityTexts", "Signed by publisher %1").arg(keyId)
        case DownloadManager.SIGNATURESTATE_UNSIGNED:
        case DownloadManager.SIGNATURESTATE_UNVERIFIED: return qsTranslate("SecurityTexts", "Unsigned")
        case DownloadManager.SIGNATURESTATE_REFUSED: return statusText(status)
        default: return ""
        }
    }

    function signerColor(state) {
        switch (state) {
        case DownloadManager.SIGNATURESTATE_VERIFIED: return VxQmlDefs.goodStateColor
        case DownloadManager.SIGNATURESTATE_REFUSED: return VxQmlDefs.badStateColor
        default: return VxQmlDefs.warningStateColor
        }
    }

    function confirmDowngrade() {
        page.downgradeConfirmed()
        downloader.confirmDowngrade()
    }

    // Why the package was refused, where the download status alone does not say it.
    function refusalText(refusal) {
        switch (refusal) {
        case UserProjectDownloader.PACKAGEREFUSAL_NOT_BOUND:
            return qsTranslate("SecurityTexts", "The package is not the one its signed descriptor names. Nothing was installed.")
        case UserProjectDownloader.PACKAGEREFUSAL_NO_DIGEST:
            return qsTranslate("SecurityTexts", "The descriptor names no digest for the package, so it cannot be bound to what the publisher signed. Nothing was installed.")
        case UserProjectDownloader.PACKAGEREFUSAL_TOO_LARGE:
            return qsTranslate("SecurityTexts", "The package unpacks to more than %1 MiB (Application Settings) or more than the free space. Nothing was installed.")
                   .arg(Math.round(downloader.unpackLimit / 1048576))
        default: return ""
        }
    }

    // The operator sees where the project comes from before trusting it: a security text, which
    // no downloaded pack may word (it could drop the host and name another).
    function packageHostText(projectUrl, projectHost) {
        if (projectUrl === "")
            return qsTranslate("SecurityTexts", "Package host: not known yet")
        return qsTranslate("SecurityTexts", "Package host: %1").arg(projectHost !== "" ? projectHost : qsTranslate("SecurityTexts", "none"))
    }

    UserProjectDownloader {
        id: downloader
        descriptorUrl: page.profile ? page.profile.projectDescFileUrl : ""
        projectName: page.profile ? page.profile.selectedProjectName : ""
        descriptorLocalPath: page.profile ? page.profile.projectDescFileLocalPath : ""
        projectLocalDir: page.profile ? page.profile.projectLocalDir : ""
        publisherKey: page.profile ? page.profile.projectPublisherKey : ""
        // Without the application's settings (a page in a test host): the default GiB.
        // Qt 6.4's tools know no unsigned int type; the engine takes it as a number.
        unpackLimit: (Config ? Config.maxUnpackedPackageMiB : 1024) * 1048576 // qmllint disable type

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

    content: Column {
        id: column
        width: page.contentArea.width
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
        VeZEDControls.DownloadStatusLabel {
            id: statusLabel
            objectName: "statusLabel"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            status: downloader.downloadManager.status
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
        // The downgrade question and its button are security texts: a pack must not turn "older
        // version" into "security update".
        VeZEDControls.Label {
            objectName: "downgradeLabel"
            width: column.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            visible: page.downgradeOffered && !page.replaySuspected
            color: VxQmlDefs.warningStateColor
            text: qsTranslate("SecurityTexts", "Version %1 offered is older than the installed version %2. It is installed only when you confirm.")
                  .arg(downloader.offeredVersion).arg(downloader.installedVersion)
        }
        VeZEDControls.Label {
            objectName: "replayLabel"
            width: column.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            visible: page.downgradeOffered && page.replaySuspected
            color: VxQmlDefs.warningStateColor
            text: qsTranslate("SecurityTexts", "Version %1 comes with a descriptor older than one this profile already took from its publisher: it may be an old release sent again. It is installed only when you confirm.")
                  .arg(downloader.offeredVersion)
        }
        VeZEDControls.Label {
            objectName: "packageRefusalLabel"
            width: column.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            color: VxQmlDefs.badStateColor
            text: page.refusalText(downloader.packageRefusal)
        }
        VeZEDControls.PressButton {
            objectName: "confirmDowngradeButton"
            width: column.width
            visible: page.downgradeOffered
            enabled: !downloader.running
            text: qsTranslate("SecurityTexts", "Install older version %1").arg(downloader.offeredVersion)
            onClicked: page.confirmDowngrade()
        }
        VeZEDControls.Label {
            objectName: "refusedLabel"
            width: column.width
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            visible: downloader.downloadManager.status === DownloadManager.DOWNLOADSTATUS_REFUSED
            color: VxQmlDefs.badStateColor
            text: qsTranslate("SecurityTexts", "Only http and https addresses are downloaded. Refused: %1")
                  .arg(downloader.downloadManager.url)
        }
        BusyIndicator {
            id: busyIndicator
            objectName: "busyIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            running: false
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            objectName: "updateButton"
            text: qsTr("Update")
            enabled: !downloader.running
            onClicked: downloader.download()
        },
        VeZEDControls.PressButton {
            objectName: "stopButton"
            text: qsTr("Stop")
            enabled: downloader.running
            onClicked: downloader.cancel()
        },
        VeZEDControls.PressButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: !downloader.running
            onClicked: {
                if (!page.profile)
                    return
                // Pushing the main project file's address is what loads the project: the program
                // sees the undo manager's source leave the wizard, connects with the current
                // profile (this one, made current before this page opened) and the root page's
                // loader shows the file. The emptied stack keeps "back" in the project from
                // returning here.
                UndoManager.clearStack()
                UndoManager.push(page.profile.getMainProjectFileUrl(), null, null)
            }
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            enabled: !downloader.running
            onClicked: UndoManager.pop()
        }
    ]
}
