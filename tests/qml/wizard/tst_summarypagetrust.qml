import QtQuick
import QtTest
import VeZED

// The summary page's trust question judged by the key's bytes: the fingerprint shown is the
// key's own, a key over http comes with a warning, a key carrying the publisher's id with other
// bytes is never stored, and a key pasted by hand wins over whatever the server offers.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 summary trust"
    // A key minisign made (its secret half is gone), and a key with its id and other bytes: what
    // a hostile server published. Fingerprints worked out apart from the program.
    readonly property string publisherKey: "RWRxNGlL4L5JEZyN0yBi8KJMD/pLEDAXsmT2BQvT6D3hrdCXuDIztQPe"
    readonly property string publisherKeyId: "1149BEE04B693471"
    readonly property string publisherFingerprint: "2222 9ac5 d277 49fb b597 a320 aacc ab3d"
    readonly property string impostorKey: "RWRxNGlL4L5JEQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB"
    readonly property string impostorFingerprint: "72cd 6e84 22c4 07fb 6d09 8690 f113 0b7d"

    QtObject {
        id: fakeOffer
        property int state: PublisherKeyOffer.OFFERSTATE_NONE
        property string keyId: ""
        property string publicKey: ""
        property string fingerprint: ""
        property bool secure: false
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileSummaryWizardPage.qml"
    }

    TestCase {
        name: "SummaryPageTrust"
        when: windowShown

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        function init() {
            VeZED.profilesManager.addAndSelectNewProfile()
            verify(VeZED.profilesManager.selectedProfile.save(host.profileName))
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function cleanup() {
            loader.active = false
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_NONE
            VeZED.profilesManager.selectProfile(-1)
            VeZED.profilesManager.removeProfile(host.profileName)
        }

        function test_trust_table_data() {
            return [
                { tag: "publisher's key over http", trusted: "", pasted: "", offered: host.publisherKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: false,
                  text: "Publisher key " + host.publisherKeyId, fingerprint: host.publisherFingerprint,
                  warning: true, asks: true, trust: true, stored: host.publisherKey },
                { tag: "publisher's key over https", trusted: "", pasted: "", offered: host.publisherKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: true,
                  text: "Publisher key " + host.publisherKeyId, fingerprint: host.publisherFingerprint,
                  warning: false, asks: true, trust: true, stored: host.publisherKey },
                // The id is the publisher's, the fingerprint is not: the operator says no.
                { tag: "publisher's id, other bytes, over http", trusted: "", pasted: "", offered: host.impostorKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: false,
                  text: "Publisher key " + host.publisherKeyId, fingerprint: host.impostorFingerprint,
                  warning: true, asks: true, trust: false, stored: "" },
                { tag: "publisher's id, other bytes, publisher trusted", trusted: host.publisherKey, pasted: "",
                  offered: "", state: PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER, secure: true,
                  text: "Signed by another publisher: the key beside the project is not the trusted key, whatever id it shows",
                  fingerprint: host.publisherFingerprint, warning: false, asks: false, trust: true,
                  stored: host.publisherKey },
                // The publisher's key as they handed it out wins over what the server offers.
                { tag: "key pasted by hand", trusted: "", offered: host.impostorKey,
                  pasted: "untrusted comment: minisign public key " + host.publisherKeyId + "\n" + host.publisherKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: false,
                  text: "Publisher key " + host.publisherKeyId + " (as entered)", fingerprint: host.publisherFingerprint,
                  warning: false, asks: false, trust: true, stored: host.publisherKey },
            ]
        }

        function test_trust_table(data) {
            const profile = VeZED.profilesManager.selectedProfile
            profile.projectPublisherKey = data.trusted
            loader.item.keyOffer = fakeOffer
            VeZED.appManager.upiIdxChanged(0)
            if (data.pasted !== "")
                item("pastedKeyField").editText = data.pasted
            fakeOffer.keyId = host.publisherKeyId
            fakeOffer.publicKey = data.offered
            fakeOffer.fingerprint = data.state === PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER
                    ? host.impostorFingerprint : ""
            fakeOffer.secure = data.secure
            fakeOffer.state = data.state

            compare(item("publisherLabel").text, data.text)
            compare(item("publisherFingerprintLabel").text, "Fingerprint: " + data.fingerprint)
            compare(item("unprotectedKeyWarning").visible, data.warning)
            compare(item("trustPublisherRow").visible, data.asks)
            if (data.asks)
                item("trustPublisherSwitch").checked = data.trust
            loader.item.takeChoice({ name: "demo", descFileUrl: "http://127.0.0.1:8080/projects/demo-5.1.2.xml" })
            compare(profile.projectPublisherKey, data.stored)
            verify(profile.projectPublisherKey !== host.impostorKey)
        }

        // The key line itself, on request: what the fingerprint is of.
        function test_show_key() {
            loader.item.keyOffer = fakeOffer
            VeZED.appManager.upiIdxChanged(0)
            fakeOffer.publicKey = host.publisherKey
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_OFFERED
            compare(item("publicKeyLineLabel").visible, false)
            item("showKeySwitch").checked = true
            compare(item("publicKeyLineLabel").visible, true)
            compare(item("publicKeyLineLabel").text, host.publisherKey)
        }

        // Whatever is pasted must be a key, or nothing could be saved with it.
        function test_pasted_text_that_is_no_key_holds_the_page() {
            VeZED.appManager.upiIdxChanged(0)
            item("pastedKeyField").editText = "trust me"
            verify(item("hintLabel").text.indexOf("publisher key") >= 0, item("hintLabel").text)
            compare(item("okButton").enabled, false)
        }
    }
}
