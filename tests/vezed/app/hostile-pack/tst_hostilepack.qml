import QtQuick
import QtTest
import VeZED
import VeZED.Controls as VeZEDControls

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

    Loader {
        id: updatePage
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileProjectUpdateWizardPage.qml"
    }

    Loader {
        id: keyField
        width: 600
        active: false
        sourceComponent: VeZEDControls.PublisherKeyField {}
    }

    // The update page's downgrade question, its button and the package's host, and the key
    // field's id line beside the fingerprint: a pack wording them could turn an old release
    // into a "security update" or show a fingerprint of its own.
    TestCase {
        name: "HostilePackOnTheUpdatePage"
        when: windowShown

        function cleanup() {
            updatePage.active = false
            keyField.active = false
        }

        function test_downgrade_question_keeps_the_programs_german() {
            updatePage.active = true
            tryCompare(updatePage, "status", Loader.Ready)
            updatePage.item.replaySuspected = false
            updatePage.item.downgradeOffered = true
            const question = findChild(updatePage.item, "downgradeLabel")
            verify(question.text.indexOf("ist älter als die installierte Version") > 0, question.text)
            const button = findChild(updatePage.item, "confirmDowngradeButton")
            verify(button.text.indexOf("Ältere Version") === 0, button.text)
            compare(updatePage.item.packageHostText("http://h/p.zip", "h"), "Paket-Host: h")
        }

        function test_key_id_line_keeps_the_programs_german() {
            keyField.active = true
            tryCompare(keyField, "status", Loader.Ready)
            keyField.item.editText = "RWSewKms+Qd3nDrmHoSd/fO2SawX4qW7/NkUcL3vXQ9p6oHi313Pah4o"
            const idLabel = findChild(keyField.item, "publisherKeyIdLabel")
            verify(idLabel.text.indexOf("Schlüssel-ID: ") === 0, idLabel.text)
        }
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
