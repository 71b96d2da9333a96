import QtQuick
import QtQuick.Controls
import VeZED

ComboBox {
    id: combo
    signal selectionChanged()

    font.pixelSize: VxQmlDefs.labelPixelSize

    delegate: ItemDelegate {
        width: combo.width
        highlighted: combo.highlightedIndex === index
        contentItem: Label {
            text: combo.textRole ? (Array.isArray(combo.model) ? modelData[combo.textRole] : model[combo.textRole])
                                 : modelData
            color: VxQmlDefs.comboItemDelegateBoxTextColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    contentItem: Label {
        leftPadding: VxQmlDefs.defaultPadding
        topPadding: VxQmlDefs.defaultPadding
        bottomPadding: VxQmlDefs.defaultPadding
        rightPadding: combo.indicator.width + combo.spacing
        text: combo.displayText
        color: VxQmlDefs.comboBoxTextColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    onCurrentTextChanged: combo.selectionChanged()
}
