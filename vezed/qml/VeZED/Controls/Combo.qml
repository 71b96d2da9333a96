import QtQuick
import QtQuick.Controls
import VeZED

ComboBox {
    id: combo
    signal selectionChanged()

    font.pixelSize: VxQmlDefs.labelPixelSize

    // The combo's id is outside the delegate's component; qmllint before Qt 6.5 (no
    // ComponentBehavior: Bound) flags every such id, the engine resolves it. The rows read the
    // roles the view injects (index, model, modelData): which of them a model provides
    // depends on its kind, so the delegate declares none as required.
    // qmllint disable unqualified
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
    // qmllint enable unqualified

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
