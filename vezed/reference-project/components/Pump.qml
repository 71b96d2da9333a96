import QtQuick
import VeZED

// A pump whose impeller turns at full speed while it runs. While its state is not current it
// is drawn grey and stands still: an old "running" says nothing about now.
Item {
    id: pump

    property bool running: false
    property bool stale: false
    readonly property bool turning: running && !stale
    readonly property color stateColor: stale ? VxQmlDefs.staleValueColor : running ? "#8ee08e" : "#8fa3b5"

    implicitWidth: 120
    implicitHeight: 120

    Rectangle {
        id: housing
        anchors.fill: parent
        radius: width / 2
        color: "#1e2a35"
        border.color: pump.stateColor
        border.width: 4

        Item {
            id: impeller
            objectName: "impeller"
            anchors.fill: parent
            anchors.margins: 14

            Repeater {
                model: 3
                // impeller and pump are outside the delegate's component: qmllint before Qt 6.5 (no
                // ComponentBehavior: Bound) flags such ids, the engine resolves them.
                // qmllint disable unqualified
                delegate: Rectangle {
                    required property int index
                    x: (impeller.width - width) / 2
                    y: impeller.height / 2 - height
                    width: 14
                    height: impeller.height / 2
                    radius: 7
                    color: pump.stateColor
                    transformOrigin: Item.Bottom
                    rotation: index * 120
                }
                // qmllint enable unqualified
            }
            Rectangle {
                anchors.centerIn: parent
                width: 20
                height: 20
                radius: 10
                color: "#e8eef3"
            }

            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: pump.turning
            }
        }
    }
}
