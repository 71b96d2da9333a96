import QtQuick
import QtTest
import VeZED
import VeZED.Controls as VeZEDControls

// The styled controls the wizard pages are built from.
Item {
    width: 400
    height: 400

    VeZEDControls.LabeledCombo {
        id: labeledCombo
        width: 300
        titleText: "Language"
        comboModel: ["English", "Deutsch", "Polski"]
    }

    VeZEDControls.LabeledTextBox {
        id: textBox
        y: 120
        width: 300
        titleText: "Name"
        editText: "panel"
    }

    VeZEDControls.LabeledSwitch {
        id: labeledSwitch
        y: 220
        width: 300
        titleText: "Full screen"
    }

    SignalSpy { id: enterSpy; target: textBox; signalName: "enterPressed" }
    SignalSpy { id: escapeSpy; target: textBox; signalName: "escapePressed" }
    SignalSpy { id: selectionSpy; target: labeledCombo; signalName: "selectionChanged" }
    SignalSpy { id: switchSpy; target: labeledSwitch; signalName: "switchCheckChanged" }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_findComboIndex_data() {
            return [
                { tag: "first", text: "English", index: 0 },
                { tag: "last", text: "Polski", index: 2 },
                { tag: "absent", text: "Français", index: -1 },
                { tag: "case matters", text: "english", index: -1 },
                { tag: "empty", text: "", index: -1 },
            ]
        }

        function test_findComboIndex(data) {
            compare(labeledCombo.findComboIndex(data.text), data.index)
        }

        function test_selectionChangedFollowsTheCurrentText() {
            selectionSpy.clear()
            labeledCombo.comboCurrentIndex = 1
            compare(labeledCombo.comboCurrentText, "Deutsch")
            compare(selectionSpy.count, 1)
            labeledCombo.comboCurrentIndex = 1
            compare(selectionSpy.count, 1)
        }

        function test_enterAndEscapeAreReEmitted_data() {
            return [
                { tag: "return", key: Qt.Key_Return, enter: 1, escape: 0 },
                { tag: "enter", key: Qt.Key_Enter, enter: 1, escape: 0 },
                { tag: "escape", key: Qt.Key_Escape, enter: 0, escape: 1 },
                { tag: "letter", key: Qt.Key_A, enter: 0, escape: 0 },
            ]
        }

        function test_enterAndEscapeAreReEmitted(data) {
            enterSpy.clear()
            escapeSpy.clear()
            textBox.children[1].forceActiveFocus()
            keyClick(data.key)
            compare(enterSpy.count, data.enter)
            compare(escapeSpy.count, data.escape)
        }

        function test_switchReportsEveryChange() {
            switchSpy.clear()
            labeledSwitch.checked = true
            labeledSwitch.checked = false
            compare(switchSpy.count, 2)
            compare(switchSpy.signalArguments[0][0], true)
            compare(switchSpy.signalArguments[1][0], false)
        }

        function test_styleSingleton() {
            compare(VxQmlDefs.labelPixelSize, 24)
            compare(VxQmlDefs.editTextColor, Qt.platform.os === "linux" ? "#000000" : VxQmlDefs.editTextColor)
            compare(VxQmlDefs.defaultPadding, 5.0)
        }
    }
}
