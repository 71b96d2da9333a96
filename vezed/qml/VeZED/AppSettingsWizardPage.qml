import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// How the program shows itself, where it logs, and how large a project package may unpack.
// The log level and sink names are the settings file's own words, so they are not translated.
SettingsWizardPageBase {
    id: page
    title: qsTr("Application Settings")

    // The groups of settings as the page shows them; see Config.pageGroups.
    readonly property var groups: Config.pageGroups()
    // The control of each setting, by property name, as the repeaters make them.
    property var controls: ({})
    readonly property bool normalWindow: !page.controls.wndFullScreen || !page.controls.wndFullScreen.value
    readonly property string logSink: page.controls.logSink ? page.controls.logSink.value : ""
    // Settings that only some choices need: the size of a normal window, the file of the file
    // sink. A hidden one may hold anything; its stored value stays.
    function isShown(property) {
        return property === "wndWidth" || property === "wndHeight" ? page.normalWindow
               : property === "logParam" ? page.logSink === "File" : true
    }

    hint: {
        for (const group of page.groups) {
            for (const field of group.fields) {
                const control = page.controls[field.property]
                if (control && page.isShown(field.property) && control.problem !== "")
                    return control.problem
            }
        }
        return ""
    }
    readonly property bool valid: hint === ""

    // Shows the settings as they are in memory.
    function syncControls() {
        for (const property in page.controls)
            page.controls[property].show(Config[property])
    }

    // Back to the defaults, except what identifies the operator's choices of language and
    // profile and the key language packs must be signed with (dropping it would take any pack
    // unsigned from then on); nothing is saved until "Save" or "OK".
    function restoreDefaults() {
        const language = Config.currentLanguage
        const languagesUrl = Config.languagesPackageRemoteUrl
        const languagesKey = Config.languagesPackagePublisherKey
        const profileName = Config.currentProfileName
        Config.reset()
        Config.currentLanguage = language
        Config.languagesPackageRemoteUrl = languagesUrl
        Config.languagesPackagePublisherKey = languagesKey
        Config.currentProfileName = profileName
        syncControls()
    }

    function save() {
        if (!valid)
            return false
        for (const property in page.controls) {
            if (page.controls[property].problem === "")
                Config[property] = page.controls[property].value
        }
        return Config.saveSettings()
    }

    // The control each kind of setting is chosen or typed in; what a setting may hold is the
    // settings' own check, which the controls show.
    readonly property var controlOfKind: ({
        "windowMode": windowModeControl, "logLevelName": choiceControl, "logSinkName": choiceControl,
        "positiveSize": wholeNumberControl, "positiveWholeNumber": wholeNumberControl, "wholeNumber": wholeNumberControl,
        "dayCount": wholeNumberControl, "switch": switchControl, "optionalText": textControl, "text": textControl
    })
    Component {
        id: windowModeControl
        VeZEDControls.LabeledCombo {
            readonly property string problem: ""
            readonly property bool value: comboCurrentIndex === 1
            comboModel: [qsTr("Normal"), qsTr("Full Screen")]
            comboEnabled: !VeZED.fullScreenLocked
            function show(stored) {
                comboCurrentIndex = stored ? 1 : 0
            }
        }
    }
    Component {
        id: choiceControl
        VeZEDControls.LabeledCombo {
            readonly property string problem: ""
            readonly property string value: comboCurrentText
            function show(stored) {
                comboCurrentIndex = findComboIndex(stored)
            }
        }
    }
    Component { id: wholeNumberControl; VeZEDControls.WholeNumberField {} }
    Component { id: textControl; VeZEDControls.RequiredTextField {} }
    Component { id: switchControl; VeZEDControls.SwitchField {} }

    content: Column {
        width: page.contentArea.width
        spacing: VxQmlDefs.defaultSpacing

        Repeater {
            model: page.groups

            VeZEDControls.GroupingBox {
                id: groupBox
                required property var modelData
                width: parent.width
                labelText: groupBox.modelData.title

                Column {
                    width: parent.width
                    spacing: VxQmlDefs.defaultSpacing

                    Repeater {
                        model: groupBox.modelData.fields

                        Loader {
                            required property var modelData
                            readonly property var field: modelData
                            width: parent.width
                            // The page's id is outside the delegate's component; qmllint before Qt 6.5 (no
                            // ComponentBehavior: Bound) flags every such id, the engine resolves it.
                            visible: page.isShown(field.property) // qmllint disable unqualified
                            sourceComponent: page.controlOfKind[field.kind] // qmllint disable unqualified
                            onLoaded: {
                                const control = item
                                control.objectName = field.controlName
                                control.titleText = field.label
                                if (field.choices.length > 0)
                                    control.comboModel = field.choices
                                if (control.editText !== undefined) {
                                    control.inputMethodHints = field.kind === "optionalText" ? Qt.ImhNone
                                                                                              : Qt.ImhDigitsOnly
                                    control.problem = Qt.binding(
                                        () => Config.problemOf(field.property, control.editText))
                                }
                                control.show(Config[field.property])
                                page.controls = Object.assign({}, page.controls, { [field.property]: control })
                            }
                        }
                    }
                }
            }
        }

        OperatorsSettingsSection {
            width: parent.width
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            objectName: "resetButton"
            text: qsTr("Reset")
            onClicked: VeZED.resetApplication()
        },
        VeZEDControls.PressButton {
            objectName: "defaultButton"
            text: qsTr("Default")
            onClicked: page.restoreDefaults()
        },
        VeZEDControls.PressButton {
            objectName: "quitButton"
            text: qsTr("Quit")
            onClicked: Qt.quit()
        },
        VeZEDControls.PressButton {
            objectName: "saveButton"
            text: qsTr("Save")
            enabled: page.valid
            onClicked: page.save()
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        },
        VeZEDControls.PressButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: page.valid
            onClicked: {
                page.save()
                UndoManager.pop()
            }
        }
    ]
}
