import QtQuick
import QtTest
import VeZED

// The summary page: "OK" only once a user project is chosen.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 summary"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileSummaryWizardPage.qml"
    }

    TestCase {
        name: "SummaryPage"
        when: windowShown

        property url savedSource

        function init() {
            savedSource = UndoManager.source
            VeZED.profilesManager.addAndSelectNewProfile()
            verify(VeZED.profilesManager.selectedProfile.save(host.profileName))
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
            UndoManager.push(SettingsNavigator.currentProfileSummaryPage, null, null)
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

        function test_starts_from_profile_without_project() {
            compare(findChild(loader.item, "profileNameField").editText, host.profileName)
            compare(findChild(loader.item, "projectsList").currentIndex, -1)
            compare(findChild(loader.item, "okButton").enabled, false)
        }

        // The manager announces the chosen project's row; -1 when none is chosen.
        function test_ok_follows_project_choice_data() {
            return [
                { tag: "first project", rows: [0], enabled: true },
                { tag: "a later project", rows: [3], enabled: true },
                { tag: "choice withdrawn", rows: [0, -1], enabled: false },
                { tag: "chosen again", rows: [0, -1, 1], enabled: true },
            ]
        }

        function test_ok_follows_project_choice(data) {
            for (const row of data.rows)
                VeZED.appManager.upiIdxChanged(row)
            compare(findChild(loader.item, "okButton").enabled, data.enabled)
        }

        function test_cancel_goes_back() {
            const button = findChild(loader.item, "cancelButton")
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(String(UndoManager.source), String(SettingsNavigator.profilesManagementPage))
        }
    }
}
