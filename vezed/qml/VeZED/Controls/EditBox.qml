import QtQuick
import QtQuick.Controls
import VeZED

TextField {
    id: edit
    signal enterPressed()
    signal escapePressed()

    selectByMouse: true
    font.pixelSize: VxQmlDefs.editPixelSize
    color: VxQmlDefs.editTextColor

    Keys.onReturnPressed: edit.enterPressed()
    Keys.onEnterPressed: edit.enterPressed()
    Keys.onEscapePressed: edit.escapePressed()
}
