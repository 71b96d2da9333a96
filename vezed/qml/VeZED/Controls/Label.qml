import QtQuick
import VeZED

Text {
    font.pixelSize: VxQmlDefs.labelPixelSize
    color: VxQmlDefs.labelTextColor
}
