import QtQuick
import VeZED
import "NumberCheck.js" as NumberCheck

// A TCP or UDP port, 1 to 65535, kept as the text the profile stores.
RequiredTextField {
    inputMethodHints: Qt.ImhDigitsOnly
    problem: empty ? emptyProblem
                   : NumberCheck.isWholeNumberIn(editText, 1, 65535) ? "" : qsTr("Ports must be numbers from 1 to 65535.")
}
