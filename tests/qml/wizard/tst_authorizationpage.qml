import QtQuick
import QtTest
import VeZED

// The credentials page: Enter or Return in either field stores and goes back, Escape goes back
// storing nothing; the password is kept only as its scrambled digest.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 authorization"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileAuthorizationWizardPage.qml"
    }

    // The saved file, read back on its own.
    ProfileConfig { id: onDisk }

    // Scrambles a password the way the profile does, to know the digest the page must store.
    ProfileConfig { id: scratch }

    TestCase {
        name: "AuthorizationPage"
        when: windowShown

        property url savedSource

        function editOf(fieldName) {
            // A labeled text box holds its label and then its edit box.
            return findChild(loader.item, fieldName).children[1]
        }

        function init() {
            savedSource = UndoManager.source
            const manager = VeZED.profilesManager
            manager.addAndSelectNewProfile()
            manager.selectedProfile.vxServerUserName = "operator"
            verify(manager.selectedProfile.save(host.profileName))
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
            UndoManager.push(SettingsNavigator.currentProfileAuthorizationPage, null, null)
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function cleanup() {
            loader.active = false
            VeZED.profilesManager.selectProfile(-1)
            VeZED.profilesManager.removeProfile(host.profileName)
            UndoManager.clearStack()
            UndoManager.source = savedSource
        }

        function test_fields_start_from_profile() {
            compare(findChild(loader.item, "userNameField").editText, "operator")
            compare(findChild(loader.item, "passwordField").editText, "")
            tryVerify(function() { return editOf("userNameField").activeFocus })
            compare(editOf("userNameField").selectedText, "operator")
        }

        function test_keys_data() {
            return [
                { tag: "Return in user name", field: "userNameField", key: Qt.Key_Return, stores: true },
                { tag: "Enter in user name", field: "userNameField", key: Qt.Key_Enter, stores: true },
                { tag: "Return in password", field: "passwordField", key: Qt.Key_Return, stores: true },
                { tag: "Enter in password", field: "passwordField", key: Qt.Key_Enter, stores: true },
                { tag: "Escape in user name", field: "userNameField", key: Qt.Key_Escape, stores: false },
                { tag: "Escape in password", field: "passwordField", key: Qt.Key_Escape, stores: false },
            ]
        }

        function test_keys(data) {
            findChild(loader.item, "userNameField").editText = "alice"
            findChild(loader.item, "passwordField").editText = "s3cret"
            const edit = editOf(data.field)
            edit.forceActiveFocus()
            tryVerify(function() { return edit.activeFocus })
            keyClick(data.key)

            compare(String(UndoManager.source), String(SettingsNavigator.profilesManagementPage))
            onDisk.name = host.profileName
            verify(onDisk.reload())
            if (data.stores) {
                compare(onDisk.vxServerUserName, "alice")
                scratch.setVxServerPassword("s3cret")
                // Compared without printing either digest.
                verify(onDisk.vxServerEncryptedPassword === scratch.vxServerEncryptedPassword,
                       "the stored digest is the profile's digest of the typed password")
                verify(onDisk.vxServerEncryptedPassword.indexOf("s3cret") < 0)
            } else {
                compare(onDisk.vxServerUserName, "operator")
                compare(onDisk.vxServerEncryptedPassword, "")
                compare(VeZED.profilesManager.selectedProfile.vxServerUserName, "operator")
            }
        }

        function test_buttons_data() {
            return [
                { tag: "OK", button: "okButton", userName: "alice" },
                { tag: "Cancel", button: "cancelButton", userName: "operator" },
            ]
        }

        function test_buttons(data) {
            findChild(loader.item, "userNameField").editText = "alice"
            const button = findChild(loader.item, data.button)
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(String(UndoManager.source), String(SettingsNavigator.profilesManagementPage))
            onDisk.name = host.profileName
            verify(onDisk.reload())
            compare(onDisk.vxServerUserName, data.userName)
        }
    }
}
