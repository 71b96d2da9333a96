import QtQuick
import QtTest
import VeZED
import "qrc:/qml/components"

// The operator types a new source power while the server keeps sending its own: what is being
// typed stays until it is sent or the field is left, and is what reaches the server. The page
// gets a project whose power variable is a plain property the test changes as the server would.
Item {
    id: host
    width: 1024
    height: 768

    component FakeVariable: QtObject {
        property var value
        property int quality: Variable.QUALITY_GOOD
        property var lastReceived: new Date()
    }

    QtObject {
        id: fakeProject

        property QtObject outValue: FakeVariable { value: 600 }
        property QtObject outMax: FakeVariable { value: 1000 }
        property QtObject outMin: FakeVariable { value: 0 }
        property QtObject srcActive: FakeVariable { value: 1 }
        property QtObject srcPower: FakeVariable { value: 42 }
        property QtObject levelHistory: HistoryData {}
        property QtObject activityHistory: HistoryData {}
        // What the page wrote, in order.
        property var written: []

        function number(variable) {
            return variable.value
        }

        function showPage(page) {
        }
    }

    // The page writes through the variable; the test records the writes without changing the
    // value the "server" shows.
    Connections {
        target: fakeProject.srcPower
        function onValueChanged() {
            fakeProject.written = fakeProject.written.concat([fakeProject.srcPower.value])
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/qml/pages/logicVisualizationPage.qml"
        onLoaded: item.project = fakeProject
    }

    TestCase {
        name: "SourcePowerField"
        when: windowShown

        function item(name) {
            return findChild(loader.item, name)
        }

        // The server's power changes: written by the server, not by the page.
        function serverSends(power) {
            const written = fakeProject.written
            fakeProject.srcPower.value = power
            fakeProject.written = written
        }

        function typeInto(field, text) {
            mouseClick(field)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const character of text)
                keyClick(character)
        }

        function init() {
            tryCompare(loader, "status", Loader.Ready)
            serverSends(42)
            fakeProject.written = []
            // No field holds the focus from an earlier case.
            loader.item.forceActiveFocus()
            tryCompare(item("sourcePowerField"), "text", "42")
        }

        function test_server_value_shown_while_nobody_types() {
            serverSends(57)
            compare(item("sourcePowerField").text, "57")
        }

        // However the typed power is sent, a server value arriving meanwhile does not replace it.
        function test_typed_power_survives_a_new_server_value_data() {
            return [
                { tag: "sent with Enter", send: "enter" },
                { tag: "sent with Set", send: "button" },
            ]
        }

        function test_typed_power_survives_a_new_server_value(data) {
            const field = item("sourcePowerField")
            typeInto(field, "75")
            serverSends(43)
            compare(field.text, "75")
            if (data.send === "enter")
                keyClick(Qt.Key_Return)
            else
                mouseClick(item("sourcePowerButton"))
            compare(fakeProject.written, [75])
            // Once sent, the field follows the server again.
            serverSends(76)
            compare(field.text, "76")
        }

        // Typing given up by leaving the field: the field shows the server's power again.
        function test_leaving_the_field_shows_the_server_value() {
            const field = item("sourcePowerField")
            typeInto(field, "75")
            serverSends(44)
            compare(field.text, "75")
            loader.item.forceActiveFocus()
            compare(field.text, "44")
            compare(fakeProject.written, [])
        }
    }
}
