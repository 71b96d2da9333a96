import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The same Qt modules as the application's pages and the reference project's, and one
// control of each kind they use most.
Rectangle {
    objectName: "minimalPage"
    color: "#20262c"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            text: "Minimal window"
            color: "white"
        }
        Button {
            text: "OK"
        }
    }
}
