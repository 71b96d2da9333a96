import QtQuick
import QtTest
import VeZED

// The manual configuration page: nothing that could not work is stored, and valid values are
// saved under the typed name, which becomes the current profile. The publisher key may stay
// empty; anything typed there must be a minisign public key.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 manual"
    readonly property string otherProfileName: "wiz2 other"
    readonly property string renamedProfileName: "wiz2 renamed"
    // A public key as the minisign tool prints it (a public key is no secret), and its id.
    readonly property string publisherKey: "RWRdXks6QZMIlO6BxYO6Rum/gq7x8L+2KeY4zqKvFB9xnygelsqloDqx"
    readonly property string publisherKeyId: "940893413A4B5E5D"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileManualConfigWizardPage.qml"
    }

    // The saved file, read back on its own.
    ProfileConfig { id: onDisk }

    TestCase {
        name: "ManualConfigPage"
        when: windowShown

        property url savedSource
        property string savedCurrentProfileName

        function field(name) {
            return findChild(loader.item, name)
        }

        // The profile name is a bare edit box, every other field a labeled one.
        function setText(name, text) {
            const item = field(name)
            if (item.editText !== undefined)
                item.editText = text
            else
                item.text = text
        }

        function addProfile(name) {
            const manager = VeZED.profilesManager
            manager.addAndSelectNewProfile()
            const profile = manager.selectedProfile
            profile.vxServerAppName = "plant"
            profile.vxServerPortNumber = "4001"
            profile.selectedProjectName = "line"
            profile.projectDescFileUrl = "http://127.0.0.1:1/line.json"
            verify(profile.save(name))
        }

        function init() {
            savedSource = UndoManager.source
            savedCurrentProfileName = Config.currentProfileName
            addProfile(host.otherProfileName)
            addProfile(host.profileName)
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
            UndoManager.push(SettingsNavigator.currentProfileManualConfigPage, null, null)
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function cleanup() {
            loader.active = false
            const manager = VeZED.profilesManager
            // Saving under a new name leaves the old folder without a row: a row of that name
            // is made for it so that removing deletes the folder too.
            for (const name of [host.profileName, host.otherProfileName, host.renamedProfileName]) {
                manager.removeProfile(name)
                manager.addAndSelectNewProfile()
                manager.selectedProfile.name = name
                manager.removeProfile(name)
            }
            manager.selectProfile(-1)
            Config.currentProfileName = savedCurrentProfileName
            Config.saveSettings()
            UndoManager.clearStack()
            UndoManager.source = savedSource
        }

        function test_valid_profile_can_be_accepted() {
            compare(field("profileNameField").text, host.profileName)
            compare(field("appNameField").editText, "plant")
            compare(field("writeLimitField").editText, "30000")
            compare(field("hintLabel").visible, false)
            compare(field("okButton").enabled, true)
        }

        function test_cleared_field_data() {
            return ["profileNameField", "appNameField", "serviceNameField", "serviceVersionField", "hostNameField",
                    "tcpPortField", "communicationTimeoutField", "communicationIntervalField", "writeLimitField", "queryPortField",
                    "responsePortField", "discoveryTimeoutField", "projectNameField", "projectDescFileField"]
                .map(name => ({ tag: name, field: name }))
        }

        function test_cleared_field(data) {
            setText(data.field, "")
            compare(field("okButton").enabled, false)
            compare(field("hintLabel").visible, true)
        }

        function test_invalid_value_data() {
            return [
                { tag: "TCP port 0", field: "tcpPortField", value: "0" },
                { tag: "TCP port 65536", field: "tcpPortField", value: "65536" },
                { tag: "TCP port abc", field: "tcpPortField", value: "abc" },
                { tag: "query port 0", field: "queryPortField", value: "0" },
                { tag: "response port 70000", field: "responsePortField", value: "70000" },
                { tag: "timeout 0", field: "communicationTimeoutField", value: "0" },
                { tag: "interval -5", field: "communicationIntervalField", value: "-5" },
                { tag: "discovery timeout 1.5", field: "discoveryTimeoutField", value: "1.5" },
                { tag: "write limit -1", field: "writeLimitField", value: "-1" },
                { tag: "write limit 2.5", field: "writeLimitField", value: "2.5" },
                { tag: "write limit 30 s", field: "writeLimitField", value: "30 s" },
                { tag: "write limit beyond an int", field: "writeLimitField", value: "2147483648" },
                { tag: "name ..", field: "profileNameField", value: ".." },
                { tag: "name .", field: "profileNameField", value: "." },
                { tag: "name a/b", field: "profileNameField", value: "a/b" },
                { tag: "name of another profile", field: "profileNameField", value: host.otherProfileName },
            ]
        }

        // A valid new port is typed too: a page that stored anything would save it.
        function test_invalid_value(data) {
            const portBefore = VeZED.profilesManager.selectedProfile.vxServerPortNumber
            setText("tcpPortField", "4567")
            setText(data.field, data.value)
            const ok = field("okButton")
            compare(ok.enabled, false)
            const hint = field("hintLabel")
            compare(hint.visible, true)
            verify(hint.text !== "")

            waitForItemPolished(ok.parent)
            mouseClick(ok)
            loader.item.accept()
            compare(String(UndoManager.source), String(SettingsNavigator.currentProfileManualConfigPage))
            compare(Config.currentProfileName, savedCurrentProfileName)
            onDisk.name = host.profileName
            verify(onDisk.reload())
            compare(onDisk.vxServerPortNumber, portBefore)
            compare(VeZED.profilesManager.selectedProfile.vxServerPortNumber, portBefore)
        }

        function test_ok_saves_under_typed_name() {
            setText("profileNameField", host.renamedProfileName)
            setText("tcpPortField", "4567")
            setText("communicationTimeoutField", "1500")
            setText("hostNameField", "192.0.2.5")
            const ok = field("okButton")
            compare(ok.enabled, true)
            waitForItemPolished(ok.parent)
            mouseClick(ok)

            compare(String(UndoManager.source), String(SettingsNavigator.currentProfileProjectUpdatePage))
            compare(Config.currentProfileName, host.renamedProfileName)
            compare(VeZED.profilesManager.selectedProfile.name, host.renamedProfileName)
            onDisk.name = host.renamedProfileName
            verify(onDisk.reload())
            compare(onDisk.vxServerPortNumber, "4567")
            compare(onDisk.vxServerCommunicationTimeout, 1500)
            compare(onDisk.vxServerHostName, "192.0.2.5")
            compare(onDisk.selectedProjectName, "line")
            // Named, with a descriptor address and nothing downloaded yet.
            compare(SettingsNavigator.autoStartDownloadingProject, true)
        }

        // The write limit is stored as typed; 0 keeps writes until they are sent. The profile
        // starts from a limit other than each of them, so a field that is not saved shows.
        function test_ok_saves_the_write_limit_data() {
            return [
                { tag: "no limit", text: "0", stored: 0 },
                { tag: "one millisecond", text: "1", stored: 1 },
                { tag: "45 s", text: "45000", stored: 45000 },
                { tag: "largest int", text: "2147483647", stored: 2147483647 },
            ]
        }

        function test_ok_saves_the_write_limit(data) {
            VeZED.profilesManager.selectedProfile.vxServerWriteLimit = 12345
            loader.item.loadFields()
            compare(field("writeLimitField").editText, "12345")
            setText("writeLimitField", data.text)
            const ok = field("okButton")
            compare(ok.enabled, true)
            compare(field("hintLabel").visible, false)
            waitForItemPolished(ok.parent)
            mouseClick(ok)
            compare(String(UndoManager.source), String(SettingsNavigator.currentProfileProjectUpdatePage))
            onDisk.name = host.profileName
            verify(onDisk.reload())
            compare(onDisk.vxServerWriteLimit, data.stored)
        }

        // The addresses followed without asking may stay empty; what is typed is stored as typed.
        function test_ok_saves_the_followable_addresses_data() {
            return [
                { tag: "none", text: "" },
                { tag: "a redundant pair", text: "10.0.0.8:3001, 10.0.0.9:3001" },
            ]
        }

        function test_ok_saves_the_followable_addresses(data) {
            VeZED.profilesManager.selectedProfile.vxServerFollowableAddresses = "10.0.0.7"
            loader.item.loadFields()
            compare(field("followableAddressesField").editText, "10.0.0.7")
            setText("followableAddressesField", data.text)
            const ok = field("okButton")
            compare(ok.enabled, true)
            compare(field("hintLabel").visible, false)
            waitForItemPolished(ok.parent)
            mouseClick(ok)
            compare(String(UndoManager.source), String(SettingsNavigator.currentProfileProjectUpdatePage))
            onDisk.name = host.profileName
            verify(onDisk.reload())
            compare(onDisk.vxServerFollowableAddresses, data.text)
        }

        function test_publisher_key_field_data() {
            return [
                { tag: "empty", text: "", accepted: true, keyId: "" },
                { tag: "blanks only", text: "   ", accepted: true, keyId: "" },
                { tag: "key", text: host.publisherKey, accepted: true, keyId: host.publisherKeyId },
                { tag: "key with blanks around", text: "  " + host.publisherKey + " ", accepted: true,
                  keyId: host.publisherKeyId },
                { tag: "whole .pub file", text: "untrusted comment: minisign public key " + host.publisherKeyId
                  + "\n" + host.publisherKey + "\n", accepted: true, keyId: host.publisherKeyId },
                { tag: "one character short", text: host.publisherKey.slice(0, -1), accepted: false, keyId: "" },
                { tag: "not base64", text: "RW" + "!".repeat(54), accepted: false, keyId: "" },
                { tag: "words", text: "trust me", accepted: false, keyId: "" },
            ]
        }

        function test_publisher_key_field(data) {
            setText("publisherKeyField", data.text)
            compare(field("okButton").enabled, data.accepted)
            compare(field("hintLabel").visible, !data.accepted)
            if (!data.accepted)
                verify(field("hintLabel").text.indexOf("publisher key") >= 0, field("hintLabel").text)
            compare(field("publisherKeyIdLabel").visible, data.keyId !== "")
            if (data.keyId !== "")
                compare(field("publisherKeyIdLabel").text, "Key id: " + data.keyId)
        }

        // What is stored is the key's base64 line alone, however it was pasted; empty stays empty.
        function test_ok_stores_the_publisher_key_data() {
            return [
                { tag: "key", text: host.publisherKey, stored: host.publisherKey },
                { tag: "whole .pub file", text: "untrusted comment: minisign public key " + host.publisherKeyId
                  + "\n" + host.publisherKey + "\n", stored: host.publisherKey },
                { tag: "empty", text: "", stored: "" },
            ]
        }

        function test_ok_stores_the_publisher_key(data) {
            VeZED.profilesManager.selectedProfile.projectPublisherKey = "RWQ left over"
            loader.item.loadFields()
            compare(field("publisherKeyField").editText, "RWQ left over")
            setText("publisherKeyField", data.text)
            const ok = field("okButton")
            compare(ok.enabled, true)
            waitForItemPolished(ok.parent)
            mouseClick(ok)
            compare(String(UndoManager.source), String(SettingsNavigator.currentProfileProjectUpdatePage))
            onDisk.name = host.profileName
            verify(onDisk.reload())
            compare(onDisk.projectPublisherKey, data.stored)
        }

        function test_invalid_publisher_key_is_not_stored() {
            setText("publisherKeyField", "trust me")
            loader.item.accept()
            compare(String(UndoManager.source), String(SettingsNavigator.currentProfileManualConfigPage))
            onDisk.name = host.profileName
            verify(onDisk.reload())
            compare(onDisk.projectPublisherKey, "")
        }
    }
}
