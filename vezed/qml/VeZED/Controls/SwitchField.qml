import QtQuick
import VeZED

// A yes-or-no setting with the same face as the checked fields; it always holds a value.
LabeledSwitch {
    readonly property string problem: ""
    readonly property bool value: checked

    function show(stored) {
        checked = stored
    }
}
