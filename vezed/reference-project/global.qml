import QtQuick
import VeZED

// Lives beside the pages for as long as the project is loaded: the server variables declared
// here stay registered with the connection while the pages come and go. Like the entry page's,
// they have no initial value, which would be written to the plant at every load.
Item {
    objectName: "demoGlobalData"

    Variable { objectName: "dtSecond"; name: "duvoroduv.dt.second" }
    Variable { objectName: "dtMinute"; name: "duvoroduv.dt.minute" }
    Variable { objectName: "dtHour"; name: "duvoroduv.dt.hour" }
    Variable { objectName: "demand"; name: "Simulation.Pump.demand.out.value" }
    Variable { objectName: "enabled"; name: "Simulation.Pump.enabled" }
    Variable { objectName: "hysteresis"; name: "Simulation.Pump.hysteresis" }
    Variable { objectName: "inertia"; name: "Simulation.Pump.inertia" }
    Variable { objectName: "outValue"; name: "Simulation.Pump.out.value" }
    Variable { objectName: "outMax"; name: "Simulation.Pump.out.max" }
    Variable { objectName: "outMin"; name: "Simulation.Pump.out.min" }
    Variable { objectName: "resistance"; name: "Simulation.Pump.resistance" }
    Variable { objectName: "srcActive"; name: "Simulation.Pump.src.active" }
    Variable { objectName: "srcPower"; name: "Simulation.Pump.src.power" }
}
