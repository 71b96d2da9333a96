import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

// The first page of a first start: the language pack is fetched while the page is open and
// the operator picks one of the languages found (English is always there).
SettingsWizardPageBase {
    id: page
    title: qsTr("Language Selection")

    // Reading the manager creates it on a first start and announces it while the reading
    // binding is still being evaluated; it is taken once, when the page is complete.
    property var langManager: null
    readonly property bool running: langManager !== null && langManager.running
    readonly property var downloadManager: langManager ? langManager.downloadManager : null
    readonly property int downloadStatus: downloadManager ? downloadManager.status : DownloadManager.DOWNLOADSTATUS_OK
    readonly property bool languageChosen: langManager !== null && langManager.language !== null

    // The download status as the status label shows it.
    function statusText(status) {
        return statusLabel.textOf(status)
    }

    function statusColor(status) {
        return statusLabel.colorOf(status)
    }

    function accept() {
        Config.currentLanguage = langManager.language.tag
        Config.saveSettings()
        // After a project has been shown, the language is all the operator came for.
        if (SettingsNavigator.userProjectWasLoaded)
            UndoManager.pop()
        else
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
    }

    Component.onCompleted: {
        langManager = VeZED.langManager
        langManager.start()
    }
    Component.onDestruction: langManager.stop()

    content: Column {
        id: contentColumn
        width: page.contentArea.width
        spacing: VxQmlDefs.defaultSpacing

        ListView {
            id: languagesList
            objectName: "languagesList"
            width: parent.width
            height: page.height * 2 / 5
            clip: true
            currentIndex: -1
            model: page.langManager ? page.langManager.languages : null
            highlight: Rectangle { color: VxQmlDefs.listHighlightColor }
            highlightMoveDuration: 0
            header: VeZEDControls.Label {
                width: languagesList.width
                text: qsTr("Available Languages:")
            }
            delegate: VeZEDControls.Label {
                objectName: "languageRow" + index
                width: languagesList.width
                text: nativeName + " (" + tag + ") - " + englishName
                elide: Text.ElideRight

                MouseArea {
                    anchors.fill: parent
                    onClicked: page.langManager.selectLanguage(index)
                }
            }

            Connections {
                target: page.langManager
                function onLanguageIdxChanged(idx) {
                    languagesList.currentIndex = idx
                }
            }
        }

        ProgressBar {
            objectName: "downloadProgress"
            width: parent.width
            from: 0.0
            to: 1.0
            value: page.langManager ? page.langManager.progress : 0.0
        }

        Row {
            width: parent.width
            spacing: VxQmlDefs.defaultSpacing

            BusyIndicator {
                id: busy
                objectName: "busyIndicator"
                height: statusLabel.height
                width: height
                running: page.running
            }
            VeZEDControls.DownloadStatusLabel {
                id: statusLabel
                objectName: "statusLabel"
                width: parent.width - busy.width - parent.spacing
                status: page.downloadStatus
            }
        }

        VeZEDControls.Label {
            objectName: "refusedLabel"
            width: parent.width
            wrapMode: Text.WrapAnywhere
            visible: page.downloadStatus === DownloadManager.DOWNLOADSTATUS_REFUSED
            color: VxQmlDefs.badStateColor
            text: qsTr("Only http and https addresses are downloaded. Refused: %1")
                  .arg(page.downloadManager ? page.downloadManager.url : "")
        }

        VeZEDControls.LabeledSwitch {
            id: advancedSwitch
            objectName: "advancedSwitch"
            width: parent.width
            titleText: qsTr("Advanced Language Settings")
            checked: false
        }

        VeZEDControls.LabeledTextBox {
            id: urlBox
            objectName: "languagesPackageUrlField"
            width: parent.width
            visible: advancedSwitch.checked
            titleText: qsTr("Languages Package URL")
            editText: Config.languagesPackageRemoteUrl
        }

        VeZEDControls.PressButton {
            objectName: "updateUrlButton"
            width: parent.width
            visible: advancedSwitch.checked
            text: qsTr("Update URL")
            // Looked at right away; saved with the next save of the settings.
            onClicked: {
                Config.languagesPackageRemoteUrl = urlBox.editText
                page.langManager.refresh()
            }
        }
    }

    buttonColumns: 3
    buttons: [
        VeZEDControls.PressButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: !page.running && page.languageChosen
            onClicked: page.accept()
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        },
        VeZEDControls.PressButton {
            objectName: "quitButton"
            text: qsTr("Quit")
            onClicked: Qt.quit()
        }
    ]
}
