import QtQuick
import QtTest
import "qrc:/qml/components"

// The chart's plot area, scale and line, as drawn.
Item {
    id: host
    width: 420
    height: 220

    Chart {
        id: chart
        x: 10
        y: 10
        width: 400
        height: 200
        minValue: 0
        maxValue: 100
    }

    SignalSpy {
        id: paintedSpy
        target: chart
        signalName: "painted"
    }

    TestCase {
        name: "Chart"
        when: windowShown

        // The plot area spans 1/20 to 19/20 of the canvas; the newest value sits on its right
        // edge, the oldest of a full history one depth to its left.
        function test_geometry() {
            chart.maxDepth = 10
            compare(chart.plotLeft(), 20)
            compare(chart.plotRight(), 380)
            compare(chart.plotTop(), 10)
            compare(chart.plotBottom(), 190)
            compare(chart.xOf(9, 10), 380)
            compare(chart.xOf(0, 10), 380 - 9 * 36)
            compare(chart.yOf(0), 190)
            compare(chart.yOf(100), 10)
            compare(chart.yOf(25), 145)
        }

        function test_values_outside_the_range_stay_in_the_plot_data() {
            return [
                { tag: "above", value: 250, y: 10 },
                { tag: "below", value: -5, y: 190 },
            ]
        }

        function test_values_outside_the_range_stay_in_the_plot(data) {
            compare(chart.yOf(data.value), data.y)
        }

        function test_empty_range_counts_as_one() {
            chart.minValue = 5
            chart.maxValue = 5
            compare(chart.yOf(5), 190)
            compare(chart.yOf(5.5), 100)
            chart.minValue = 0
            chart.maxValue = 100
        }

        // A sample taken while the value was not current is null: the line stops before it and
        // starts again after it.
        function test_null_sample_leaves_a_gap() {
            paintedSpy.clear()
            chart.showHistory([50, 50, null, null, 50, 50], 5)
            paintedSpy.wait()
            const image = grabImage(chart)
            const y = Math.floor(chart.yOf(50))
            const yellow = (x) => {
                const pixel = image.pixel(Math.round(x), y)
                return pixel.r > 0.9 && pixel.g > 0.9 && pixel.b < 0.1
            }
            const midway = (i) => (chart.xOf(i, 6) + chart.xOf(i + 1, 6)) / 2
            verify(yellow(midway(0)), "line between the first two samples")
            verify(!yellow(midway(1)), "no line into the gap")
            verify(!yellow(midway(2)), "no line across the gap")
            verify(!yellow(midway(3)), "no line out of the gap")
            verify(yellow(midway(4)), "line between the last two samples")
        }

        // A level held at half the range draws a yellow line across the middle of the plot.
        function test_line_is_drawn_in_yellow() {
            compare(String(chart.lineColor), "#ffff00")
            paintedSpy.clear()
            chart.showHistory([50, 50, 50, 50, 50], 4)
            paintedSpy.wait()
            const image = grabImage(chart)
            const onLine = image.pixel(Math.round(chart.xOf(3, 5)) - 10, Math.floor(chart.yOf(50)))
            fuzzyCompare(onLine.r, 1, 0.1)
            fuzzyCompare(onLine.g, 1, 0.1)
            fuzzyCompare(onLine.b, 0, 0.1)
            const offLine = image.pixel(Math.round(chart.xOf(3, 5)) - 10, Math.floor(chart.yOf(80)))
            verify(offLine.b > offLine.r || offLine.r < 0.5, "no line away from the value")
        }
    }
}
