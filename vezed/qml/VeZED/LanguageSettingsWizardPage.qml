import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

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

    // The key language packs must be signed with ("" when none is trusted yet: the pack is
    // used unsigned, as it always was).
    readonly property string trustedKey: Config.languagesPackagePublisherKey
    // What the update server offers beside the pack; a stand-in may take its place.
    property var keyOffer: packKeyOffer
    readonly property bool asksTrust: page.trustedKey === "" && page.keyOffer !== null
                                      && page.keyOffer.state === PublisherKeyOffer.OFFERSTATE_OFFERED
    readonly property bool offerUnprotected: page.asksTrust && !page.keyOffer.secure
    readonly property string shownKey: page.trustedKey !== "" ? page.trustedKey
                                       : page.asksTrust ? page.keyOffer.publicKey : ""
    readonly property string shownFingerprint: page.shownKey !== "" ? PublisherKey.fingerprint(page.shownKey)
                                               : page.keyOffer !== null
                                                 && page.keyOffer.state === PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER
                                                 && page.keyOffer.fingerprint !== undefined
                                               ? page.keyOffer.fingerprint : ""
    readonly property string packSignerText: packSignerTextFor(page.keyOffer ? page.keyOffer.state : -1)

    // Who vouches for the pack: security texts, worded only by the program's own translations.
    function packSignerTextFor(state) {
        if (page.trustedKey !== "" && state === PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER)
            return qsTranslate("SecurityTexts", "Signed by another publisher: the key beside the language pack is not the trusted key, whatever id it shows")
        if (page.trustedKey !== "")
            return qsTranslate("SecurityTexts", "Language packs signed by publisher key %1 (trusted)")
                   .arg(PublisherKey.keyId(page.trustedKey))
        switch (state) {
        case PublisherKeyOffer.OFFERSTATE_OFFERED:
            return qsTranslate("SecurityTexts", "Unsigned language pack, offered under publisher key %1")
                   .arg(page.keyOffer.keyId)
        case PublisherKeyOffer.OFFERSTATE_MISMATCH:
            return qsTranslate("SecurityTexts", "Unsigned language pack: its signature does not match the publisher key offered with it")
        default:
            return qsTranslate("SecurityTexts", "Unsigned language pack")
        }
    }

    // The download status as the status label shows it.
    function statusText(status) {
        return statusLabel.textOf(status)
    }

    function statusColor(status) {
        return statusLabel.colorOf(status)
    }

    function takeTrust() {
        // Trust goes only to the key shown, one the pack's own signature matched.
        if (page.asksTrust && trustPackSwitch.checked && page.keyOffer.publicKey !== "")
            Config.languagesPackagePublisherKey = page.keyOffer.publicKey
    }

    function accept() {
        takeTrust()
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

    PublisherKeyOffer {
        id: packKeyOffer
        // The pack is signed like a descriptor: "lang.zip.minisig" and "minisign.pub" beside it.
        descriptorUrl: Config.languagesPackageRemoteUrl
        trustedKey: page.trustedKey
    }

    Connections {
        target: page.keyOffer
        // Trust goes to one key: another look asks again.
        function onStateChanged() { trustPackSwitch.checked = false }
    }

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
                width: ListView.view.width
                text: qsTr("Available Languages:")
            }
            delegate: VeZEDControls.Label {
                id: languageRow
                required property int index
                required property string tag
                required property string nativeName
                required property string englishName

                objectName: "languageRow" + index
                width: ListView.view.width
                text: nativeName + " (" + tag + ") - " + englishName
                elide: Text.ElideRight

                MouseArea {
                    anchors.fill: parent
                    // The page's id is outside the delegate's component; qmllint before Qt 6.5 (no
                    // ComponentBehavior: Bound) flags every such id, the engine resolves it.
                    onClicked: page.langManager.selectLanguage(languageRow.index) // qmllint disable unqualified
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
            text: qsTranslate("SecurityTexts", "Only http and https addresses are downloaded. Refused: %1")
                  .arg(page.downloadManager ? page.downloadManager.url : "")
        }

        VeZEDControls.Label {
            objectName: "packSignerLabel"
            width: parent.width
            wrapMode: Text.WordWrap
            text: page.packSignerText
            color: page.trustedKey !== "" && page.keyOffer !== null
                   && page.keyOffer.state !== PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER
                   ? VxQmlDefs.goodStateColor : VxQmlDefs.warningStateColor
        }

        VeZEDControls.Label {
            objectName: "packFingerprintLabel"
            width: parent.width
            wrapMode: Text.WordWrap
            visible: text !== ""
            text: page.shownFingerprint !== ""
                  ? qsTranslate("SecurityTexts", "Fingerprint: %1").arg(page.shownFingerprint) : ""
        }

        VeZEDControls.Label {
            objectName: "unprotectedKeyWarning"
            width: parent.width
            wrapMode: Text.WordWrap
            visible: page.offerUnprotected
            color: VxQmlDefs.warningStateColor
            text: qsTranslate("SecurityTexts", "This key came over an unprotected connection (http): anyone on the way could have replaced it. Trust it only if its fingerprint is the one the publisher gave you in writing or in person.")
        }

        Row {
            objectName: "showPackKeyRow"
            width: parent.width
            spacing: VxQmlDefs.defaultSpacing
            visible: page.shownKey !== ""

            Switch {
                id: showPackKeySwitch
                objectName: "showKeySwitch"
            }
            VeZEDControls.Label {
                anchors.verticalCenter: showPackKeySwitch.verticalCenter
                width: parent.width - showPackKeySwitch.width - parent.spacing
                wrapMode: Text.WordWrap
                text: qsTranslate("SecurityTexts", "Show key")
            }
        }

        VeZEDControls.Label {
            objectName: "publicKeyLineLabel"
            width: parent.width
            wrapMode: Text.WrapAnywhere
            visible: showPackKeySwitch.checked && page.shownKey !== ""
            text: page.shownKey
        }

        Row {
            objectName: "trustPackRow"
            width: parent.width
            spacing: VxQmlDefs.defaultSpacing
            visible: page.asksTrust

            Switch {
                id: trustPackSwitch
                objectName: "trustPackSwitch"
            }
            VeZEDControls.Label {
                anchors.verticalCenter: trustPackSwitch.verticalCenter
                width: parent.width - trustPackSwitch.width - parent.spacing
                wrapMode: Text.WordWrap
                text: qsTranslate("SecurityTexts", "Trust this publisher for language packs?")
            }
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
