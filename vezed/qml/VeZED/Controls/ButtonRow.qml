import QtQuick
import VeZED

// Buttons of equal width, row by row in reading order: the footer of wizard pages and
// message boxes. A button added later takes the width too.
Grid {
    id: buttonRow
    columns: 2
    spacing: VxQmlDefs.defaultSpacing
    readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

    onChildrenChanged: {
        for (let i = 0; i < children.length; ++i)
            children[i].width = Qt.binding(() => buttonRow.buttonWidth)
    }
}
