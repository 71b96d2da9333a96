import QtQuick
import QtTest
import VeZED

// The summary page: "OK" only once a user project is chosen and the profile name can be saved;
// the publisher key offered beside the project's descriptor, and the operator's trust in it.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 summary"
    readonly property string otherProfileName: "wiz2 summary other"
    // A public key minisign made (its secret half is gone) and the id minisign printed for it.
    readonly property string publisherKey: "RWRxNGlL4L5JEZyN0yBi8KJMD/pLEDAXsmT2BQvT6D3hrdCXuDIztQPe"
    readonly property string publisherKeyId: "1149BEE04B693471"

    // Stands in for what an update server offers, so each answer can be shown on its own.
    QtObject {
        id: fakeOffer
        property int state: PublisherKeyOffer.OFFERSTATE_NONE
        property string keyId: ""
        property string publicKey: ""
    }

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
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_NONE
            fakeOffer.keyId = ""
            fakeOffer.publicKey = ""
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

        // The offer's answer once a project is chosen: what the page says, and whether it asks.
        function test_publisher_offer_shown_data() {
            return [
                { tag: "looking", state: PublisherKeyOffer.OFFERSTATE_FETCHING, keyId: "",
                  text: "Looking for the publisher's signature...", asks: false },
                { tag: "offered", state: PublisherKeyOffer.OFFERSTATE_OFFERED, keyId: host.publisherKeyId,
                  text: "Publisher key " + host.publisherKeyId, asks: true },
                { tag: "signed by another key", state: PublisherKeyOffer.OFFERSTATE_MISMATCH, keyId: "0123456789ABCDEF",
                  text: "The project's signature does not match the publisher key offered with it", asks: false },
                { tag: "unsigned", state: PublisherKeyOffer.OFFERSTATE_UNSIGNED, keyId: "",
                  text: "Unsigned project", asks: false },
            ]
        }

        function test_publisher_offer_shown(data) {
            loader.item.keyOffer = fakeOffer
            VeZED.appManager.upiIdxChanged(0)
            fakeOffer.keyId = data.keyId
            fakeOffer.publicKey = data.asks ? host.publisherKey : ""
            fakeOffer.state = data.state
            compare(findChild(loader.item, "publisherLabel").text, data.text)
            compare(findChild(loader.item, "trustPublisherRow").visible, data.asks)
        }

        function test_nothing_said_before_a_project_is_chosen() {
            loader.item.keyOffer = fakeOffer
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_UNSIGNED
            compare(findChild(loader.item, "publisherLabel").visible, false)
            compare(findChild(loader.item, "trustPublisherRow").visible, false)
        }

        // Only the operator's "yes" to an offered key puts it into the profile.
        function test_trust_goes_into_the_profile_data() {
            return [
                { tag: "trusted", state: PublisherKeyOffer.OFFERSTATE_OFFERED, trust: true, stored: host.publisherKey },
                { tag: "not trusted", state: PublisherKeyOffer.OFFERSTATE_OFFERED, trust: false, stored: "" },
                { tag: "unsigned", state: PublisherKeyOffer.OFFERSTATE_UNSIGNED, trust: true, stored: "" },
                { tag: "mismatch", state: PublisherKeyOffer.OFFERSTATE_MISMATCH, trust: true, stored: "" },
            ]
        }

        function test_trust_goes_into_the_profile(data) {
            loader.item.keyOffer = fakeOffer
            VeZED.appManager.upiIdxChanged(0)
            fakeOffer.keyId = host.publisherKeyId
            fakeOffer.publicKey = host.publisherKey
            fakeOffer.state = data.state
            const trust = findChild(loader.item, "trustPublisherSwitch")
            if (data.trust && trust.visible) {
                // The page's column places the row only when it is laid out again.
                waitForItemPolished(findChild(loader.item, "trustPublisherRow").parent)
                waitForItemPolished(trust)
                mouseClick(trust)
                verify(trust.checked)
            }
            loader.item.takeChoice({ name: "demo", descFileUrl: "http://127.0.0.1:8080/projects/demo-5.1.2.xml" })
            const profile = VeZED.profilesManager.selectedProfile
            compare(profile.projectPublisherKey, data.stored)
            compare(profile.selectedProjectName, "demo")
        }

        // A new answer (another project chosen) asks again: trust is for the key it was given to.
        function test_another_offer_asks_again() {
            loader.item.keyOffer = fakeOffer
            VeZED.appManager.upiIdxChanged(0)
            fakeOffer.publicKey = host.publisherKey
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_OFFERED
            const trust = findChild(loader.item, "trustPublisherSwitch")
            trust.checked = true
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_FETCHING
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_OFFERED
            compare(trust.checked, false)
        }

        // A profile that trusts a key shows it, asks nothing, and keeps its key.
        function test_trusted_key_shown() {
            const profile = VeZED.profilesManager.selectedProfile
            profile.projectPublisherKey = host.publisherKey
            loader.item.keyOffer = fakeOffer
            VeZED.appManager.upiIdxChanged(0)
            fakeOffer.publicKey = "RWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_OFFERED
            compare(findChild(loader.item, "publisherLabel").text,
                    "Publisher key " + host.publisherKeyId + " (trusted)")
            compare(findChild(loader.item, "trustPublisherRow").visible, false)
            findChild(loader.item, "trustPublisherSwitch").checked = true
            loader.item.takeChoice({ name: "demo", descFileUrl: "http://127.0.0.1:8080/projects/demo-5.1.2.xml" })
            compare(profile.projectPublisherKey, host.publisherKey)
        }

        // The page's own offer: a descriptor that is no http or https address offers nothing.
        function test_own_offer_for_a_refused_address() {
            VeZED.appManager.upiIdxChanged(0)
            loader.item.chosenDescriptorUrl = "file:///etc/hostname"
            tryCompare(findChild(loader.item, "publisherLabel"), "text", "Unsigned project")
            compare(findChild(loader.item, "trustPublisherRow").visible, false)
        }

        function test_cancel_goes_back() {
            const button = findChild(loader.item, "cancelButton")
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(String(UndoManager.source), String(SettingsNavigator.profilesManagementPage))
        }
    }
}
