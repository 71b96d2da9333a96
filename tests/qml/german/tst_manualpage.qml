import QtQuick
import QtTest
import VeZED

// The manual settings page in German: a new profile without an application name is offered
// under a German name, the fields carry German labels and a wrong number is explained in
// German, naming the field.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileManualConfigWizardPage.qml"
    }

    TestCase {
        name: "ManualConfigPageInGerman"
        when: windowShown

        function field(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        function init() {
            VeZED.profilesManager.addAndSelectNewProfile()
            VeZED.profilesManager.selectedProfile.vxServerAppName = ""
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function cleanup() {
            loader.active = false
            VeZED.profilesManager.selectProfile(-1)
        }

        function test_new_profile_is_offered_under_a_german_name() {
            compare(field("profileNameField").text, "Neues Profil")
        }

        function test_labels_are_german_data() {
            return [
                { tag: "port", field: "tcpPortField", label: "TCP-Port" },
                { tag: "whole number", field: "communicationTimeoutField", label: "Kommunikations-Timeout [ms]" },
            ]
        }

        function test_labels_are_german(data) {
            compare(field(data.field).titleText, data.label)
        }

        function test_wrong_numbers_are_explained_in_german_data() {
            return [
                { tag: "port", field: "tcpPortField", text: "0", hint: "Ports müssen Zahlen von 1 bis 65535 sein." },
                { tag: "time-out", field: "communicationTimeoutField", text: "0",
                  hint: "Kommunikations-Timeout [ms] muss eine ganze Zahl größer als 0 sein." },
                { tag: "write limit", field: "writeLimitField", text: "-1",
                  hint: "Schreibfrist [ms] (0: bis zum Senden behalten) muss eine ganze Zahl sein, 0 oder mehr." },
            ]
        }

        // Everything else is filled in, so the number is the one thing wrong.
        function test_wrong_numbers_are_explained_in_german(data) {
            field("appNameField").editText = "plant"
            field("projectNameField").editText = "line"
            compare(field("hintLabel").visible, false, field("hintLabel").text)
            field(data.field).editText = data.text
            compare(field("hintLabel").text, data.hint)
            compare(field("okButton").enabled, false)
        }
    }
}
