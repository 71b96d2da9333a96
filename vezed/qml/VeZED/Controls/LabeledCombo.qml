import QtQuick
import VeZED

Column {
    id: column
    property alias titleText: title.text
    property alias titleTextColor: title.color
    property alias comboModel: combo.model
    property alias comboEnabled: combo.enabled
    property alias comboCurrentIndex: combo.currentIndex
    readonly property alias comboCurrentText: combo.currentText
    signal selectionChanged()

    // Index of the entry equal to `text`, or -1.
    function findComboIndex(text) {
        return combo.find(text, Qt.MatchExactly)
    }

    Label {
        id: title
        width: column.width
    }
    Combo {
        id: combo
        width: column.width
        onSelectionChanged: column.selectionChanged()
    }
}
