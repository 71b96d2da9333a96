import QtQuick
import VeZED
import VeZED.Controls as VeZEDControls

// Unlocks the panel: the operator is picked from the roster, the PIN typed on big keys and shown
// only as dots. An answer says right or wrong and never which digit, and while too many wrong
// PINs refuse further tries it counts the refusal down. The session decides every try; the pad
// only shows its answers.
Rectangle {
    id: pad
    objectName: "pinPad"

    signal closed()

    readonly property var names: VeZED.operatorNames
    property string chosenName: pad.names.length === 1 ? pad.names[0] : ""
    // The digits typed so far; never shown, never kept past an answer.
    property string digits: ""
    property bool checking: false
    // Seconds the session still refuses tries, as it last said, counted down here.
    property int lockedOutSeconds: 0
    property bool lastWasWrong: false
    // A PIN is at most 12 digits; more keys would only be thrown away by the check.
    readonly property int maxDigits: 12
    readonly property int keySize: 84

    readonly property string message: VeZED.operatorsProblem !== "" ? VeZED.operatorsProblem
                                      : pad.lockedOutSeconds > 0 ? qsTr("Locked out for %1 s").arg(pad.lockedOutSeconds)
                                      : pad.checking ? qsTr("Checking…")
                                      : pad.lastWasWrong ? qsTr("Wrong name or PIN.")
                                      : pad.chosenName === "" ? qsTr("Choose your name.")
                                      : qsTr("Enter your PIN.")

    function press(digit) {
        if (pad.digits.length < pad.maxDigits)
            pad.digits += digit
    }

    function enter() {
        if (pad.chosenName === "" || pad.digits === "" || pad.checking)
            return
        pad.checking = true
        const pin = pad.digits
        pad.digits = ""
        VeZED.unlock(pad.chosenName, pin)
    }

    implicitWidth: column.implicitWidth + 4 * VxQmlDefs.defaultPadding
    implicitHeight: column.implicitHeight + 4 * VxQmlDefs.defaultPadding
    color: VxQmlDefs.rootBackgroundColor
    border.color: VxQmlDefs.labelTextColor
    border.width: 2
    radius: 8

    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Unlock")

    Connections {
        target: VeZED
        function onUnlockFinished(result, seconds) {
            pad.checking = false
            pad.digits = ""
            pad.lastWasWrong = result === VeZED.UNLOCKRESULT_WRONG_PIN
            pad.lockedOutSeconds = result === VeZED.UNLOCKRESULT_LOCKED_OUT ? seconds : 0
        }
    }

    Timer {
        interval: 1000
        repeat: true
        running: pad.lockedOutSeconds > 0
        onTriggered: pad.lockedOutSeconds = Math.max(0, pad.lockedOutSeconds - 1)
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: VxQmlDefs.defaultSpacing * 2

        Flow {
            width: keys.width
            spacing: VxQmlDefs.defaultSpacing

            Repeater {
                model: pad.names

                VeZEDControls.PressButton {
                    required property string modelData
                    objectName: "pinPadOperator_" + modelData
                    text: modelData
                    checkable: true
                    checked: pad.chosenName === modelData // qmllint disable unqualified
                    onClicked: {
                        pad.chosenName = modelData // qmllint disable unqualified
                        pad.lastWasWrong = false // qmllint disable unqualified
                    }
                }
            }
        }

        Text {
            objectName: "pinPadDigits"
            width: keys.width
            horizontalAlignment: Text.AlignHCenter
            color: VxQmlDefs.labelTextColor
            font.pixelSize: VxQmlDefs.labelPixelSize * 1.5
            text: pad.digits.length > 0 ? "\u25cf".repeat(pad.digits.length) : " "
        }

        Text {
            objectName: "pinPadMessage"
            width: keys.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: VxQmlDefs.labelTextColor
            font.pixelSize: VxQmlDefs.labelPixelSize
            text: pad.message
        }

        Grid {
            id: keys
            columns: 3
            spacing: VxQmlDefs.defaultSpacing

            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9"]

                VeZEDControls.PressButton {
                    required property string modelData
                    objectName: "pinKey" + modelData
                    width: pad.keySize // qmllint disable unqualified
                    height: pad.keySize // qmllint disable unqualified
                    font.pixelSize: VxQmlDefs.buttonPixelSize * 1.5
                    text: modelData
                    onClicked: pad.press(modelData) // qmllint disable unqualified
                }
            }
            VeZEDControls.PressButton {
                objectName: "pinKeyClear"
                width: pad.keySize
                height: pad.keySize
                text: qsTr("Clear")
                onClicked: pad.digits = ""
            }
            VeZEDControls.PressButton {
                objectName: "pinKey0"
                width: pad.keySize
                height: pad.keySize
                font.pixelSize: VxQmlDefs.buttonPixelSize * 1.5
                text: "0"
                onClicked: pad.press("0")
            }
            VeZEDControls.PressButton {
                objectName: "pinKeyEnter"
                width: pad.keySize
                height: pad.keySize
                text: qsTr("Enter")
                enabled: pad.chosenName !== "" && pad.digits !== "" && !pad.checking
                onClicked: pad.enter()
            }
        }

        VeZEDControls.PressButton {
            objectName: "pinPadClose"
            width: keys.width
            text: qsTr("Close")
            onClicked: {
                pad.digits = ""
                pad.closed()
            }
        }
    }
}
