import QtQuick
import VxVirtualKeyboard
import VeZED
import "components"

// The project's entry page. It declares the plant's server variables, records two minutes of
// the tank level and the source activity, and shows one page of the project at a time above
// the input panel; a page switches to another with showPage().
Rectangle {
    id: root
    objectName: "demoProjectMain"
    anchors.fill: parent
    clip: true
    color: "#141b22"

    VeZED.alarmDelaySec: 12

    // What the pages read and write, and the histories they chart.
    readonly property alias dtSecond: dtSecondVariable
    readonly property alias dtMinute: dtMinuteVariable
    readonly property alias dtHour: dtHourVariable
    readonly property alias demand: demandVariable
    readonly property alias pumpEnabled: pumpEnabledVariable
    readonly property alias hysteresis: hysteresisVariable
    readonly property alias inertia: inertiaVariable
    readonly property alias outValue: outValueVariable
    readonly property alias outMax: outMaxVariable
    readonly property alias outMin: outMinVariable
    readonly property alias resistance: resistanceVariable
    readonly property alias srcActive: srcActiveVariable
    readonly property alias srcPower: srcPowerVariable
    readonly property alias levelHistory: levelHistoryData
    readonly property alias activityHistory: activityHistoryData

    // `page` is relative to this file ("pages/statisticsPage.qml").
    function showPage(page) {
        pageLoader.source = page
    }

    // One sample of each history; the timer takes one per second.
    function recordHistory() {
        levelHistoryData.onNewValue(Number(outValueVariable.value))
        activityHistoryData.onNewValue(Number(srcActiveVariable.value))
    }

    Variable { id: dtSecondVariable; objectName: "dtSecond"; name: "duvoroduv.dt.second"; value: 0 }
    Variable { id: dtMinuteVariable; objectName: "dtMinute"; name: "duvoroduv.dt.minute"; value: 0 }
    Variable { id: dtHourVariable; objectName: "dtHour"; name: "duvoroduv.dt.hour"; value: 0 }
    Variable { id: demandVariable; objectName: "demand"; name: "Simulation.Pump.demand.out.value"; value: 0 }
    Variable { id: pumpEnabledVariable; objectName: "enabled"; name: "Simulation.Pump.enabled"; value: 0 }
    Variable { id: hysteresisVariable; objectName: "hysteresis"; name: "Simulation.Pump.hysteresis"; value: 0 }
    Variable { id: inertiaVariable; objectName: "inertia"; name: "Simulation.Pump.inertia"; value: 0 }
    Variable { id: outValueVariable; objectName: "outValue"; name: "Simulation.Pump.out.value"; value: 0 }
    Variable { id: outMaxVariable; objectName: "outMax"; name: "Simulation.Pump.out.max"; value: 0 }
    Variable { id: outMinVariable; objectName: "outMin"; name: "Simulation.Pump.out.min"; value: 0 }
    Variable { id: resistanceVariable; objectName: "resistance"; name: "Simulation.Pump.resistance"; value: 0 }
    Variable { id: srcActiveVariable; objectName: "srcActive"; name: "Simulation.Pump.src.active"; value: 0 }
    Variable { id: srcPowerVariable; objectName: "srcPower"; name: "Simulation.Pump.src.power"; value: 0 }

    HistoryData {
        id: levelHistoryData
        objectName: "levelHistory"
        maxDepth: 120
    }
    HistoryData {
        id: activityHistoryData
        objectName: "activityHistory"
        maxDepth: 120
    }

    Timer {
        objectName: "historyTimer"
        interval: 1000
        running: true
        repeat: true
        onTriggered: root.recordHistory()
    }

    Loader {
        id: pageLoader
        objectName: "demoPageLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: inputPanel.top
        // Every page gets this object: the variables, the histories and showPage().
        onLoaded: item.project = root
    }

    Component.onCompleted: showPage("pages/mainPage.qml")

    InputPanel {
        id: inputPanel
        z: 99
        y: root.height
        width: root.width

        states: State {
            name: "visible"
            when: Qt.inputMethod.visible
            PropertyChanges {
                target: inputPanel
                y: root.height - inputPanel.height
            }
        }
        transitions: Transition {
            from: ""
            to: "visible"
            reversible: true
            NumberAnimation {
                properties: "y"
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
    }
}
