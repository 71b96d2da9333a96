import QtQuick
import QtQuick.Controls
import VeZED

GroupBox {
    id: box
    property alias labelText: title.text

    label: Label {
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
