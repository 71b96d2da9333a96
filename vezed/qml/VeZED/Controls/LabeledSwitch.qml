import QtQuick
import QtQuick.Controls
import VeZED

Row {
    id: row
    property alias titleText: title.text
    property alias titleTextColor: title.color
    property alias titleClip: title.clip
    property alias checked: toggle.checked
    property alias titleHorizontalAlignment: title.horizontalAlignment
    signal switchCheckChanged(bool checked)

    Switch {
        id: toggle
        onCheckedChanged: row.switchCheckChanged(checked)
    }
    Label {
        id: title
        width: row.width - toggle.width
        height: toggle.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // The style's label text, readable on the pages' dark background.
        font.pixelSize: VxQmlDefs.labelPixelSize
        color: VxQmlDefs.labelTextColor
    }
}
