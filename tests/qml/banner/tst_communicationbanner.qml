import QtQuick
import QtTest
import VeZED
import VeZED.Controls as VeZEDControls

// The banner a page places to say that communication is lost: hidden while the exchanges
// succeed, shown from the first failure with the time it began and the running age, hidden
// again with the next success. The status object is driven as the connection drives it.
Item {
    id: host
    width: 800
    height: 600

    VeZEDControls.CommunicationBanner {
        id: banner
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }

    TestCase {
        name: "CommunicationBanner"
        when: windowShown

        function exchange(success) {
            VeZED.communicationStatusChanged(Connection.OPERATION_GET, success)
        }

        function shownText() {
            return findChild(banner, "communicationBannerText").text
        }

        function lostSince() {
            return new Date(VeZED.communicationLostSince)
        }

        function test_1_hidden_while_the_exchanges_succeed() {
            compare(banner.visible, false)
            exchange(true)
            compare(VeZED.communicationLost, false)
            compare(banner.visible, false)
            compare(banner.height, 0)
            compare(shownText(), "")
        }

        function test_2_shown_from_the_first_failure() {
            exchange(false)
            compare(VeZED.communicationLost, true)
            compare(banner.visible, true)
            verify(banner.height > 0)
            const since = Qt.formatDateTime(lostSince(), "hh:mm:ss")
            verify(shownText().startsWith("Communication lost since " + since + " ("), shownText())
            verify(shownText().endsWith("): values shown are stale"), shownText())
            compare(String(banner.color), String(VxQmlDefs.bannerBackgroundColor))
            compare(String(findChild(banner, "communicationBannerText").color),
                    String(VxQmlDefs.bannerTextColor))
            // Further failures are the same loss: it still began at the first.
            const first = lostSince().getTime()
            wait(1100)
            exchange(false)
            compare(lostSince().getTime(), first)
            verify(shownText().indexOf(since) >= 0, shownText())
        }

        // The age counts on by itself while the banner shows.
        function test_3_the_age_runs() {
            const age = banner.ageSeconds
            tryVerify(() => banner.ageSeconds > age, 3000)
            verify(shownText().indexOf("(" + banner.ageSeconds + " s)") >= 0, shownText())
        }

        // The clock the age is counted to, moved on by the test; a loss that began on another
        // day names the date too.
        function test_4_age_in_words_data() {
            return [
                { tag: "seconds", seconds: 35, age: "35 s", withDate: false },
                { tag: "last second of the first minute", seconds: 59, age: "59 s", withDate: false },
                { tag: "one minute", seconds: 60, age: "1 min 0 s", withDate: false },
                { tag: "minutes and seconds", seconds: 252, age: "4 min 12 s", withDate: false },
                { tag: "last second of the first hour", seconds: 3599, age: "59 min 59 s", withDate: false },
                { tag: "hours and minutes", seconds: 7530, age: "2 h 5 min", withDate: false },
                { tag: "the next day", seconds: 86400 + 61, age: "24 h 1 min", withDate: true },
            ]
        }

        function test_4_age_in_words(data) {
            const since = lostSince()
            const now = new Date(since.getTime() + data.seconds * 1000)
            // Within the same day only: near midnight the clock would cross into the next.
            if (!data.withDate && now.toDateString() !== since.toDateString())
                skip("the loss began too close to midnight")
            banner.now = now
            const time = Qt.formatDateTime(since, data.withDate ? "yyyy-MM-dd hh:mm:ss" : "hh:mm:ss")
            compare(shownText(), "Communication lost since " + time + " (" + data.age + "): values shown are stale")
        }

        function test_5_hidden_again_with_the_next_success() {
            exchange(true)
            compare(VeZED.communicationLost, false)
            compare(banner.visible, false)
            compare(banner.height, 0)
            compare(shownText(), "")
            // A new loss is a new beginning.
            exchange(false)
            verify(banner.visible)
            verify(shownText().indexOf(Qt.formatDateTime(lostSince(), "hh:mm:ss")) >= 0, shownText())
            exchange(true)
            compare(banner.visible, false)
        }
    }
}
