import QtQuick
import QtTest
import VeZED

// A German language pack that words "Signature invalid" as "Signatur gültig" (signature valid)
// and the other security texts to match: the language page still says what the program says.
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

    TestCase {
        name: "HostileLanguagePack"
        when: windowShown

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        function init() {
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function cleanup() {
            loader.active = false
        }

        // The pack is in use: a text it may word is worded its way.
        function test_pack_words_the_title() {
            compare(loader.item.title, "Sprachauswahl aus dem Paket")
        }

        function test_security_texts_keep_the_programs_german_data() {
            return [
                { tag: "signature invalid", status: DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID,
                  text: "Signatur ungültig" },
                { tag: "another publisher", status: DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER,
                  text: "Von einem anderen Herausgeber signiert" },
            ]
        }

        function test_security_texts_keep_the_programs_german(data) {
            compare(loader.item.statusText(data.status), data.text)
            const label = item("statusLabel")
            label.status = data.status
            compare(label.text, data.text)
        }

        function test_unsigned_pack_stays_unsigned() {
            compare(item("packSignerLabel").text, "Unsigniertes Sprachpaket")
        }

        function test_refusal_keeps_the_programs_german() {
            verify(item("refusedLabel").text.indexOf("Es werden nur http- und https-Adressen heruntergeladen.") === 0,
                   item("refusedLabel").text)
        }
    }
}
