import QtQuick
import QtTest
import VeZED

// The reference project's statistics page shows what the status object reports. The status is
// driven here through the slots the connection calls, away from every starting value and with
// the counters apart, so a label bound to the wrong value or to nothing shows. It runs in this
// program, not beside the project's pages, because the counters only ever grow.
Item {
    id: host
    width: 1024
    height: 768

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/qml/pages/statisticsPage.qml"
    }

    TestCase {
        name: "StatisticsLabels"
        when: windowShown

        property int successesBefore
        property int errorsBefore

        function text(name) {
            return findChild(loader.item, name).text
        }

        function initTestCase() {
            tryCompare(loader, "status", Loader.Ready)
            successesBefore = VeZED.numberOfCommunicationSuccesses
            errorsBefore = VeZED.numberOfCommunicationErrors
            for (let i = 0; i < 3; ++i)
                VeZED.communicationStatusChanged(Connection.OPERATION_GET, true)
            VeZED.communicationStatusChanged(Connection.OPERATION_GET, false)
            VeZED.onAlarmTimer()
            // A failure forgets the rights; these come after it, as from the next exchange.
            VeZED.onAuthorized(true)
        }

        function test_labels_data() {
            return [
                { tag: "status", label: "communicationStatusText", text: "Error", color: "#ff0000" },
                { tag: "alarm", label: "alarmText", text: "Yes", color: "#ff0000" },
                { tag: "successes", label: "successCountText", text: String(successesBefore + 3) },
                { tag: "errors", label: "errorCountText", text: String(errorsBefore + 1) },
                { tag: "authorization", label: "authorizationStatusText", text: "Access Granted", color: "#00ff00" },
            ]
        }

        function test_labels(data) {
            compare(text(data.label), data.text)
            if (data.color !== undefined)
                compare(String(findChild(loader.item, data.label).color), data.color)
        }

        function test_times_data() {
            return [
                { tag: "last success", label: "lastSuccessText", time: "lastCommunicationSuccessDT" },
                { tag: "last error", label: "lastErrorText", time: "lastCommunicationErrorDT" },
            ]
        }

        function test_times(data) {
            verify(text(data.label) !== "-")
            compare(text(data.label), Qt.formatDateTime(VeZED[data.time], "yyyy-MM-dd hh:mm:ss"))
        }

        function test_access_rights_data() {
            return [
                { tag: "read only", read: true, write: false, canRead: "Yes", canWrite: "No" },
                { tag: "write only", read: false, write: true, canRead: "No", canWrite: "Yes" },
            ]
        }

        function test_access_rights(data) {
            VeZED.onAccessGranted(Connection.OPERATION_GET, data.read)
            VeZED.onAccessGranted(Connection.OPERATION_SET, data.write)
            compare(text("canReadText"), data.canRead)
            compare(text("canWriteText"), data.canWrite)
        }
    }
}
