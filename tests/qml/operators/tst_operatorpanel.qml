import QtQuick
import QtTest
import VeZED
import VeZEDTest

// The operators' panel over a page, as the root page shows it when operators exist: the PIN pad
// answers right or wrong and never which digit, counts wrong PINs into a lock-out, and unlocks
// with the operator's name and role shown; an unattended panel warns with a countdown that a
// touch dismisses, then locks, and locking hides nothing of the page.
Rectangle {
    id: host
    width: 1024
    height: 768
    color: VxQmlDefs.rootBackgroundColor

    // A value on the page below the panel.
    Text {
        id: pageValue
        anchors { left: parent.left; bottom: parent.bottom; margins: 20 }
        color: VxQmlDefs.labelTextColor
        font.pixelSize: 48
        text: "Tank level 42.5 %"
    }

    Loader {
        id: panelLoader
        anchors.fill: parent
        active: VeZED.operatorsExist
        source: "qrc:/qt-project.org/imports/VeZED/Controls/OperatorPanel.qml"
    }

    SignalSpy {
        id: unlockSpy
        target: VeZED
        signalName: "unlockFinished"
    }

    TestCase {
        name: "OperatorPanel"
        when: windowShown

        function child(name) {
            return findChild(panelLoader.item, name)
        }

        function cornerText() {
            return child("operatorCornerText").text
        }

        function openPad() {
            if (child("pinPad") === null)
                mouseClick(child("operatorLockButton"))
            tryVerify(() => child("pinPad") !== null)
        }

        // Types `pin` for `name` on the pad and returns the session's answer.
        function enterPin(name, pin) {
            openPad()
            mouseClick(child("pinPadOperator_" + name))
            for (const digit of pin)
                mouseClick(child("pinKey" + digit))
            const shown = child("pinPadDigits").text
            compare(shown.length, pin.length)
            for (const digit of pin)
                verify(shown.indexOf(digit) < 0, "the pad shows a digit: " + shown)
            unlockSpy.clear()
            mouseClick(child("pinKeyEnter"))
            unlockSpy.wait(10000)
            return unlockSpy.signalArguments[0]
        }

        // For the documentation, only when asked for.
        function screenshot(name) {
            if (TestScreenshots.folder !== "")
                grabImage(host).save(TestScreenshots.folder + "/" + name + ".png")
        }

        function padMessage() {
            return child("pinPadMessage").text
        }

        function test_1_starts_locked_as_viewer() {
            verify(panelLoader.item !== null)
            compare(VeZED.locked, true)
            compare(VeZED.operatorRole, VeZED.ROLE_VIEWER)
            compare(cornerText(), "Locked (Viewer)")
            compare(child("operatorLockButton").text, "Unlock")
            // Locked, nothing counts down however long nobody touches the panel.
            TestClocks.advance(10 * 60 * 1000)
            compare(VeZED.lockCountdown, 0)
            compare(child("idleLockBanner"), null)
            compare(child("pinPad"), null)
        }

        // Four wrong tries of all kinds: each answered alike, with no hint which digit was wrong.
        function test_2_a_wrong_pin_data() {
            return [
                { tag: "last digit wrong", name: "Ada", pin: "2469" },
                { tag: "first digit wrong", name: "Ada", pin: "3468" },
                { tag: "another operator's PIN", name: "Ada", pin: "1357" },
                { tag: "too short", name: "Bob", pin: "135" },
            ]
        }
        function test_2_a_wrong_pin(data) {
            const answer = enterPin(data.name, data.pin)
            compare(answer[0], VeZED.UNLOCKRESULT_WRONG_PIN)
            compare(padMessage(), "Wrong name or PIN.")
            compare(child("pinPadDigits").text.trim(), "")
            compare(VeZED.locked, true)
            if (data.tag === "last digit wrong") {
                mouseClick(child("pinKey2"))
                mouseClick(child("pinKey4"))
                mouseClick(child("pinKey6"))
                screenshot("pin-pad")
                mouseClick(child("pinKeyClear"))
                compare(child("pinPadDigits").text.trim(), "")
            }
        }

        // The fifth wrong PIN in a row refuses tries, the right one too, and the pad counts down.
        function test_3_the_fifth_wrong_pin_locks_out() {
            let answer = enterPin("Bob", "1358")
            compare(answer[0], VeZED.UNLOCKRESULT_LOCKED_OUT)
            compare(answer[1], 30)
            compare(padMessage(), "Locked out for 30 s")
            answer = enterPin("Bob", "1357")
            compare(answer[0], VeZED.UNLOCKRESULT_LOCKED_OUT)
            compare(VeZED.locked, true)
            tryVerify(() => /^Locked out for 2[0-9] s$/.test(padMessage()), 3000, padMessage())
        }

        function test_4_the_right_pin_unlocks_with_the_role_shown() {
            TestClocks.advance(30 * 1000)
            const answer = enterPin("Bob", "1357")
            compare(answer[0], VeZED.UNLOCKRESULT_ACCEPTED)
            compare(VeZED.locked, false)
            compare(VeZED.operatorName, "Bob")
            compare(VeZED.operatorRole, VeZED.ROLE_OPERATOR)
            compare(cornerText(), "Bob (Operator)")
            compare(child("operatorLockButton").text, "Lock")
            tryVerify(() => child("pinPad") === null)
        }

        function bannerText() {
            const banner = child("idleLockBanner")
            return banner === null ? null : banner.text
        }

        // One minute idle, then 20 s counted down, which a touch dismisses; untouched, the panel
        // locks at the end and the page stays as it was.
        function test_5_idle_countdown_and_lock() {
            TestClocks.advance(59 * 1000)
            compare(VeZED.lockCountdown, 0)
            compare(bannerText(), null)
            TestClocks.advance(1000)
            compare(VeZED.lockCountdown, 20)
            tryVerify(() => bannerText() === "Locking in 20 s — touch to stay", 3000, bannerText())
            TestClocks.advance(5000)
            compare(VeZED.lockCountdown, 15)
            compare(bannerText(), "Locking in 15 s — touch to stay")
            screenshot("idle-countdown")

            mouseClick(child("idleLockBanner"))
            compare(VeZED.lockCountdown, 0)
            tryVerify(() => bannerText() === null, 3000, bannerText())
            compare(VeZED.locked, false)

            TestClocks.advance(79 * 1000)
            compare(VeZED.lockCountdown, 1)
            TestClocks.advance(1000)
            compare(VeZED.locked, true)
            compare(VeZED.operatorRole, VeZED.ROLE_VIEWER)
            compare(VeZED.lockCountdown, 0)
            compare(cornerText(), "Locked (Viewer)")
            tryVerify(() => bannerText() === null, 3000, bannerText())
            // Nothing covers the page: no pad opens by itself.
            compare(child("pinPad"), null)
            verify(pageValue.visible)
        }

        function test_6_the_lock_button() {
            compare(enterPin("Ada", "2468")[0], VeZED.UNLOCKRESULT_ACCEPTED)
            compare(cornerText(), "Ada (Engineer)")
            mouseClick(child("operatorLockButton"))
            compare(VeZED.locked, true)
            compare(child("pinPad"), null)
            mouseClick(child("operatorLockButton"))
            tryVerify(() => child("pinPad") !== null)
            mouseClick(child("pinPadClose"))
            tryVerify(() => child("pinPad") === null)
            compare(VeZED.locked, true)
        }

        // The root page builds the panel over every page once operators exist.
        function test_7_the_root_page_shows_it() {
            const component = Qt.createComponent("qrc:/VeZED/RootPage.qml")
            compare(component.status, Component.Ready, component.errorString())
            const root = createTemporaryObject(component, host, { width: 800, height: 600 })
            verify(root !== null)
            tryVerify(() => findChild(root, "operatorPanel") !== null)
            compare(findChild(findChild(root, "operatorPanel"), "operatorCornerText").text, "Locked (Viewer)")
        }

        // The journal is an Engineer's: its button shows only to one, the page lists what the
        // session journaled, newest first, checks the chain, and goes with the lock.
        function test_8_the_journal_page() {
            compare(VeZED.locked, true)
            compare(child("operatorJournalButton").visible, false)
            compare(enterPin("Bob", "1357")[0], VeZED.UNLOCKRESULT_ACCEPTED)
            compare(child("operatorJournalButton").visible, false)
            mouseClick(child("operatorLockButton"))
            compare(enterPin("Ada", "2468")[0], VeZED.UNLOCKRESULT_ACCEPTED)
            verify(child("operatorJournalButton").visible)
            // The corner's row places the button that has just appeared at its next polish.
            waitForRendering(child("operatorCorner"))

            mouseClick(child("operatorJournalButton"))
            tryVerify(() => child("journalPage") !== null)
            const page = child("journalPage")
            const list = child("journalList")
            tryVerify(() => list.count > 0, 5000)
            // Newest first: Ada's unlock was journaled before it took effect.
            tryVerify(() => list.itemAtIndex(0) !== null)
            compare(list.itemAtIndex(0).kind, "unlock")
            compare(list.itemAtIndex(0).operator, "Ada")
            verify(page.model.kinds.indexOf("pin-failed") >= 0)
            verify(page.model.kinds.indexOf("pin-lockout") >= 0)

            mouseClick(child("journalVerifyButton"))
            tryVerify(() => page.model.verdict === JournalModel.VERDICT_INTACT, 5000, child("journalVerdict").text)
            verify(child("journalVerdict").visible)
            screenshot("journal-page")

            mouseClick(child("journalCloseButton"))
            tryVerify(() => child("journalPage") === null)
            mouseClick(child("operatorJournalButton"))
            tryVerify(() => child("journalPage") !== null)
            // Locking closes it; the button goes too.
            mouseClick(child("operatorLockButton"))
            compare(VeZED.locked, true)
            tryVerify(() => child("journalPage") === null)
            compare(child("operatorJournalButton").visible, false)
        }
    }
}
