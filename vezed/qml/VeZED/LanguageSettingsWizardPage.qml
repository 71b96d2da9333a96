import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

// The first page of a first start: the language pack is fetched while the page is open and
// the operator picks one of the languages found (English is always there).
SettingsWizardPageBase {
    id: page

    readonly property var langManager: VeZED.langManager
    readonly property real pageMargins: 5
    readonly property real pageSpacing: 5
    readonly property bool languageChosen: langManager.language !== null

    // The download status as the operator reads it.
    function statusText(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK:
            return qsTr("OK")
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS:
            return qsTr("In Progress")
        case DownloadManager.DOWNLOADSTATUS_CANCELED:
            return qsTr("Canceled")
        case DownloadManager.DOWNLOADSTATUS_REFUSED:
            return qsTr("Refused")
        // A publisher key is set in the settings and the pack is not signed with it.
        case DownloadManager.DOWNLOADSTATUS_NOT_SIGNED:
            return qsTr("Not signed")
        case DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID:
            return qsTr("Signature invalid")
        case DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER:
            return qsTr("Signed by another publisher")
        default:
            return qsTr("Error")
        }
    }

    function statusColor(status) {
        switch (status) {
        case DownloadManager.DOWNLOADSTATUS_OK:
            return "#00ff00"
        case DownloadManager.DOWNLOADSTATUS_INPROGRESS:
            return "#ffffff"
        case DownloadManager.DOWNLOADSTATUS_CANCELED:
            return "#ffff00"
        default:
            return "#ff0000"
        }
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

    Component.onCompleted: langManager.start()
    Component.onDestruction: langManager.stop()

    VeZEDControls.Label {
        id: titleLabel
        objectName: "titleLabel"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: page.pageMargins
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Language Selection")
    }

    Flickable {
        id: content
        objectName: "contentFlickable"
        anchors.top: titleLabel.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: page.pageMargins
        height: page.height - titleLabel.height - buttons.height - 4 * page.pageMargins
        contentHeight: contentColumn.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: contentColumn
            width: content.width
            spacing: page.pageSpacing

            ListView {
                id: languagesList
                objectName: "languagesList"
                width: parent.width
                height: page.height * 2 / 5
                clip: true
                currentIndex: -1
                model: page.langManager.languages
                highlight: Rectangle { color: "grey" }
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
                value: page.langManager.progress
            }

            Row {
                width: parent.width
                spacing: page.pageSpacing

                BusyIndicator {
                    id: busy
                    objectName: "busyIndicator"
                    height: statusLabel.height
                    width: height
                    running: page.langManager.running
                }
                VeZEDControls.Label {
                    id: statusLabel
                    objectName: "statusLabel"
                    width: parent.width - busy.width - parent.spacing
                    text: page.statusText(page.langManager.downloadManager.status)
                    color: page.statusColor(page.langManager.downloadManager.status)
                }
            }

            VeZEDControls.Label {
                objectName: "refusedLabel"
                width: parent.width
                wrapMode: Text.WrapAnywhere
                visible: page.langManager.downloadManager.status === DownloadManager.DOWNLOADSTATUS_REFUSED
                color: "#ff0000"
                text: qsTr("Only http and https addresses are downloaded. Refused: %1")
                      .arg(page.langManager.downloadManager.url)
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
    }

    Grid {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: page.pageMargins
        columns: 3
        spacing: page.pageSpacing
        readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

        VeZEDControls.PressButton {
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            enabled: !page.langManager.running && page.languageChosen
            onClicked: page.accept()
        }
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            width: buttons.buttonWidth
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
        VeZEDControls.PressButton {
            objectName: "quitButton"
            width: buttons.buttonWidth
            text: qsTr("Quit")
            onClicked: Qt.quit()
        }
    }
}
