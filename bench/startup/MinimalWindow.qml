import QtQuick
import QtQuick.Controls

// The same Qt modules as the application's pages, and one control of each kind they use most.
Rectangle {
    objectName: "minimalPage"
    color: "#20262c"

    Column {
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
