import QtQuick
import VeZED

// A labeled text box, and the base of the fields whose text is checked before it is stored:
// `problem` says what keeps the text from being stored ("" when nothing does) as the settings'
// own check reports it (the page binds it), `value` is what is stored, and show() puts a stored
// value into the box.
LabeledTextBox {
    readonly property bool empty: editText === ""
    property string problem: ""
    property var value: editText

    function show(stored) {
        editText = String(stored)
    }
}
