import QtQuick
import QtTest
import VeZED

// The yes/no question: each answer is reported once and closes the box.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        source: "qrc:/VeZED/MessageBox.qml"
        onLoaded: {
            item.parent = host
            item.width = host.width / 2
            item.height = host.height / 2
        }
    }

    SignalSpy { id: yesSpy; target: loader.item; signalName: "yes" }
    SignalSpy { id: noSpy; target: loader.item; signalName: "no" }

    TestCase {
        name: "MessageBox"
        when: windowShown

        function test_answer_data() {
            return [
                { tag: "yes", button: "messageBoxYes", yes: 1, no: 0 },
                { tag: "no", button: "messageBoxNo", yes: 0, no: 1 },
            ]
        }

        function test_answer(data) {
            const box = loader.item
            yesSpy.clear()
            noSpy.clear()
            box.title = "Are you sure?"
            box.open()
            tryCompare(box, "opened", true)
            compare(findChild(box.contentItem, "messageBoxTitle").text, "Are you sure?")
            compare(box.messageBoxMode, VeZED.MESSAGEBOXMODE_YES_NO)
            const button = findChild(box.contentItem, data.button)
            waitForItemPolished(box.contentItem)
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(yesSpy.count, data.yes)
            compare(noSpy.count, data.no)
            tryCompare(box, "visible", false)
        }
    }
}
