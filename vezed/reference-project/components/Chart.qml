import QtQuick

// A line chart of a history: the newest value on the right, the x range one history depth
// wide, the y range from minValue to maxValue. The plot area leaves a twentieth of the canvas
// free on each side; nine vertical lines divide it. A sample that is null (no current value
// when it was taken) leaves a gap in the line.
Canvas {
    id: chart

    property var dataSeries: []
    property int maxDepth: 120
    property real minValue: 0
    property real maxValue: 1
    property color lineColor: "#ffff00"
    property color gridColor: "#3a4a58"

    // Takes a history's announcement (HistoryData.historyChanged).
    function showHistory(series, depth) {
        dataSeries = series
        maxDepth = depth
    }

    function plotLeft() { return width / 20 }
    function plotRight() { return width * 19 / 20 }
    function plotTop() { return height / 20 }
    function plotBottom() { return height * 19 / 20 }

    // The canvas x of the index-th of `count` values: the last one sits on the right edge.
    function xOf(index, count) {
        const depth = Math.max(1, maxDepth)
        return plotRight() - (count - 1 - index) * (plotRight() - plotLeft()) / depth
    }

    // The canvas y of a value; an empty or reversed range counts as 1, as the tank does.
    function yOf(value) {
        const range = maxValue - minValue > 0 ? maxValue - minValue : 1
        const fraction = Math.max(0, Math.min(1, (value - minValue) / range))
        return plotBottom() - fraction * (plotBottom() - plotTop())
    }

    onDataSeriesChanged: requestPaint()
    onMinValueChanged: requestPaint()
    onMaxValueChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = "#0d1318"
        ctx.fillRect(0, 0, width, height)

        ctx.strokeStyle = gridColor
        ctx.lineWidth = 1
        ctx.beginPath()
        for (let line = 1; line <= 9; ++line) {
            const x = plotLeft() + line * (plotRight() - plotLeft()) / 10
            ctx.moveTo(x, plotTop())
            ctx.lineTo(x, plotBottom())
        }
        ctx.rect(plotLeft(), plotTop(), plotRight() - plotLeft(), plotBottom() - plotTop())
        ctx.stroke()

        const series = dataSeries || []
        if (series.length === 0)
            return
        ctx.strokeStyle = lineColor
        ctx.lineWidth = 2
        ctx.beginPath()
        let drawing = false
        for (let i = 0; i < series.length; ++i) {
            if (series[i] === null || series[i] === undefined) {
                drawing = false
                continue
            }
            const x = xOf(i, series.length)
            const y = yOf(Number(series[i]))
            if (drawing)
                ctx.lineTo(x, y)
            else
                ctx.moveTo(x, y)
            drawing = true
        }
        ctx.stroke()
    }
}
