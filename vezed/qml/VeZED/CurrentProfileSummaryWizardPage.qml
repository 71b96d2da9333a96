import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// The user project the profile shows, chosen among those the selected service offers.
SettingsWizardPageBase {
    id: page
    title: qsTr("Profile Summary")

    // Reading the manager creates it on first use and announces it while the binding is being
    // evaluated; it is taken once, imperatively, to keep that out of a binding.
    property var appManager: null
    readonly property var profile: VeZED.profilesManager.selectedProfile

    // The row of the chosen project, -1 while none is chosen.
    property int projectIdx: -1
    // The same checks as the manual page: never another profile's name, whose file (and its
    // credentials) the save would overwrite.
    readonly property string nameProblem: profileNameProblem(page.profile, profileNameField.editText)
    property bool saveFailed: false
    hint: nameProblem !== "" ? nameProblem : pastedKeyField.visible && pastedKeyField.problem !== ""
                                             ? pastedKeyField.problem
                                             : saveFailed ? qsTr("The profile could not be saved.") : ""

    // The publisher key the profile already trusts ("" when none): then nothing is asked.
    readonly property string trustedKey: page.profile ? page.profile.projectPublisherKey : ""
    // The chosen project's descriptor, where a key offered for trust is looked for.
    property string chosenDescriptorUrl: ""
    // What the update server offers beside that descriptor; a stand-in may take its place.
    property var keyOffer: publisherKeyOffer
    // A key the operator pasted, as the publisher handed it out: it wins over the offer.
    readonly property string pastedKey: pastedKeyField.visible ? pastedKeyField.value : ""
    readonly property bool asksTrust: page.trustedKey === "" && page.pastedKey === "" && page.projectIdx >= 0
                                      && page.keyOffer !== null
                                      && page.keyOffer.state === PublisherKeyOffer.OFFERSTATE_OFFERED
    // A key offered over http could have been swapped on the way: the page says so.
    readonly property bool offerUnprotected: page.asksTrust && !page.keyOffer.secure
    readonly property string publisherText: publisherTextFor(page.keyOffer ? page.keyOffer.state : -1)
    // The key the fingerprint and "show key" are about: the pasted one, the trusted one, or the
    // one offered (also another publisher's, so that the operator sees it is not theirs).
    readonly property string shownKey: page.pastedKey !== "" ? page.pastedKey
                                       : page.trustedKey !== "" ? page.trustedKey
                                       : page.asksTrust ? page.keyOffer.publicKey : ""
    readonly property string shownFingerprint: page.shownKey !== "" ? PublisherKey.fingerprint(page.shownKey)
                                               : page.projectIdx >= 0 && page.keyOffer !== null
                                                 && page.keyOffer.state === PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER
                                                 && page.keyOffer.fingerprint !== undefined
                                               ? page.keyOffer.fingerprint : ""

    Component.onCompleted: appManager = VeZED.appManager

    // Trust questions and signer states are security texts: only the program's own
    // translations may word them.
    function publisherTextFor(state) {
        if (page.trustedKey !== "" && page.projectIdx >= 0 && state === PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER)
            return qsTranslate("SecurityTexts", "Signed by another publisher: the key beside the project is not the trusted key, whatever id it shows")
        if (page.trustedKey !== "")
            return qsTranslate("SecurityTexts", "Publisher key %1 (trusted)").arg(PublisherKey.keyId(page.trustedKey))
        if (page.projectIdx < 0)
            return ""
        if (page.pastedKey !== "")
            return qsTranslate("SecurityTexts", "Publisher key %1 (as entered)").arg(PublisherKey.keyId(page.pastedKey))
        switch (state) {
        case PublisherKeyOffer.OFFERSTATE_FETCHING:
            return qsTranslate("SecurityTexts", "Looking for the publisher's signature...")
        case PublisherKeyOffer.OFFERSTATE_OFFERED:
            return qsTranslate("SecurityTexts", "Publisher key %1").arg(page.keyOffer.keyId)
        case PublisherKeyOffer.OFFERSTATE_MISMATCH:
            return qsTranslate("SecurityTexts", "The project's signature does not match the publisher key offered with it")
        case PublisherKeyOffer.OFFERSTATE_UNSIGNED:
            return qsTranslate("SecurityTexts", "Unsigned project")
        default:
            return ""
        }
    }

    // The chosen project, and the operator's trust in its publisher, into the profile.
    function takeChoice(upi) {
        page.profile.selectedProjectName = upi.name
        page.profile.projectDescFileUrl = upi.descFileUrl
        // Trust is given to the key the operator entered, or to the key shown, and only to one
        // the descriptor's signature matched.
        if (page.trustedKey === "" && page.pastedKey !== "")
            page.profile.projectPublisherKey = page.pastedKey
        else if (page.asksTrust && trustPublisherSwitch.checked && page.keyOffer.publicKey !== "")
            page.profile.projectPublisherKey = page.keyOffer.publicKey
    }

    function accept() {
        const upi = page.appManager.upi
        if (!page.profile || !upi || page.nameProblem !== "")
            return
        const name = profileNameField.editText
        takeChoice(upi)
        page.saveFailed = !useProfileAndUpdateProject(page.profile, name)
    }

    Connections {
        target: page.appManager
        function onUpiIdxChanged(idx) {
            projectsList.currentIndex = idx
            page.projectIdx = idx
            const upi = page.appManager.upi
            if (idx >= 0 && upi)
                commentField.editText = upi.comment
            page.chosenDescriptorUrl = idx >= 0 && upi ? upi.descFileUrl : ""
        }
    }

    PublisherKeyOffer {
        id: publisherKeyOffer
        // Looked at with a trusted key too: a key beside the project with other bytes is shown
        // as another publisher's, whatever id it carries.
        descriptorUrl: page.chosenDescriptorUrl
        trustedKey: page.trustedKey
    }

    Connections {
        target: page.keyOffer
        // Trust goes to one key: another look asks again.
        function onStateChanged() { trustPublisherSwitch.checked = false }
    }

    content: Column {
        id: column
        width: page.contentArea.width
        spacing: VxQmlDefs.defaultSpacing

        VeZEDControls.LabeledTextBox {
            id: profileNameField
            objectName: "profileNameField"
            width: column.width
            titleText: qsTr("Profile Name")
            editText: page.profile ? page.profile.name : ""
            onEditTextChanged: page.saveFailed = false
        }

        ListView {
            id: projectsList
            objectName: "projectsList"
            width: column.width
            height: Math.max(page.height * 2 / 5, 120)
            clip: true
            currentIndex: -1
            model: page.appManager ? page.appManager.srvcUpis : null
            header: VeZEDControls.Label {
                width: ListView.view.width
                text: qsTr("Projects:")
            }
            highlight: Rectangle { color: VxQmlDefs.listHighlightColor }
            delegate: Item {
                id: projectRow
                required property int index
                required property string name
                required property string version

                objectName: "projectRow" + index
                width: ListView.view.width
                height: rowLabel.height + VxQmlDefs.defaultPadding * 2

                VeZEDControls.Label {
                    id: rowLabel
                    anchors.verticalCenter: parent.verticalCenter
                    x: VxQmlDefs.defaultPadding
                    width: parent.width - 2 * x
                    elide: Text.ElideRight
                    text: projectRow.name + "-" + projectRow.version
                }
                MouseArea {
                    anchors.fill: parent
                    // The page's id is outside the delegate's component; qmllint before Qt 6.5 (no
                    // ComponentBehavior: Bound) flags every such id, the engine resolves it.
                    onClicked: page.appManager.selectUserProject(projectRow.index) // qmllint disable unqualified
                }
            }
        }

        VeZEDControls.LabeledTextBox {
            id: commentField
            objectName: "commentField"
            width: column.width
            enabled: false
            titleText: qsTr("Comment")
        }

        VeZEDControls.Label {
            id: publisherLabel
            objectName: "publisherLabel"
            width: column.width
            wrapMode: Text.WordWrap
            text: page.publisherText
            visible: text !== ""
        }

        Row {
            objectName: "trustPublisherRow"
            width: column.width
            spacing: VxQmlDefs.defaultSpacing
            visible: page.asksTrust

            Switch {
                id: trustPublisherSwitch
                objectName: "trustPublisherSwitch"
            }
            VeZEDControls.Label {
                anchors.verticalCenter: trustPublisherSwitch.verticalCenter
                width: parent.width - trustPublisherSwitch.width - parent.spacing
                wrapMode: Text.WordWrap
                text: qsTranslate("SecurityTexts", "Trust this publisher?")
            }
        }

        // What identifies the key, and where the operator can enter it: laid out on their own,
        // so that what they show never moves the question above.
        Column {
            width: column.width
            spacing: VxQmlDefs.defaultSpacing
            visible: page.projectIdx >= 0 || page.trustedKey !== ""

            VeZEDControls.Label {
                objectName: "publisherFingerprintLabel"
                width: column.width
                wrapMode: Text.WordWrap
                visible: text !== ""
                text: page.shownFingerprint !== ""
                      ? qsTranslate("SecurityTexts", "Fingerprint: %1").arg(page.shownFingerprint) : ""
            }

            VeZEDControls.Label {
                objectName: "unprotectedKeyWarning"
                width: column.width
                wrapMode: Text.WordWrap
                visible: page.offerUnprotected
                color: VxQmlDefs.warningStateColor
                text: qsTranslate("SecurityTexts", "This key came over an unprotected connection (http): anyone on the way could have replaced it. Trust it only if its fingerprint is the one the publisher gave you in writing or in person.")
            }

            Row {
                objectName: "showKeyRow"
                width: column.width
                spacing: VxQmlDefs.defaultSpacing
                visible: page.shownKey !== ""

                Switch {
                    id: showKeySwitch
                    objectName: "showKeySwitch"
                }
                VeZEDControls.Label {
                    anchors.verticalCenter: showKeySwitch.verticalCenter
                    width: parent.width - showKeySwitch.width - parent.spacing
                    wrapMode: Text.WordWrap
                    text: qsTranslate("SecurityTexts", "Show key")
                }
            }

            VeZEDControls.Label {
                objectName: "publicKeyLineLabel"
                width: column.width
                wrapMode: Text.WrapAnywhere
                visible: showKeySwitch.checked && page.shownKey !== ""
                text: page.shownKey
            }

            // The publisher's key as they handed it out, for a descriptor that came unsigned or
            // over http, or to be sure of the key whatever the server offers.
            VeZEDControls.PublisherKeyField {
                id: pastedKeyField
                objectName: "pastedKeyField"
                width: column.width
                visible: page.trustedKey === "" && page.projectIdx >= 0
                titleText: qsTranslate("SecurityTexts", "Publisher key (optional, as the publisher gave it to you)")
            }
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            id: okButton
            objectName: "okButton"
            text: qsTr("OK")
            enabled: page.projectIdx >= 0 && page.hint === ""
            onClicked: page.accept()
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
    ]
}
