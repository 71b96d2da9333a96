import QtQuick
import QtTest
import VeZED
import "SavedSettings.js" as SavedSettings

// The language page: nothing to accept until a language is picked; the picked tag is stored
// and saved; "OK" returns to a project shown before or goes on to the profiles otherwise.
// The pack's address leads nowhere, so only English is offered; an address that is not http
// or https is refused, and shown as such, right when it is set; so is a pack held to a
// publisher key that is no key at all.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/LanguageSettingsWizardPage.qml"
    }

    // The target is set once the test runs: the first read creates the manager and announces
    // it, which inside a binding would make the binding depend on itself.
    SignalSpy {
        id: runningSpy
        signalName: "runningChanged"
    }

    TestCase {
        name: "LanguageSettingsWizardPage"
        when: windowShown

        property string savedUrl
        property string savedLanguage
        property string savedPublisherKey

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        // Waits for the first cycle to list the languages and end.
        function openPage() {
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            const list = item("languagesList")
            tryVerify(() => list.count > 0 && !VeZED.langManager.running, 10000)
            waitForItemPolished(list)
            return list
        }

        function englishRow(list) {
            for (let i = 0; i < list.count; ++i) {
                const row = findChild(list, "languageRow" + i)
                if (row !== null && row.text.indexOf("(en)") >= 0)
                    return row
            }
            return null
        }

        function initTestCase() {
            runningSpy.target = VeZED.langManager
        }

        function init() {
            savedUrl = Config.languagesPackageRemoteUrl
            savedLanguage = Config.currentLanguage
            savedPublisherKey = Config.languagesPackagePublisherKey
            Config.languagesPackageRemoteUrl = "http://127.0.0.1:9/lang.zip"
            VeZED.langManager.selectLanguage(-1)
        }

        function cleanup() {
            loader.active = false
            UndoManager.clearStack()
            SettingsNavigator.userProjectWasLoaded = false
            Config.languagesPackageRemoteUrl = savedUrl
            Config.currentLanguage = savedLanguage
            Config.languagesPackagePublisherKey = savedPublisherKey
            Config.saveSettings()
        }

        function test_ok_needs_a_chosen_language() {
            const list = openPage()
            const ok = item("okButton")
            compare(list.currentIndex, -1)
            verify(!ok.enabled)
            const row = englishRow(list)
            verify(row !== null, "English is listed")
            mouseClick(row)
            tryCompare(ok, "enabled", true)
            compare(list.currentIndex, 0)
        }

        function test_ok_stores_the_tag_and_navigates_data() {
            return [
                { tag: "project shown before: back", loaded: true,
                  expected: SettingsNavigator.applicationSettingsPage },
                { tag: "first start: on to the profiles", loaded: false,
                  expected: SettingsNavigator.profilesManagementPage },
            ]
        }

        function test_ok_stores_the_tag_and_navigates(data) {
            Config.currentLanguage = ""
            Config.saveSettings()
            SettingsNavigator.userProjectWasLoaded = data.loaded
            // The page is reached from another settings page, so going back keeps the run alive.
            UndoManager.push(SettingsNavigator.applicationSettingsPage, null, null)
            UndoManager.push(SettingsNavigator.languageSettingsPage, null, null)
            const list = openPage()
            mouseClick(englishRow(list))
            const ok = item("okButton")
            tryCompare(ok, "enabled", true)
            mouseClick(ok)
            compare(UndoManager.source, data.expected)
            compare(Config.currentLanguage, "en")
            compare(SavedSettings.read("currentLanguage"), "en")
        }

        function test_update_url_sets_the_address_without_saving() {
            openPage()
            const advanced = item("advancedSwitch")
            const field = item("languagesPackageUrlField")
            const update = item("updateUrlButton")
            verify(!field.visible)
            verify(!update.visible)
            advanced.checked = true
            verify(field.visible)
            field.editText = "http://127.0.0.1:9/other.zip"
            waitForItemPolished(update.parent)
            runningSpy.clear()
            mouseClick(update)
            compare(Config.languagesPackageRemoteUrl, "http://127.0.0.1:9/other.zip")
            verify(SavedSettings.read("languagesPackageRemoteUrl") !== "http://127.0.0.1:9/other.zip")
            // The new address is tried at once, well before the pause after the first cycle ends.
            tryVerify(() => runningSpy.count >= 2, 2000)
        }

        // The new address is looked at once set, not after the pause: a refused one shows at once.
        function test_refused_address_is_shown_data() {
            return [
                { tag: "file", url: "file:///etc/hostname" },
                { tag: "gopher", url: "gopher://127.0.0.1:9/_x" },
                { tag: "ftp", url: "ftp://127.0.0.1:9/lang.zip" },
            ]
        }

        function test_refused_address_is_shown(data) {
            openPage()
            const refused = item("refusedLabel")
            verify(!refused.visible)
            item("advancedSwitch").checked = true
            const update = item("updateUrlButton")
            item("languagesPackageUrlField").editText = data.url
            waitForItemPolished(update.parent)
            mouseClick(update)
            const status = item("statusLabel")
            tryCompare(status, "text", "Refused", 10000)
            verify(Qt.colorEqual(status.color, "#ff0000"))
            verify(refused.visible)
            verify(refused.text.indexOf(data.url) >= 0, refused.text)
        }

        function test_signature_status_text_data() {
            return [
                { tag: "not signed", status: DownloadManager.DOWNLOADSTATUS_NOT_SIGNED, text: "Not signed" },
                { tag: "invalid", status: DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID, text: "Signature invalid" },
                { tag: "other publisher", status: DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER,
                  text: "Signed by another publisher" },
            ]
        }

        function test_signature_status_text(data) {
            openPage()
            compare(loader.item.statusText(data.status), data.text)
            verify(Qt.colorEqual(loader.item.statusColor(data.status), "#ff0000"))
        }

        // A key in the settings that is no minisign key lets no pack in, and says so before
        // anything is fetched.
        function test_unusable_publisher_key_is_shown() {
            Config.languagesPackagePublisherKey = "RWQ not a key"
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            tryCompare(item("statusLabel"), "text", "Signature invalid", 10000)
            compare(VeZED.langManager.downloadManager.signatureState, DownloadManager.SIGNATURESTATE_REFUSED)
        }
    }
}
