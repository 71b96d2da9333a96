import QtQuick
import VeZED

// Lives beside the pages while the project is loaded, so the variables declared here stay
// registered with the server across page changes.
Item {
    objectName: "demoGlobalData"
    property alias seconds: clockSeconds.value

    Variable {
        id: clockSeconds
        objectName: "clockSeconds"
        name: "duvoroduv.dt.second"
    }
}
