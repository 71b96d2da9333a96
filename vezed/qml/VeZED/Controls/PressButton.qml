import QtQuick
import QtQuick.Controls
import VeZED

Button {
    font.pixelSize: VxQmlDefs.buttonPixelSize
}
