import QtQuick
import QtTest
import "qrc:/qml/components"

// The tank's fill level in parts per thousand of the server's range; a range that is empty
// or reversed divides by 1.
TestCase {
    name: "TankFillLevel"

    Tank {
        id: tank
    }

    function test_fill_level_data() {
        return [
            { tag: "half of 0..1000", value: 500, max: 1000, min: 0, permille: 500 },
            { tag: "full", value: 1000, max: 1000, min: 0, permille: 1000 },
            { tag: "range of 2000 around zero", value: 250, max: 1000, min: -1000, permille: 125 },
            { tag: "small range", value: 3, max: 4, min: 0, permille: 750 },
            { tag: "empty range divides by 1", value: 5, max: 0, min: 0, permille: 5000 },
            { tag: "all zero", value: 0, max: 0, min: 0, permille: 0 },
            { tag: "reversed range divides by 1", value: 7, max: -100, min: 100, permille: 7000 },
            { tag: "negative value, reversed range", value: -2, max: 0, min: 10, permille: -2000 },
        ]
    }

    function test_fill_level(data) {
        compare(tank.fillLevelPermille(data.value, data.max, data.min), data.permille)
        tank.value = data.value
        tank.maxValue = data.max
        tank.minValue = data.min
        compare(tank.fillPermille, data.permille)
    }

    // Whatever the level, the liquid stays inside the tank.
    function test_liquid_stays_inside_data() {
        return [
            { tag: "over full", value: 5, max: 0, min: 0, fraction: 1 },
            { tag: "below empty", value: -10, max: 100, min: 0, fraction: 0 },
            { tag: "half", value: 50, max: 100, min: 0, fraction: 0.5 },
        ]
    }

    function test_liquid_stays_inside(data) {
        tank.width = 100
        tank.height = 206
        tank.value = data.value
        tank.maxValue = data.max
        tank.minValue = data.min
        const liquid = findChild(tank, "liquid")
        // The border (3 px) is kept clear at the top and bottom.
        tryCompare(liquid, "height", 200 * data.fraction)
    }
}
