import QtQuick

// A rolling history of one value: the newest `maxDepth` values, oldest first. Every new
// value is announced together with the depth, so a chart can scale its time axis.
QtObject {
    id: history

    property int maxDepth: 120
    property var dataSeries: []

    signal historyChanged(var dataSeries, int maxDepth)

    function clear() {
        dataSeries = []
    }

    function onNewValue(value) {
        const series = dataSeries.slice()
        // A full history gives up its oldest value for the new one.
        if (series.length >= maxDepth)
            series.splice(0, series.length - maxDepth + 1)
        series.push(value)
        dataSeries = series
        historyChanged(dataSeries, maxDepth)
    }
}
