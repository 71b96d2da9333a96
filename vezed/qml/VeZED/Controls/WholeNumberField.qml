import QtQuick
import VeZED
import "NumberCheck.js" as NumberCheck

// A whole number the profile stores as an int: from `least` up to the largest int.
RequiredTextField {
    property int least: 0
    readonly property int most: 2147483647

    inputMethodHints: Qt.ImhDigitsOnly
    value: parseInt(editText, 10)
    problem: empty ? emptyProblem
                   : NumberCheck.isWholeNumberIn(editText, least, most) ? ""
                   : least > 0 ? qsTr("%1 must be a whole number greater than 0.").arg(titleText)
                               : qsTr("%1 must be a whole number, 0 or more.").arg(titleText)
}
