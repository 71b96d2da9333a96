import QtQuick
import QtTest
import "qrc:/qml/components"

// The rolling history behind the charts: never more than its depth, oldest value first.
TestCase {
    name: "HistoryData"

    Component {
        id: historyComponent
        HistoryData {}
    }

    SignalSpy {
        id: historySpy
        signalName: "historyChanged"
    }

    function numbers(from, to) {
        const values = []
        for (let value = from; value <= to; ++value)
            values.push(value)
        return values
    }

    function createHistory(depth) {
        const history = createTemporaryObject(historyComponent, null, depth === undefined ? {} : { maxDepth: depth })
        historySpy.clear()
        historySpy.target = history
        return history
    }

    function test_default_depth_is_two_minutes() {
        compare(createHistory().maxDepth, 120)
        compare(createHistory().dataSeries.length, 0)
    }

    function test_new_values_data() {
        return [
            { tag: "fewer than the depth", depth: undefined, pushed: numbers(1, 5), kept: numbers(1, 5) },
            { tag: "exactly the depth", depth: undefined, pushed: numbers(1, 120), kept: numbers(1, 120) },
            { tag: "one more than the depth", depth: undefined, pushed: numbers(1, 121), kept: numbers(2, 121) },
            { tag: "many more than the depth", depth: undefined, pushed: numbers(1, 300), kept: numbers(181, 300) },
            { tag: "custom depth", depth: 3, pushed: numbers(1, 5), kept: [3, 4, 5] },
            { tag: "depth of one", depth: 1, pushed: [7, 8, 9], kept: [9] },
        ]
    }

    function test_new_values(data) {
        const history = createHistory(data.depth)
        for (const value of data.pushed)
            history.onNewValue(value)
        compare(history.dataSeries, data.kept)
        compare(historySpy.count, data.pushed.length)
        compare(historySpy.signalArguments[historySpy.count - 1][0], data.kept)
        compare(historySpy.signalArguments[historySpy.count - 1][1], history.maxDepth)
    }

    // A full history stays full at every new value.
    function test_full_history_keeps_its_depth() {
        const history = createHistory()
        for (const value of numbers(1, 120))
            history.onNewValue(value)
        for (const value of numbers(121, 130)) {
            history.onNewValue(value)
            compare(history.dataSeries.length, 120)
            compare(history.dataSeries[119], value)
            compare(history.dataSeries[0], value - 119)
        }
    }

    function test_lowered_depth_drops_the_oldest() {
        const history = createHistory(5)
        for (const value of numbers(1, 5))
            history.onNewValue(value)
        history.maxDepth = 2
        history.onNewValue(6)
        compare(history.dataSeries, [5, 6])
    }

    function test_clear_empties_the_history() {
        const history = createHistory(4)
        for (const value of numbers(1, 6))
            history.onNewValue(value)
        history.clear()
        compare(history.dataSeries, [])
        history.onNewValue(42)
        compare(history.dataSeries, [42])
    }
}
