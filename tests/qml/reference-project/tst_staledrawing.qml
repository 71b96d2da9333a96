import QtQuick
import QtTest
import VeZED
import "qrc:/qml/components"

// The visualisation page draws a value that is not current grey, with a note of why and, for
// a stale one, how old it is; the charts page notes it beside each chart's title. Only the connection gives a real element its quality, so the
// page gets a project whose variables carry the quality and the time of their last server
// value as plain properties.
Item {
    id: host
    width: 1024
    height: 768

    component FakeVariable: QtObject {
        property var value
        property int quality: Variable.QUALITY_GOOD
        property var lastReceived: new Date()
    }

    QtObject {
        id: fakeProject

        property QtObject outValue: FakeVariable { value: 600 }
        property QtObject outMax: FakeVariable { value: 1000 }
        property QtObject outMin: FakeVariable { value: 0 }
        property QtObject srcActive: FakeVariable { value: 1 }
        property QtObject srcPower: FakeVariable { value: 42 }
        property QtObject levelHistory: HistoryData {}
        property QtObject activityHistory: HistoryData {}

        function number(variable) {
            return variable.value
        }

        function showPage(page) {
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/qml/pages/logicVisualizationPage.qml"
        onLoaded: item.project = fakeProject
    }

    Loader {
        id: chartsLoader
        anchors.fill: parent
        z: -1
        source: "qrc:/qml/pages/logicChartsPage.qml"
        onLoaded: item.project = fakeProject
    }

    TestCase {
        name: "StaleDrawing"
        when: windowShown

        readonly property var variableNames: ["outValue", "outMax", "outMin", "srcActive", "srcPower"]

        function item(name) {
            return findChild(loader.item, name)
        }

        function init() {
            tryCompare(loader, "status", Loader.Ready)
            for (const name of variableNames) {
                fakeProject[name].quality = Variable.QUALITY_GOOD
                fakeProject[name].lastReceived = new Date()
            }
        }

        // The server's values arrived `secondsAgo` (and a half, so the age is a whole number
        // of seconds whichever millisecond the note's clock reads).
        function makeStale(name, secondsAgo) {
            fakeProject[name].lastReceived = new Date(Date.now() - secondsAgo * 1000 - 500)
            fakeProject[name].quality = Variable.QUALITY_STALE
        }

        function test_current_values_are_drawn_as_they_are() {
            for (const note of ["levelQualityNote", "sourceQualityNote", "powerQualityNote"])
                compare(item(note).visible, false, note)
            const tank = item("tank")
            compare(tank.stale, false)
            compare(String(findChild(tank, "liquid").color), "#3fa9f5")
            compare(item("pump").turning, true)
            compare(String(item("pumpText").color), "#8ee08e")
            compare(item("valve").stale, false)
            compare(String(item("sourcePowerField").color), String(VxQmlDefs.editTextColor))
        }

        // Which drawing turns grey and what its note says; the other notes stay hidden. A note
        // may read one second more than the age set, as its clock moves on.
        function test_not_current_data() {
            return [
                { tag: "level stale", stale: { outValue: 35 }, note: "levelQualityNote",
                  texts: ["stale for 35 s", "stale for 36 s"] },
                { tag: "a limit of the level stale", stale: { outMax: 59 }, note: "levelQualityNote",
                  texts: ["stale for 59 s", "stale for 1 min 0 s"] },
                { tag: "oldest of the level's values counts", stale: { outValue: 10, outMin: 100 },
                  note: "levelQualityNote", texts: ["stale for 1 min 40 s", "stale for 1 min 41 s"] },
                { tag: "source stale", stale: { srcActive: 125 }, note: "sourceQualityNote",
                  texts: ["stale for 2 min 5 s", "stale for 2 min 6 s"] },
                { tag: "power stale for hours", stale: { srcPower: 7530 }, note: "powerQualityNote",
                  texts: ["stale for 2 h 5 min"] },
                { tag: "level not received", quality: { outValue: Variable.QUALITY_NOT_RECEIVED },
                  note: "levelQualityNote", texts: ["no value yet"] },
                { tag: "source unknown to the server", quality: { srcActive: Variable.QUALITY_UNKNOWN },
                  note: "sourceQualityNote", texts: ["unknown to the server"] },
                { tag: "unknown outweighs stale", stale: { outValue: 20 },
                  quality: { outMax: Variable.QUALITY_UNKNOWN }, note: "levelQualityNote",
                  texts: ["unknown to the server"] },
            ]
        }

        function test_not_current(data) {
            for (const name in data.stale || {})
                makeStale(name, data.stale[name])
            for (const name in data.quality || {})
                fakeProject[name].quality = data.quality[name]

            for (const note of ["levelQualityNote", "sourceQualityNote", "powerQualityNote"])
                compare(item(note).visible, note === data.note, note)
            const shown = item(data.note)
            tryVerify(() => data.texts.indexOf(shown.text) >= 0, 2000, shown.text)
            compare(String(shown.color), String(VxQmlDefs.staleValueColor))

            const grey = String(VxQmlDefs.staleValueColor)
            const tank = item("tank")
            const levelGrey = data.note === "levelQualityNote"
            compare(tank.stale, levelGrey)
            compare(String(findChild(tank, "liquid").color) === grey, levelGrey)
            compare(String(findChild(tank, "levelText").color) === grey, levelGrey)
            // The old level is still drawn, only greyed.
            compare(tank.fillPermille, 600)

            const sourceGrey = data.note === "sourceQualityNote"
            compare(item("pump").stale, sourceGrey)
            // An old "running" says nothing about now: the impeller stands still.
            compare(item("pump").turning, !sourceGrey)
            compare(item("valve").stale, sourceGrey)
            compare(String(item("pumpText").color) === grey, sourceGrey)

            const powerGrey = data.note === "powerQualityNote"
            compare(String(item("sourcePowerField").color) === grey, powerGrey)
            compare(item("sourcePowerField").text, "42")
        }

        // The age counts on by itself while the value stays stale.
        function test_age_runs() {
            makeStale("outValue", 3)
            const note = item("levelQualityNote")
            tryVerify(() => note.ageSeconds >= 3, 2000)
            const age = note.ageSeconds
            tryVerify(() => note.ageSeconds > age, 3000)
            compare(note.text, "stale for " + note.ageSeconds + " s")
        }

        // Good again with the next answer: the grey and the note go.
        function test_good_again() {
            makeStale("outValue", 5)
            makeStale("srcActive", 5)
            verify(item("levelQualityNote").visible)
            fakeProject.outValue.quality = Variable.QUALITY_GOOD
            fakeProject.srcActive.quality = Variable.QUALITY_GOOD
            compare(item("levelQualityNote").visible, false)
            compare(item("sourceQualityNote").visible, false)
            compare(item("tank").stale, false)
            compare(item("pump").turning, true)
        }

        function test_charts_note_data() {
            return [
                { tag: "all current", quality: {}, level: "", activity: "" },
                { tag: "level not received", quality: { outValue: Variable.QUALITY_NOT_RECEIVED },
                  level: "no value yet", activity: "" },
                { tag: "limit unknown", quality: { outMin: Variable.QUALITY_UNKNOWN },
                  level: "unknown to the server", activity: "" },
                { tag: "source unknown", quality: { srcActive: Variable.QUALITY_UNKNOWN },
                  level: "", activity: "unknown to the server" },
            ]
        }

        function test_charts_note(data) {
            tryCompare(chartsLoader, "status", Loader.Ready)
            for (const name in data.quality)
                fakeProject[name].quality = data.quality[name]
            for (const [note, text] of [["levelQualityNote", data.level], ["activityQualityNote", data.activity]]) {
                const shown = findChild(chartsLoader.item, note)
                compare(shown.visible, text !== "", note)
                compare(shown.text, text, note)
            }
        }

        // The operator may still type a power while the value shown is stale: the write waits
        // for the server as any other.
        function test_power_can_be_written_while_stale() {
            makeStale("srcPower", 5)
            verify(loader.item.writeSourcePower("17"))
            compare(fakeProject.srcPower.value, 17)
            fakeProject.srcPower.value = 42
        }
    }
}
