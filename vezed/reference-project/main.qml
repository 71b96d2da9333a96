import QtQuick
import VxVirtualKeyboard
import VeZED
import VeZED.Controls as VeZEDControls
import "components"

// The project's entry page. It declares the plant's server variables, records two minutes of
// the tank level and the source activity, and shows one page of the project at a time above
// the input panel; a page switches to another with showPage(). While the server does not
// answer, the module's banner above every page says since when the values are stale.
Rectangle {
    id: root
    objectName: "demoProjectMain"
    anchors.fill: parent
    clip: true
    color: "#141b22"

    // Qt 6.4's tools know no unsigned int type; the engine takes it as a number.
    VeZED.alarmDelaySec: 12 // qmllint disable type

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

    // A variable's value as a number, 0 until the server's first answer: the display default
    // of the variables below, which declare none of their own.
    function number(variable) {
        const value = Number(variable.value)
        return variable.value === undefined || isNaN(value) ? 0 : value
    }

    // A history's sample of a variable: null (a gap in the chart) while the server's value is
    // stale or the server has no such variable, as the chart must not draw an old value as
    // current.
    function sample(variable) {
        return variable.quality === Variable.QUALITY_STALE || variable.quality === Variable.QUALITY_UNKNOWN
                ? null : number(variable)
    }

    // One sample of each history; the timer takes one per second.
    function recordHistory() {
        levelHistoryData.onNewValue(sample(outValueVariable))
        activityHistoryData.onNewValue(sample(srcActiveVariable))
    }

    // No `value:` on these elements: an initial value in a declaration is a write, sent to the
    // plant at every load of the project, and this panel must not set the plant's enabling,
    // limits and power to 0 each time it opens. The pages show number() instead.
    Variable { id: dtSecondVariable; objectName: "dtSecond"; name: "duvoroduv.dt.second" }
    Variable { id: dtMinuteVariable; objectName: "dtMinute"; name: "duvoroduv.dt.minute" }
    Variable { id: dtHourVariable; objectName: "dtHour"; name: "duvoroduv.dt.hour" }
    Variable { id: demandVariable; objectName: "demand"; name: "Simulation.Pump.demand.out.value" }
    Variable { id: pumpEnabledVariable; objectName: "enabled"; name: "Simulation.Pump.enabled" }
    Variable { id: hysteresisVariable; objectName: "hysteresis"; name: "Simulation.Pump.hysteresis" }
    Variable { id: inertiaVariable; objectName: "inertia"; name: "Simulation.Pump.inertia" }
    Variable { id: outValueVariable; objectName: "outValue"; name: "Simulation.Pump.out.value" }
    Variable { id: outMaxVariable; objectName: "outMax"; name: "Simulation.Pump.out.max" }
    Variable { id: outMinVariable; objectName: "outMin"; name: "Simulation.Pump.out.min" }
    Variable { id: resistanceVariable; objectName: "resistance"; name: "Simulation.Pump.resistance" }
    Variable { id: srcActiveVariable; objectName: "srcActive"; name: "Simulation.Pump.src.active" }
    Variable { id: srcPowerVariable; objectName: "srcPower"; name: "Simulation.Pump.src.power" }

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

    VeZEDControls.CommunicationBanner {
        id: communicationBanner
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Loader {
        id: pageLoader
        objectName: "demoPageLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: communicationBanner.bottom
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
            // Qt 6.4 describes Qt.inputMethod to tools as a plain QObject; "visible" is there at run time.
            when: Qt.inputMethod.visible // qmllint disable type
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
