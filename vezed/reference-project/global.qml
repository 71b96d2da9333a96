import QtQuick
import VeZED

// Lives beside the pages for as long as the project is loaded: the server variables declared
// here stay registered with the connection while the pages come and go.
Item {
    objectName: "demoGlobalData"

    Variable { objectName: "dtSecond"; name: "duvoroduv.dt.second"; value: 0 }
    Variable { objectName: "dtMinute"; name: "duvoroduv.dt.minute"; value: 0 }
    Variable { objectName: "dtHour"; name: "duvoroduv.dt.hour"; value: 0 }
    Variable { objectName: "demand"; name: "Simulation.Pump.demand.out.value"; value: 0 }
    Variable { objectName: "enabled"; name: "Simulation.Pump.enabled"; value: 0 }
    Variable { objectName: "hysteresis"; name: "Simulation.Pump.hysteresis"; value: 0 }
    Variable { objectName: "inertia"; name: "Simulation.Pump.inertia"; value: 0 }
    Variable { objectName: "outValue"; name: "Simulation.Pump.out.value"; value: 0 }
    Variable { objectName: "outMax"; name: "Simulation.Pump.out.max"; value: 0 }
    Variable { objectName: "outMin"; name: "Simulation.Pump.out.min"; value: 0 }
    Variable { objectName: "resistance"; name: "Simulation.Pump.resistance"; value: 0 }
    Variable { objectName: "srcActive"; name: "Simulation.Pump.src.active"; value: 0 }
    Variable { objectName: "srcPower"; name: "Simulation.Pump.src.power"; value: 0 }
}
