import QtQuick
import QtQuick.Controls
import VeZED

GroupBox {
    id: box
    property alias labelText: title.text

    // The alias and the padding reach the label by its id, which makes this assignment
    // immediate (not deferred as the style's own): the label exists from construction on.
    label: Label { // qmllint disable deferred-property-id
        id: title
        width: box.width
        horizontalAlignment: Text.AlignHCenter
        // The style's label text, readable on the pages' dark background.
        font.pixelSize: VxQmlDefs.labelPixelSize
        color: VxQmlDefs.labelTextColor
    }
    topPadding: title.height + VxQmlDefs.defaultPadding
    leftPadding: VxQmlDefs.defaultPadding
    rightPadding: VxQmlDefs.defaultPadding
    bottomPadding: VxQmlDefs.defaultPadding
}
