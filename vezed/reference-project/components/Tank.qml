import QtQuick
import VeZED

// A tank filled to the level the server reports, drawn in parts per thousand of its height;
// grey while the level shown is not current.
Item {
    id: tank

    property real value: 0
    property real maxValue: 1000
    property real minValue: 0
    property bool stale: false
    property color liquidColor: "#3fa9f5"
    readonly property color shownLiquidColor: stale ? VxQmlDefs.staleValueColor : liquidColor
    readonly property real fillPermille: fillLevelPermille(value, maxValue, minValue)

    // The level in parts per thousand of the range. A range that is empty or reversed (the
    // server not configured yet) would divide by zero or turn the tank upside down; it counts
    // as 1 instead.
    function fillLevelPermille(value, maxValue, minValue) {
        const range = maxValue - minValue
        return value * 1000 / (range > 0 ? range : 1)
    }

    implicitWidth: 160
    implicitHeight: 240

    Rectangle {
        id: shell
        anchors.fill: parent
        radius: 12
        color: "#0d1318"
        border.color: "#8fa3b5"
        border.width: 3
        clip: true

        Rectangle {
            objectName: "liquid"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: shell.border.width
            height: (shell.height - 2 * shell.border.width) * Math.max(0, Math.min(1000, tank.fillPermille)) / 1000
            radius: 8
            color: tank.shownLiquidColor
            Behavior on height {
                NumberAnimation { duration: 400; easing.type: Easing.OutQuad }
            }
        }

        // Scale marks every tenth.
        Repeater {
            model: 9
            delegate: Rectangle {
                required property int index
                // shell is outside the delegate's component: qmllint before Qt 6.5 (no
                // ComponentBehavior: Bound) flags such ids, the engine resolves them.
                // qmllint disable unqualified
                x: shell.width - width - 4
                y: shell.height * (index + 1) / 10
                // qmllint enable unqualified
                width: (index + 1) % 5 === 0 ? 24 : 12
                height: 2
                color: "#8fa3b5"
                opacity: 0.7
            }
        }
    }

    Text {
        objectName: "levelText"
        anchors.centerIn: parent
        text: qsTr("%1 ‰").arg(Math.round(tank.fillPermille))
        color: tank.stale ? VxQmlDefs.staleValueColor : "#e8eef3"
        style: Text.Outline
        styleColor: "#0d1318"
        font.pixelSize: 28
        font.bold: true
    }
}
