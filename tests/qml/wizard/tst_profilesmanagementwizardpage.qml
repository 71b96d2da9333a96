import QtQuick
import QtTest
import VeZED

// The profiles page: what a selection enables, removal with its question, and what going
// back from a new or an edited profile undoes.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/ProfilesManagementWizardPage.qml"
    }

    TestCase {
        name: "ProfilesManagementWizardPage"
        when: windowShown

        property var manager: null
        readonly property var made: ["wizProfileA", "wizProfileB"]
        property string savedProfileName

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        // A saved profile in the list; the copy added replaces the renamed new row so that
        // the list shows the name.
        function makeProfile(name, hostName, descriptorUrl) {
            manager.addAndSelectNewProfile()
            const profile = manager.selectedProfile
            profile.vxServerHostName = hostName
            profile.projectDescFileUrl = descriptorUrl
            verify(profile.save(name))
            manager.addProfile(profile)
            manager.selectProfile(-1)
        }

        function rowOf(list, name) {
            for (let i = 0; i < list.count; ++i) {
                const row = findChild(list, "profileRow" + i)
                if (row !== null && row.text === name)
                    return row
            }
            return null
        }

        function shownNames(list) {
            const names = []
            for (let i = 0; i < list.count; ++i) {
                const row = findChild(list, "profileRow" + i)
                if (row !== null)
                    names.push(row.text)
            }
            return names
        }

        function openPage() {
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            const list = item("profilesList")
            waitForItemPolished(list)
            return list
        }

        function clickProfile(list, name) {
            const row = rowOf(list, name)
            verify(row !== null, name + " is listed")
            mouseClick(row)
            tryCompare(list, "currentIndex", list.indexAt(row.x, row.y))
        }

        function initTestCase() {
            manager = VeZED.profilesManager
        }

        function init() {
            savedProfileName = Config.currentProfileName
            makeProfile(made[0], "host-a", "")
            makeProfile(made[1], "host-b", "http://127.0.0.1:9/descriptor.json")
            // The page is entered from another settings page, so going back never ends the run.
            UndoManager.push(SettingsNavigator.applicationSettingsPage, null, null)
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
        }

        function cleanup() {
            loader.active = false
            UndoManager.clearStack()
            manager.selectProfile(-1)
            for (const name of made)
                manager.removeProfile(name)
            manager.removeProfile("")
            SettingsNavigator.autoStartDownloadingProject = false
            Config.currentProfileName = savedProfileName
            Config.saveSettings()
        }

        function test_selection_enables_the_profile_buttons_data() {
            return [
                { tag: "nothing selected", select: "", enabled: false },
                { tag: "a profile selected", select: "wizProfileA", enabled: true },
            ]
        }

        function test_selection_enables_the_profile_buttons(data) {
            const list = openPage()
            compare(list.currentIndex, -1)
            compare(manager.selectedProfile, null)
            if (data.select !== "")
                clickProfile(list, data.select)
            for (const name of ["okButton", "editButton", "removeButton"])
                compare(item(name).enabled, data.enabled, name)
            verify(item("newButton").enabled)
            verify(!item("importButton").enabled)
            verify(!item("exportButton").enabled)
        }

        function test_remove_asks_first_data() {
            return [
                { tag: "yes", answer: "messageBoxYes", removed: true },
                { tag: "no", answer: "messageBoxNo", removed: false },
            ]
        }

        function test_remove_asks_first(data) {
            const list = openPage()
            const before = shownNames(list)
            clickProfile(list, made[0])
            mouseClick(item("removeButton"))
            const box = item("removeMessageBox")
            tryCompare(box, "opened", true)
            const answer = findChild(box.contentItem, data.answer)
            waitForItemPolished(box.contentItem)
            waitForItemPolished(answer.parent)
            mouseClick(answer)
            tryCompare(box, "visible", false)
            const expected = data.removed ? before.filter(n => n !== made[0]) : before
            compare(shownNames(list), expected)
            verify(rowOf(list, made[1]) !== null)
            if (data.removed) {
                compare(list.currentIndex, -1)
                compare(manager.selectedProfile, null)
                verify(!item("okButton").enabled)
            } else {
                compare(manager.selectedProfile.name, made[0])
                verify(item("okButton").enabled)
            }
        }

        function test_undo_of_new_removes_the_half_made_profile() {
            const list = openPage()
            const before = shownNames(list)
            mouseClick(item("newButton"))
            compare(UndoManager.source, SettingsNavigator.currentProfileAutoConfigPage)
            verify(manager.selectedProfile !== null)
            compare(manager.selectedProfile.name, "")
            compare(list.count, before.length + 1)
            UndoManager.pop()
            compare(UndoManager.source, SettingsNavigator.profilesManagementPage)
            compare(manager.selectedProfile, null)
            compare(shownNames(list), before)
        }

        function test_undo_of_edit_reloads_the_profile() {
            const list = openPage()
            clickProfile(list, made[0])
            mouseClick(item("editButton"))
            compare(UndoManager.source, SettingsNavigator.currentProfileAutoConfigPage)
            const profile = manager.selectedProfile
            profile.vxServerHostName = "edited-host"
            UndoManager.pop()
            compare(UndoManager.source, SettingsNavigator.profilesManagementPage)
            compare(profile.vxServerHostName, "host-a")
        }

        function test_ok_uses_the_profile_data() {
            return [
                { tag: "no project to fetch", profile: "wizProfileA", autoStart: false },
                { tag: "project not fetched yet", profile: "wizProfileB", autoStart: true },
            ]
        }

        function test_ok_uses_the_profile(data) {
            SettingsNavigator.autoStartDownloadingProject = !data.autoStart
            const list = openPage()
            clickProfile(list, data.profile)
            mouseClick(item("okButton"))
            compare(Config.currentProfileName, data.profile)
            compare(SettingsNavigator.autoStartDownloadingProject, data.autoStart)
            compare(UndoManager.source, SettingsNavigator.currentProfileProjectUpdatePage)
        }
    }
}
