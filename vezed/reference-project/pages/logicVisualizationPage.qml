import QtQuick
import QtQuick.Layouts
import VeZED
import VeZED.Controls as VeZEDControls
import "../components"

// The plant as it runs: the source pump feeds the tank through its pipe, the bypass valve is
// open while the pump stands still. The operator sets the source's power here. A value that
// is not current (the server stopped answering, or has not answered yet) is drawn grey with a
// note of how old it is.
Rectangle {
    id: page
    objectName: "demoVisualizationPage"
    color: "#141b22"

    property var project: null

    readonly property real level: project ? project.number(project.outValue) : 0
    readonly property real levelMax: project ? project.number(project.outMax) : 0
    readonly property real levelMin: project ? project.number(project.outMin) : 0
    readonly property bool sourceActive: project ? project.number(project.srcActive) > 0 : false
    readonly property var sourcePower: project ? project.number(project.srcPower) : 0
    // The variables each drawing comes from, for their notes.
    readonly property var levelVariables: project ? [project.outValue, project.outMax, project.outMin] : []
    readonly property var sourceVariables: project ? [project.srcActive] : []
    readonly property var powerVariables: project ? [project.srcPower] : []

    // Sends the typed power to the server; text that is not a whole number sends nothing.
    function writeSourcePower(text) {
        const power = parseInt(text, 10)
        if (!project || isNaN(power))
            return false
        project.srcPower.value = power
        return true
    }

    Text {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        text: qsTr("Logic Visualization")
        color: "#e8eef3"
        font.pixelSize: 30
        font.bold: true
    }

    Rectangle {
        id: plant
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 24
        radius: 8
        color: "#1e2a35"

        readonly property real lineY: height * 0.62

        Pump {
            id: pump
            objectName: "pump"
            x: plant.width * 0.06
            y: plant.lineY - height / 2
            running: page.sourceActive
            stale: !sourceQuality.current
        }
        Text {
            id: pumpText
            objectName: "pumpText"
            anchors.horizontalCenter: pump.horizontalCenter
            anchors.top: pump.bottom
            anchors.topMargin: 8
            text: page.sourceActive ? qsTr("Pump running") : qsTr("Pump stopped")
            color: sourceQuality.current ? (page.sourceActive ? "#8ee08e" : "#8fa3b5") : VxQmlDefs.staleValueColor
            font.pixelSize: 18
        }
        QualityNote {
            id: sourceQuality
            objectName: "sourceQualityNote"
            anchors.horizontalCenter: pump.horizontalCenter
            anchors.top: pumpText.bottom
            anchors.topMargin: 4
            variables: page.sourceVariables
        }
        HPipe {
            x: pump.x + pump.width
            y: plant.lineY - height / 2
            width: Math.max(0, valve.x - x)
            flowing: page.sourceActive && sourceQuality.current
        }
        HValve {
            id: valve
            objectName: "valve"
            x: plant.width * 0.42
            y: plant.lineY - height * 0.7
            open: !page.sourceActive
            stale: !sourceQuality.current
        }
        Text {
            anchors.horizontalCenter: valve.horizontalCenter
            anchors.top: valve.bottom
            anchors.topMargin: 8
            text: valve.open ? qsTr("Valve open") : qsTr("Valve closed")
            color: valve.stateColor
            font.pixelSize: 18
        }
        HPipe {
            x: valve.x + valve.width
            y: plant.lineY - height / 2
            width: Math.max(0, tank.x - x)
            flowing: page.sourceActive && sourceQuality.current
        }
        Tank {
            id: tank
            objectName: "tank"
            x: plant.width * 0.72
            y: plant.height * 0.1
            width: plant.width * 0.2
            height: plant.height * 0.8
            value: page.level
            maxValue: page.levelMax
            minValue: page.levelMin
            stale: !levelQuality.current
        }
        QualityNote {
            id: levelQuality
            objectName: "levelQualityNote"
            anchors.horizontalCenter: tank.horizontalCenter
            anchors.top: tank.bottom
            anchors.topMargin: 4
            variables: page.levelVariables
        }
    }

    // Above the power field, in the margin between the plant and the controls.
    QualityNote {
        id: powerQuality
        objectName: "powerQualityNote"
        x: controls.x + sourcePowerField.x
        y: controls.y - height - 2
        variables: page.powerVariables
    }

    RowLayout {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 16

        VeZEDControls.PressButton {
            objectName: "backButton"
            Layout.preferredWidth: 200
            Layout.preferredHeight: 64
            text: qsTr("Back")
            onClicked: if (page.project) page.project.showPage("pages/mainPage.qml")
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            text: qsTr("Source power:")
            color: "#8fa3b5"
            font.pixelSize: 22
        }
        VeZEDControls.EditBox {
            id: sourcePowerField
            objectName: "sourcePowerField"
            // From the operator's first key until the power is sent or the field is left, a
            // new power from the server does not replace what is being typed.
            property bool editing: false

            function showServerPower() {
                text = String(page.sourcePower)
            }

            // What was sent stays until the server answers with its power.
            function send() {
                page.writeSourcePower(text)
                editing = false
            }

            Layout.preferredWidth: 160
            Layout.preferredHeight: 64
            color: powerQuality.current ? VxQmlDefs.editTextColor : VxQmlDefs.staleValueColor
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator {}
            Component.onCompleted: showServerPower()
            onTextEdited: editing = true
            onEnterPressed: send()
            onActiveFocusChanged: {
                if (!activeFocus && editing) {
                    editing = false
                    showServerPower()
                }
            }

            Connections {
                target: page
                function onSourcePowerChanged() {
                    if (!sourcePowerField.editing)
                        sourcePowerField.showServerPower()
                }
            }
        }
        VeZEDControls.PressButton {
            objectName: "sourcePowerButton"
            Layout.preferredWidth: 160
            Layout.preferredHeight: 64
            text: qsTr("Set")
            // The field keeps the focus, so what is typed is still there when the click comes.
            focusPolicy: Qt.NoFocus
            // Only a whole number can be sent; anything else leaves the button unavailable.
            enabled: sourcePowerField.acceptableInput
            onClicked: sourcePowerField.send()
        }
    }
}
