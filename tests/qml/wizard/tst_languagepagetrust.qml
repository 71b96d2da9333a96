import QtQuick
import QtTest
import VeZED

// The language page offers the key beside the language pack for trust the way the summary page
// offers a project's: by its fingerprint, with a warning over http; until a key is trusted the
// pack is "Unsigned language pack", and a key carrying the trusted key's id with other bytes is
// another publisher's and never stored.
Item {
    id: host
    width: 800
    height: 600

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
        source: "qrc:/VeZED/LanguageSettingsWizardPage.qml"
    }

    TestCase {
        name: "LanguagePageTrust"
        when: windowShown

        property string savedUrl
        property string savedKey

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        function init() {
            savedUrl = Config.languagesPackageRemoteUrl
            savedKey = Config.languagesPackagePublisherKey
            Config.languagesPackageRemoteUrl = "http://127.0.0.1:9/lang.zip"
        }

        function cleanup() {
            loader.active = false
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_NONE
            Config.languagesPackageRemoteUrl = savedUrl
            Config.languagesPackagePublisherKey = savedKey
        }

        function test_trust_table_data() {
            return [
                { tag: "nothing offered", trusted: "", offered: "", state: PublisherKeyOffer.OFFERSTATE_UNSIGNED,
                  secure: false, text: "Unsigned language pack", fingerprint: "", warning: false, asks: false,
                  stored: "" },
                { tag: "publisher's key over http", trusted: "", offered: host.publisherKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: false,
                  text: "Unsigned language pack, offered under publisher key " + host.publisherKeyId,
                  fingerprint: host.publisherFingerprint, warning: true, asks: true, stored: host.publisherKey },
                { tag: "publisher's key over https", trusted: "", offered: host.publisherKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: true,
                  text: "Unsigned language pack, offered under publisher key " + host.publisherKeyId,
                  fingerprint: host.publisherFingerprint, warning: false, asks: true, stored: host.publisherKey },
                { tag: "publisher's id, other bytes, over http", trusted: "", offered: host.impostorKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: false,
                  text: "Unsigned language pack, offered under publisher key " + host.publisherKeyId,
                  fingerprint: host.impostorFingerprint, warning: true, asks: true, no: true, stored: "" },
                { tag: "publisher's id, other bytes, publisher trusted", trusted: host.publisherKey, offered: "",
                  state: PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER, secure: true,
                  text: "Signed by another publisher: the key beside the language pack is not the trusted key, whatever id it shows",
                  fingerprint: host.publisherFingerprint, warning: false, asks: false, stored: host.publisherKey },
                { tag: "publisher trusted", trusted: host.publisherKey, offered: host.publisherKey,
                  state: PublisherKeyOffer.OFFERSTATE_OFFERED, secure: false,
                  text: "Language packs signed by publisher key " + host.publisherKeyId + " (trusted)",
                  fingerprint: host.publisherFingerprint, warning: false, asks: false, stored: host.publisherKey },
            ]
        }

        // The operator says yes wherever asked, except to a fingerprint that is not the
        // publisher's; only an offered key can be stored.
        function test_trust_table(data) {
            Config.languagesPackagePublisherKey = data.trusted
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            loader.item.keyOffer = fakeOffer
            fakeOffer.keyId = host.publisherKeyId
            fakeOffer.publicKey = data.offered
            fakeOffer.fingerprint = data.state === PublisherKeyOffer.OFFERSTATE_OTHER_PUBLISHER
                    ? host.impostorFingerprint : ""
            fakeOffer.secure = data.secure
            fakeOffer.state = data.state

            compare(item("packSignerLabel").text, data.text)
            compare(item("packFingerprintLabel").visible, data.fingerprint !== "")
            if (data.fingerprint !== "")
                compare(item("packFingerprintLabel").text, "Fingerprint: " + data.fingerprint)
            compare(item("unprotectedKeyWarning").visible, data.warning)
            compare(item("trustPackRow").visible, data.asks)
            if (data.asks)
                item("trustPackSwitch").checked = data.no !== true
            loader.item.takeTrust()
            compare(Config.languagesPackagePublisherKey, data.stored)
            verify(Config.languagesPackagePublisherKey !== host.impostorKey)
        }

        // Without the operator's yes nothing is trusted.
        function test_offer_not_taken_without_a_yes() {
            Config.languagesPackagePublisherKey = ""
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            loader.item.keyOffer = fakeOffer
            fakeOffer.publicKey = host.publisherKey
            fakeOffer.state = PublisherKeyOffer.OFFERSTATE_OFFERED
            loader.item.takeTrust()
            compare(Config.languagesPackagePublisherKey, "")
        }
    }
}
