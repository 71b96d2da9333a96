import QtQuick
import VeZED

Column {
    id: column
    property alias titleText: title.text
    property alias titleTextColor: title.color
    property alias editText: edit.text
    property alias editTextColor: edit.color
    property alias echoMode: edit.echoMode
    property alias inputMethodHints: edit.inputMethodHints
    property bool focusOnEdit: false
    property bool selectAll: false
    signal enterPressed()
    signal escapePressed()

    Label {
        id: title
        width: column.width
    }
    EditBox {
        id: edit
        width: column.width
        onEnterPressed: column.enterPressed()
        onEscapePressed: column.escapePressed()
    }

    Component.onCompleted: {
        if (focusOnEdit)
            edit.forceActiveFocus()
        if (selectAll)
            edit.selectAll()
    }
}
