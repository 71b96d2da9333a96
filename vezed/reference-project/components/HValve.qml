import QtQuick
import VeZED

// A valve in a horizontal line: two triangles meeting at the stem, green when open, red when
// closed, grey while its state is not current.
Item {
    id: valve

    property bool open: false
    property bool stale: false
    readonly property color stateColor: stale ? VxQmlDefs.staleValueColor : open ? "#8ee08e" : "#f05a5a"

    implicitWidth: 100
    implicitHeight: 90

    Canvas {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height * 0.6
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = valve.stateColor
            ctx.strokeStyle = "#e8eef3"
            ctx.lineWidth = 2
            ctx.beginPath()
            ctx.moveTo(0, 0)
            ctx.lineTo(width / 2, height / 2)
            ctx.lineTo(0, height)
            ctx.closePath()
            ctx.moveTo(width, 0)
            ctx.lineTo(width / 2, height / 2)
            ctx.lineTo(width, height)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()
        }
        Connections {
            target: valve
            function onStateColorChanged() {
                body.requestPaint()
            }
        }
    }

    // The stem and the hand wheel, turned across the line when closed.
    Rectangle {
        id: stem
        x: (parent.width - width) / 2
        y: body.y + body.height / 2 - height
        width: 4
        height: parent.height * 0.5
        color: "#e8eef3"
    }
    Rectangle {
        x: (parent.width - width) / 2
        y: stem.y - height / 2
        width: valve.open ? parent.width * 0.5 : 8
        height: valve.open ? 8 : parent.width * 0.3
        radius: 4
        color: valve.stateColor
        Behavior on width { NumberAnimation { duration: 200 } }
        Behavior on height { NumberAnimation { duration: 200 } }
    }
}
