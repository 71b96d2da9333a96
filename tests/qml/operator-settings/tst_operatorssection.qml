import QtQuick
import QtTest
import VeZED
import VeZEDTest

// The Operators section of the application settings page: refusals by the PIN's and the
// roster's rules change nothing; the first operator made is an Engineer who keeps the panel;
// the last Engineer can be neither demoted nor removed; each change is saved, the session
// takes it and the journal names it, never with a PIN; below Engineer the section is gone.
Item {
    id: host
    width: 1280
    height: 1024

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/VeZED/AppSettingsWizardPage.qml"
    }

    TestCase {
        name: "OperatorsSection"
        when: windowShown

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found !== null, name)
            return found
        }

        // The page scrolls: a control is brought into view before it is clicked, as an
        // operator would scroll to it.
        function click(name) {
            const target = item(name)
            let view = target.parent
            while (view && view.contentY === undefined) {
                view = view.parent
            }
            if (view) {
                const at = target.mapToItem(view.contentItem, 0, 0)
                view.contentY = Math.max(0, Math.min(at.y - 10, view.contentHeight - view.height))
                waitForRendering(view)
            }
            mouseClick(target)
        }

        function section() {
            return item("operatorsSection")
        }

        function message() {
            return item("operatorsMessage").text
        }

        function fill(name, pin, again) {
            item("operatorNameField").text = name
            item("operatorPinField").text = pin
            item("operatorPinAgainField").text = again
        }

        function waitSaved() {
            tryVerify(() => message() !== "Saving…", 10000)
            compare(message(), "Saved.")
        }

        // The idle time is a whole number of minutes, 0 for never; it reaches the file only
        // when it is not the default, so an older build still reads the file.
        function test_0_idle_minutes_data() {
            return [
                { tag: "never", text: "0", valid: true, stored: 0, inFile: true },
                { tag: "a quarter hour", text: "15", valid: true, stored: 15, inFile: true },
                { tag: "the default", text: "5", valid: true, stored: 5, inFile: false },
                { tag: "negative", text: "-1", valid: false, stored: 5, inFile: false },
                { tag: "letters", text: "soon", valid: false, stored: 5, inFile: false },
            ]
        }
        function test_0_idle_minutes(data) {
            tryCompare(loader, "status", Loader.Ready)
            Config.operatorIdleMinutes = 5
            verify(Config.saveSettings())
            loader.item.syncControls()
            compare(item("idleMinutesField").titleText, "Lock after idle minutes (0 = never)")
            item("idleMinutesField").editText = data.text
            compare(item("saveButton").enabled, data.valid)
            click("saveButton")
            compare(Config.operatorIdleMinutes, data.stored)
            compare(TestFiles.read("config.qml").indexOf("operatorIdleMinutes") >= 0, data.inFile)
            Config.operatorIdleMinutes = 5
            verify(Config.saveSettings())
            loader.item.syncControls()
        }

        function test_1_no_operators_yet() {
            tryCompare(loader, "status", Loader.Ready)
            compare(VeZED.operatorsExist, false)
            verify(section().visible)
            compare(item("operatorNewRole").currentIndex, VeZED.ROLE_ENGINEER)
            compare(TestFiles.read("operators.json"), "")
        }

        // Each refused at once, with the rule, and nothing is written.
        function test_2_refused_data() {
            return [
                { tag: "PIN too short", name: "Ada", role: VeZED.ROLE_ENGINEER, pin: "123", again: "123",
                  problem: "A PIN is 4 to 12 digits." },
                { tag: "PIN too long", name: "Ada", role: VeZED.ROLE_ENGINEER, pin: "1234567890123",
                  again: "1234567890123", problem: "A PIN is 4 to 12 digits." },
                { tag: "PIN of letters", name: "Ada", role: VeZED.ROLE_ENGINEER, pin: "12ab", again: "12ab",
                  problem: "A PIN is 4 to 12 digits." },
                { tag: "PINs differ", name: "Ada", role: VeZED.ROLE_ENGINEER, pin: "2468", again: "2469",
                  problem: "The two PINs differ." },
                { tag: "no name", name: "", role: VeZED.ROLE_ENGINEER, pin: "2468", again: "2468",
                  problem: "An operator's name is 1 to 64 characters, without control characters or blanks at either end." },
                { tag: "first operator not an Engineer", name: "Ada", role: VeZED.ROLE_OPERATOR, pin: "2468",
                  again: "2468", problem: "The first operator is an Engineer, so that someone can manage the operators." },
            ]
        }
        function test_2_refused(data) {
            fill(data.name, data.pin, data.again)
            item("operatorNewRole").currentIndex = data.role
            click("operatorAddButton")
            compare(message(), data.problem)
            compare(VeZED.operatorsExist, false)
            compare(TestFiles.read("operators.json"), "")
            item("operatorNewRole").currentIndex = VeZED.ROLE_ENGINEER
        }

        function test_3_the_first_engineer_keeps_the_panel() {
            fill("Ada", "24680", "24680")
            click("operatorAddButton")
            waitSaved()
            compare(VeZED.operatorsExist, true)
            compare(VeZED.locked, false)
            compare(VeZED.operatorName, "Ada")
            compare(VeZED.operatorRole, VeZED.ROLE_ENGINEER)
            compare(VeZED.operatorNames, ["Ada"])
            compare(item("operatorNameField").text, "")
            compare(item("operatorPinField").text, "")
            const saved = TestFiles.read("operators.json")
            verify(saved.indexOf("\"Ada\"") >= 0, saved)
            verify(saved.indexOf("24680") < 0, saved)
            // The next operator is an Operator unless chosen otherwise.
            compare(item("operatorNewRole").currentIndex, VeZED.ROLE_OPERATOR)
        }

        function test_4_changes_data() {
            return [
                { tag: "add Bob", act: () => { fill("Bob", "1357", "1357"); click("operatorAddButton") },
                  problem: "", names: ["Ada", "Bob"], kind: "operator-added" },
                { tag: "the last Engineer keeps the role",
                  act: () => item("operatorRole_Ada").activated(VeZED.ROLE_OPERATOR),
                  problem: "The last Engineer keeps the role.", names: ["Ada", "Bob"] },
                { tag: "the last Engineer stays", act: () => click("operatorRemove_Ada"),
                  problem: "The last Engineer cannot be removed while other operators remain.", names: ["Ada", "Bob"] },
                { tag: "Bob's PIN reset", act: () => { fill("", "97531", "97531"); click("operatorResetPin_Bob") },
                  problem: "", names: ["Ada", "Bob"], kind: "operator-pin-reset" },
                { tag: "Bob made an Engineer", act: () => item("operatorRole_Bob").activated(VeZED.ROLE_ENGINEER),
                  problem: "", names: ["Ada", "Bob"], kind: "operator-role-changed" },
                { tag: "add Cy", act: () => { fill("Cy", "112233", "112233"); click("operatorAddButton") },
                  problem: "", names: ["Ada", "Bob", "Cy"], kind: "operator-added" },
                { tag: "Cy removed", act: () => click("operatorRemove_Cy"),
                  problem: "", names: ["Ada", "Bob"], kind: "operator-removed" },
            ]
        }
        function test_4_changes(data) {
            const before = TestFiles.read("operators.json")
            data.act()
            if (data.problem === "") {
                waitSaved()
                tryVerify(() => TestFiles.readFolder("journal").indexOf("\"" + data.kind + "\"") >= 0, 5000)
            } else {
                compare(message(), data.problem)
                compare(TestFiles.read("operators.json"), before)
            }
            compare(VeZED.operatorNames, data.names)
            compare(VeZED.operatorName, "Ada")
        }

        // Names and roles only: no PIN, no hash.
        function test_5_the_journal_names_no_pin() {
            if (TestFiles.screenshotFolder !== "") {
                // The section in view, for the documentation.
                const flick = findChild(loader.item, "contentArea")
                if (flick !== null)
                    flick.contentY = Math.max(0, flick.contentHeight - flick.height)
                wait(100)
                grabImage(host).save(TestFiles.screenshotFolder + "/operators-section.png")
            }
            const journal = TestFiles.readFolder("journal")
            for (const pin of ["24680", "1357", "97531", "112233"])
                verify(journal.indexOf(pin) < 0, pin)
            verify(journal.indexOf("scrypt") < 0)
            for (const record of [
                     "\"kind\":\"operator-added\",\"operator\":\"\",\"data\":{\"name\":\"Ada\",\"role\":\"engineer\"}",
                     "\"kind\":\"operator-added\",\"operator\":\"Ada\",\"data\":{\"name\":\"Bob\",\"role\":\"operator\"}",
                     "\"kind\":\"operator-pin-reset\",\"operator\":\"Ada\",\"data\":{\"name\":\"Bob\"}",
                     "\"kind\":\"operator-role-changed\",\"operator\":\"Ada\",\"data\":{\"name\":\"Bob\",\"from\":\"operator\",\"to\":\"engineer\"}",
                     "\"kind\":\"operator-removed\",\"operator\":\"Ada\",\"data\":{\"name\":\"Cy\",\"role\":\"operator\"}"])
                verify(journal.indexOf(record) >= 0, record)
        }

        // Ada made an Operator: the panel is hers with that role, and the section is gone.
        function test_6_below_engineer_the_section_is_gone() {
            item("operatorRole_Ada").activated(VeZED.ROLE_OPERATOR)
            waitSaved()
            compare(VeZED.operatorRole, VeZED.ROLE_OPERATOR)
            compare(VeZED.locked, false)
            tryCompare(section(), "visible", false)
        }
    }
}
