import QtQuick
import VeZED

// A TCP or UDP port, kept as the text the profile stores.
RequiredTextField {
    inputMethodHints: Qt.ImhDigitsOnly
}
