import QtQuick
import QtTest
import VeZED

// The summary page: "OK" only once a user project is chosen and the profile name can be saved.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 summary"
    readonly property string otherProfileName: "wiz2 summary other"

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
            VeZED.profilesManager.removeProfile(host.otherProfileName)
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

        // The save would write over another profile's file, its credentials included; a name
        // that is no folder name would lead out of the profiles folder.
        function test_name_must_be_usable_and_not_another_profiles_data() {
            return [
                { tag: "its own name", name: host.profileName, hint: "" },
                { tag: "a new name", name: "wiz2 summary renamed", hint: "" },
                { tag: "another profile's", name: host.otherProfileName,
                  hint: "Another profile already has this name." },
                { tag: "empty", name: "", hint: "The profile needs a name." },
                { tag: "parent folder", name: "..", hint: "The profile name cannot be used as a folder name." },
                { tag: "with a slash", name: "a/b", hint: "The profile name cannot be used as a folder name." },
            ]
        }

        function test_name_must_be_usable_and_not_another_profiles(data) {
            // Another profile on disk: the selected one saved under the other name, then back.
            const profile = VeZED.profilesManager.selectedProfile
            verify(profile.save(host.otherProfileName))
            VeZED.profilesManager.addProfile(profile)
            verify(profile.save(host.profileName))
            findChild(loader.item, "profileNameField").editText = data.name
            VeZED.appManager.upiIdxChanged(0)
            compare(findChild(loader.item, "hintLabel").text, data.hint)
            compare(findChild(loader.item, "hintLabel").visible, data.hint !== "")
            compare(findChild(loader.item, "okButton").enabled, data.hint === "")
        }

        function test_cancel_goes_back() {
            const button = findChild(loader.item, "cancelButton")
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(String(UndoManager.source), String(SettingsNavigator.profilesManagementPage))
        }
    }
}
