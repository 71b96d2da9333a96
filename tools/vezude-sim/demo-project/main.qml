import QtQuick
import VeZED

// The demo plant's main page: the pump-and-tank model of the simulator. Values follow the
// server; the demand buttons write to it.
Rectangle {
    id: page
    objectName: "demoMainPage"
    color: "#17212b"

    // Writes an operator's demand; tests call it as a page's own control would.
    function setDemand(newDemand) {
        demand.value = Math.max(0, newDemand)
    }

    Variable {
        id: level
        objectName: "level"
        name: "Simulation.Pump.out.value"
    }
    Variable {
        id: levelMax
        name: "Simulation.Pump.out.max"
    }
    Variable {
        id: active
        objectName: "active"
        name: "Simulation.Pump.src.active"
    }
    Variable {
        id: demand
        objectName: "demand"
        name: "Simulation.Pump.demand.out.value"
    }

    Column {
        anchors.centerIn: parent
        spacing: 18
        width: Math.min(parent.width - 40, 520)

        Text {
            text: qsTr("Demo plant: pump and tank")
            color: "#e8eef3"
            font.pixelSize: 26
            font.bold: true
        }
        Text {
            text: qsTr("Tank level")
            color: "#9fb3c4"
            font.pixelSize: 18
        }
        Text {
            objectName: "levelText"
            text: level.value === undefined ? "-" : String(level.value)
            color: "#7fd3ff"
            font.pixelSize: 56
        }
        Rectangle {
            width: parent.width
            height: 26
            radius: 4
            color: "#2a3a47"
            Rectangle {
                readonly property real fraction: (typeof level.value === "number" && typeof levelMax.value === "number"
                                                  && levelMax.value > 0) ? Math.min(1, Math.max(0, level.value / levelMax.value)) : 0
                width: parent.width * fraction
                height: parent.height
                radius: 4
                color: "#3fa9f5"
            }
        }
        Text {
            objectName: "pumpText"
            text: active.value ? qsTr("Pump running") : qsTr("Pump stopped")
            color: active.value ? "#8ee08e" : "#f0a05a"
            font.pixelSize: 20
        }
        Row {
            spacing: 12
            Text {
                objectName: "demandText"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Demand: %1").arg(demand.value === undefined ? "-" : demand.value)
                color: "#e8eef3"
                font.pixelSize: 20
            }
            Repeater {
                model: [-100, 100]
                delegate: Rectangle {
                    required property int modelData
                    width: 64
                    height: 40
                    radius: 6
                    color: stepArea.pressed ? "#3fa9f5" : "#2a3a47"
                    Text {
                        anchors.centerIn: parent
                        text: (parent.modelData > 0 ? "+" : "") + parent.modelData
                        color: "#e8eef3"
                        font.pixelSize: 18
                    }
                    MouseArea {
                        id: stepArea
                        anchors.fill: parent
                        onClicked: page.setDemand((typeof demand.value === "number" ? demand.value : 0) + parent.modelData)
                    }
                }
            }
        }
    }
}
