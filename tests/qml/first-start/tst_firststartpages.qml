import QtQuick
import QtTest
import VeZED

// On a first start the language page and then the profiles page are the first to ask the
// status object for their managers, which it makes on that first request. The pages take them
// without a binding loop (which would leave a page bound to no manager) and work with them.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: false
    }

    TestCase {
        name: "FirstStartPages"
        when: windowShown

        function open(page) {
            loader.active = false
            loader.source = page
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        // One case: the managers are made once a program, so the pages open in the order of
        // a first start.
        function test_pages_take_the_managers_made_for_them() {
            failOnWarning(/Binding loop/)
            // The pack's address leads nowhere, so only English is offered.
            Config.languagesPackageRemoteUrl = "http://127.0.0.1:9/lang.zip"

            open(SettingsNavigator.languageSettingsPage)
            const languages = findChild(loader.item, "languagesList")
            tryVerify(() => languages.count > 0 && !VeZED.langManager.running, 10000)
            compare(loader.item.langManager, VeZED.langManager)
            verify(languages.model !== null)

            open(SettingsNavigator.profilesManagementPage)
            const profiles = findChild(loader.item, "profilesList")
            compare(loader.item.profilesManager, VeZED.profilesManager)
            compare(profiles.model, VeZED.profilesManager.profiles)
            loader.active = false
        }
    }
}
