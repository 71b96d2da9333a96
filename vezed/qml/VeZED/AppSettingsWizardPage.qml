import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls
import "qrc:/VeZED/Controls/NumberCheck.js" as NumberCheck

// How the program shows itself, where it logs, and how large a project package may unpack.
// The log level and sink names are the settings file's own words, so they are not translated.
SettingsWizardPageBase {
    id: page
    title: qsTr("Application Settings")

    readonly property bool normalWindow: displayCombo.comboCurrentIndex === 0
    readonly property bool sizeValid: !normalWindow
                                      || (isPositiveInteger(widthBox.editText) && isPositiveInteger(heightBox.editText))

    readonly property bool valid: sizeValid && unpackLimitField.problem === ""

    hint: !sizeValid ? qsTr("Window width and height must be whole numbers greater than zero.")
                     : unpackLimitField.problem

    // The window size is stored as an unsigned 32-bit number; zero makes no window.
    function isPositiveInteger(text) {
        return NumberCheck.isWholeNumberIn(text, 1, 4294967295)
    }

    // Shows the settings as they are in memory.
    function syncControls() {
        displayCombo.comboCurrentIndex = Config.wndFullScreen ? 1 : 0
        widthBox.editText = Config.wndWidth
        heightBox.editText = Config.wndHeight
        levelCombo.comboCurrentIndex = levelCombo.findComboIndex(Config.logLevel)
        sinkCombo.comboCurrentIndex = sinkCombo.findComboIndex(Config.logSink)
        fileBox.editText = Config.logParam
        unpackLimitField.show(Config.maxUnpackedPackageMiB)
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
        Config.maxUnpackedPackageMiB = unpackLimitField.value
        Config.logLevel = levelCombo.comboCurrentText
        Config.logSink = sinkCombo.comboCurrentText
        Config.logParam = fileBox.editText
        Config.wndFullScreen = !normalWindow
        // Hidden sizes may hold anything; the stored ones stay until the window is normal.
        if (isPositiveInteger(heightBox.editText))
            Config.wndHeight = Number(heightBox.editText)
        if (isPositiveInteger(widthBox.editText))
            Config.wndWidth = Number(widthBox.editText)
        return Config.saveSettings()
    }

    Component.onCompleted: syncControls()

    content: Column {
        id: contentColumn
        width: page.contentArea.width
        spacing: VxQmlDefs.defaultSpacing

        VeZEDControls.GroupingBox {
            width: parent.width
            labelText: qsTr("Display Parameters")

            Column {
                width: parent.width
                spacing: VxQmlDefs.defaultSpacing

                VeZEDControls.LabeledCombo {
                    id: displayCombo
                    objectName: "displayCombo"
                    width: parent.width
                    comboModel: [qsTr("Normal"), qsTr("Full Screen")]
                    comboEnabled: !VeZED.fullScreenLocked
                }
                VeZEDControls.LabeledTextBox {
                    id: widthBox
                    objectName: "windowWidthField"
                    width: parent.width
                    visible: page.normalWindow
                    titleText: qsTr("Window Width")
                    inputMethodHints: Qt.ImhDigitsOnly
                }
                VeZEDControls.LabeledTextBox {
                    id: heightBox
                    objectName: "windowHeightField"
                    width: parent.width
                    visible: page.normalWindow
                    titleText: qsTr("Window Height")
                    inputMethodHints: Qt.ImhDigitsOnly
                }
            }
        }

        VeZEDControls.GroupingBox {
            width: parent.width
            labelText: qsTr("Log Parameters")

            Column {
                width: parent.width
                spacing: VxQmlDefs.defaultSpacing

                VeZEDControls.LabeledCombo {
                    id: levelCombo
                    objectName: "logLevelCombo"
                    width: parent.width
                    titleText: qsTr("Level")
                    comboModel: ["TraceLo", "Trace", "TraceHi", "DebugLo", "Debug", "DebugHi", "Info", "Notice",
                        "Warning", "Error", "Critical"]
                }
                VeZEDControls.LabeledCombo {
                    id: sinkCombo
                    objectName: "logSinkCombo"
                    width: parent.width
                    titleText: qsTr("Sink")
                    comboModel: ["None", "File", "Console"]
                }
                VeZEDControls.LabeledTextBox {
                    id: fileBox
                    objectName: "logFileField"
                    width: parent.width
                    visible: sinkCombo.comboCurrentText === "File"
                    titleText: qsTr("File")
                }
            }
        }

        VeZEDControls.GroupingBox {
            width: parent.width
            labelText: qsTr("Project Packages")

            // A package that unpacks beyond this (or beyond the free space) is refused while
            // it unpacks, and the installed project stays.
            VeZEDControls.WholeNumberField {
                id: unpackLimitField
                objectName: "unpackLimitField"
                width: parent.width
                titleText: qsTr("Largest unpacked project (MiB)")
                least: 1
            }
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
