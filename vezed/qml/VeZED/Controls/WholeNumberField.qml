import QtQuick
import VeZED

// A whole number the settings store as a number.
RequiredTextField {
    inputMethodHints: Qt.ImhDigitsOnly
    value: parseInt(editText, 10)
}
