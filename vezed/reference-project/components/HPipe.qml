import QtQuick

// A horizontal pipe; while something flows, dashes move along it from left to right.
Item {
    id: pipe

    property bool flowing: false
    property color pipeColor: "#5c6b78"
    property color flowColor: "#3fa9f5"

    implicitWidth: 120
    implicitHeight: 22

    Rectangle {
        id: body
        anchors.fill: parent
        radius: height / 2
        color: pipe.pipeColor
        clip: true

        Row {
            id: dashes
            visible: pipe.flowing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Repeater {
                model: Math.max(0, Math.ceil(body.width / 24) + 1)
                // body and pipe are outside the delegate's component: qmllint before Qt 6.5 (no
                // ComponentBehavior: Bound) flags such ids, the engine resolves them.
                // qmllint disable unqualified
                delegate: Rectangle {
                    width: 12
                    height: body.height / 3
                    radius: height / 2
                    color: pipe.flowColor
                }
                // qmllint enable unqualified
            }
            NumberAnimation on x {
                from: -24
                to: 0
                duration: 400
                loops: Animation.Infinite
                running: pipe.flowing
            }
        }
    }
}
