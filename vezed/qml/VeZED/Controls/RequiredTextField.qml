import QtQuick
import VeZED

// A labeled text box that must not be left empty, and the base of the fields that check what
// is typed: `problem` says what keeps the text from being stored ("" when nothing does),
// `value` is what is stored, and show() puts a stored value into the box.
LabeledTextBox {
    readonly property bool empty: editText === ""
    readonly property string emptyProblem: qsTr("Every field must be filled in.")
    property string problem: empty ? emptyProblem : ""
    property var value: editText

    function show(stored) {
        editText = String(stored)
    }
}
