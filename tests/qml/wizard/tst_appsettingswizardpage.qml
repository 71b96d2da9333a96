import QtQuick
import QtTest
import VeZED
import "SavedSettings.js" as SavedSettings

// The application settings page: defaults that keep the operator's language and profile,
// saving what the controls show, the fields that only some choices need, and sizes that
// cannot be a window.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/AppSettingsWizardPage.qml"
    }

    TestCase {
        name: "AppSettingsWizardPage"
        when: windowShown

        readonly property var settingNames: ["logLevel", "logSink", "logParam", "wndWidth", "wndHeight",
            "wndFullScreen", "currentProfileName", "languagesPackageRemoteUrl", "currentLanguage",
            "languagesPackagePublisherKey", "maxUnpackedPackageMiB"]
        property var savedSettings: ({})

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        function openPage() {
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            waitForItemPolished(item("okButton").parent)
        }

        function choose(comboName, text) {
            const combo = item(comboName)
            const index = combo.findComboIndex(text)
            verify(index >= 0, text)
            combo.comboCurrentIndex = index
        }

        function init() {
            const saved = {}
            for (const name of settingNames)
                saved[name] = Config[name]
            savedSettings = saved
        }

        function cleanup() {
            loader.active = false
            for (const name of settingNames)
                Config[name] = savedSettings[name]
            Config.saveSettings()
        }

        function test_default_keeps_language_and_profile() {
            Config.currentLanguage = "pl"
            Config.languagesPackageRemoteUrl = "http://127.0.0.1:9/lang.zip"
            Config.languagesPackagePublisherKey = "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3"
            Config.currentProfileName = "wizKept"
            Config.logLevel = "Error"
            Config.logSink = "File"
            Config.logParam = "wiz.log"
            Config.wndWidth = 1024
            Config.saveSettings()
            openPage()
            compare(item("logLevelCombo").comboCurrentText, "Error")
            mouseClick(item("defaultButton"))
            compare(Config.currentLanguage, "pl")
            compare(Config.languagesPackageRemoteUrl, "http://127.0.0.1:9/lang.zip")
            compare(Config.languagesPackagePublisherKey, "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3")
            compare(Config.currentProfileName, "wizKept")
            compare(Config.logLevel, "Info")
            compare(Config.logSink, "None")
            compare(Config.logParam, "")
            compare(Config.wndWidth, 800)
            compare(item("logLevelCombo").comboCurrentText, "Info")
            compare(item("logSinkCombo").comboCurrentText, "None")
            compare(item("windowWidthField").editText, "800")
            verify(!item("logFileField").visible)
            // Nothing is written until the operator saves.
            compare(SavedSettings.read("logLevel"), "Error")
            compare(SavedSettings.read("logSink"), "File")
            compare(SavedSettings.read("wndWidth"), 1024)
        }

        function test_save_writes_the_controls_data() {
            return [
                { tag: "normal window, file log", display: 0, level: "DebugHi", sink: "File",
                  file: "wizard.log", width: "1024", height: "768" },
                { tag: "full screen, console log", display: 1, level: "Critical", sink: "Console",
                  file: "", width: "640", height: "480" },
            ]
        }

        function test_save_writes_the_controls(data) {
            openPage()
            item("displayCombo").comboCurrentIndex = data.display
            choose("logLevelCombo", data.level)
            choose("logSinkCombo", data.sink)
            item("logFileField").editText = data.file
            item("windowWidthField").editText = data.width
            item("windowHeightField").editText = data.height
            mouseClick(item("saveButton"))
            const expected = {
                logLevel: data.level, logSink: data.sink, logParam: data.file,
                wndFullScreen: data.display === 1,
                wndWidth: Number(data.width), wndHeight: Number(data.height)
            }
            for (const name in expected) {
                compare(Config[name], expected[name], name)
                compare(SavedSettings.read(name), expected[name], name + " on disk")
            }
        }

        function test_file_box_only_for_the_file_sink_data() {
            return [
                { tag: "None", visible: false },
                { tag: "File", visible: true },
                { tag: "Console", visible: false },
            ]
        }

        function test_file_box_only_for_the_file_sink(data) {
            openPage()
            choose("logSinkCombo", data.tag)
            compare(item("logFileField").visible, data.visible)
        }

        function test_size_only_for_a_normal_window_data() {
            return [
                { tag: "Normal", display: 0, visible: true },
                { tag: "Full Screen", display: 1, visible: false },
            ]
        }

        function test_size_only_for_a_normal_window(data) {
            openPage()
            item("displayCombo").comboCurrentIndex = data.display
            compare(item("windowWidthField").visible, data.visible)
            compare(item("windowHeightField").visible, data.visible)
        }

        // The package cap is a whole number of MiB, at least one; anything else keeps the
        // stored cap and the page says why.
        function test_unpack_cap_data() {
            return [
                { tag: "unchanged", text: "1024", valid: true, stored: 1024 },
                { tag: "smaller", text: "64", valid: true, stored: 64 },
                { tag: "zero", text: "0", valid: false },
                { tag: "letters", text: "much", valid: false },
                { tag: "empty", text: "", valid: false },
            ]
        }

        function test_unpack_cap(data) {
            Config.maxUnpackedPackageMiB = 1024
            Config.saveSettings()
            openPage()
            compare(item("unpackLimitField").editText, "1024")
            item("unpackLimitField").editText = data.text
            compare(item("hintLabel").visible, !data.valid)
            compare(item("saveButton").enabled, data.valid)
            compare(item("okButton").enabled, data.valid)
            mouseClick(item("saveButton"))
            compare(Config.maxUnpackedPackageMiB, data.valid ? data.stored : 1024)
            compare(SavedSettings.read("maxUnpackedPackageMiB"), data.valid ? data.stored : 1024)
        }

        function test_bad_size_is_refused_data() {
            return [
                { tag: "zero width", width: "0", height: "600", valid: false },
                { tag: "negative height", width: "800", height: "-1", valid: false },
                { tag: "letters", width: "wide", height: "600", valid: false },
                { tag: "empty height", width: "800", height: "", valid: false },
                { tag: "fraction", width: "800.5", height: "600", valid: false },
                { tag: "positive numbers", width: "1280", height: "720", valid: true },
            ]
        }

        function test_bad_size_is_refused(data) {
            Config.wndWidth = 800
            Config.wndHeight = 600
            Config.saveSettings()
            openPage()
            item("displayCombo").comboCurrentIndex = 0
            item("windowWidthField").editText = data.width
            item("windowHeightField").editText = data.height
            compare(item("hintLabel").visible, !data.valid)
            compare(item("saveButton").enabled, data.valid)
            compare(item("okButton").enabled, data.valid)
            mouseClick(item("saveButton"))
            compare(Config.wndWidth, data.valid ? Number(data.width) : 800)
            compare(Config.wndHeight, data.valid ? Number(data.height) : 600)
        }
    }
}
