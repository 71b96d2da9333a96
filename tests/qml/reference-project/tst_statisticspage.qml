import QtQuick
import QtTest
import VeZED

// The statistics page's words and colours for every state the status object reports. Its labels
// are checked against a driven status object in tests/vezed/app/qml, where the counters the
// driving leaves behind disturb no other page's test.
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
        name: "StatisticsPage"

        function test_communication_status_data() {
            return [
                { tag: "not read", status: VeZED.COMMUNICATIONSTATUS_NOTREAD, text: "Not Read", color: "#0000ff" },
                { tag: "success", status: VeZED.COMMUNICATIONSTATUS_SUCCESS, text: "OK", color: "#00ff00" },
                { tag: "error", status: VeZED.COMMUNICATIONSTATUS_ERROR, text: "Error", color: "#ff0000" },
                { tag: "other", status: 7, text: "Unknown", color: "#ffff00" },
            ]
        }

        function test_communication_status(data) {
            compare(loader.item.communicationStatusText(data.status), data.text)
            compare(loader.item.communicationStatusColor(data.status), data.color)
        }

        function test_authorization_status_data() {
            return [
                { tag: "denied", status: VeZED.AUTHORIZATIONSTATUS_DENIED, text: "Access Denied", color: "#ff0000" },
                { tag: "granted", status: VeZED.AUTHORIZATIONSTATUS_GRANTED, text: "Access Granted", color: "#00ff00" },
                { tag: "not known", status: VeZED.AUTHORIZATIONSTATUS_NOT_KNOWN, text: "Not Known", color: "#0000ff" },
                { tag: "other", status: 5, text: "Unknown", color: "#ffff00" },
            ]
        }

        function test_authorization_status(data) {
            compare(loader.item.authorizationStatusText(data.status), data.text)
            compare(loader.item.authorizationStatusColor(data.status), data.color)
        }

        function test_yes_no_data() {
            return [
                { tag: "yes", value: true, text: "Yes" },
                { tag: "no", value: false, text: "No" },
            ]
        }

        function test_yes_no(data) {
            compare(loader.item.yesNo(data.value), data.text)
        }
    }
}
