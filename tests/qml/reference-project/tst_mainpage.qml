import QtQuick
import QtTest
import VeZED

// The project's entry page and its start page: the project's pages open in its loader and
// come back with "Back"; the wizard's pages are pushed onto the undo manager.
Item {
    id: host
    width: 1024
    height: 768

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/qml/main.qml"
    }

    TestCase {
        name: "MainPage"
        when: windowShown

        property url savedSource

        function pageLoader() {
            return findChild(loader.item, "demoPageLoader")
        }

        function shownPage() {
            return pageLoader().item
        }

        function click(name) {
            const button = findChild(shownPage(), name)
            verify(button !== null, name)
            waitForItemPolished(button.parent)
            mouseClick(button)
        }

        function init() {
            savedSource = UndoManager.source
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            tryVerify(() => shownPage() !== null && shownPage().objectName === "demoMainPage")
        }

        function cleanup() {
            loader.active = false
            UndoManager.clearStack()
            UndoManager.source = savedSource
        }

        function test_entry_page() {
            compare(loader.item.objectName, "demoProjectMain")
            compare(VeZED.alarmDelaySec, 12)
            compare(findChild(shownPage(), "titleText").text, "Demo Project")
            compare(findChild(shownPage(), "versionText").text, "VeZED " + VeZED.version)
            // The page spans the project's area above the (hidden) input panel.
            compare(pageLoader().width, host.width)
        }

        function test_project_pages_data() {
            return [
                { tag: "profile", button: "profileButton", page: "demoProfilePage" },
                { tag: "statistics", button: "statisticsButton", page: "demoStatisticsPage" },
                { tag: "visualization", button: "visualizationButton", page: "demoVisualizationPage" },
                { tag: "charts", button: "chartsButton", page: "demoChartsPage" },
            ]
        }

        function test_project_pages(data) {
            click(data.button)
            tryCompare(pageLoader(), "status", Loader.Ready)
            compare(shownPage().objectName, data.page)
            compare(shownPage().project, loader.item)
            click("backButton")
            tryCompare(pageLoader(), "status", Loader.Ready)
            compare(shownPage().objectName, "demoMainPage")
        }

        function test_wizard_pages_data() {
            return [
                { tag: "language", button: "languageButton", url: SettingsNavigator.languageSettingsPage },
                { tag: "profiles", button: "profilesButton", url: SettingsNavigator.profilesManagementPage },
                { tag: "project update", button: "projectUpdateButton",
                  url: SettingsNavigator.currentProfileProjectUpdatePage },
                { tag: "application settings", button: "appSettingsButton",
                  url: SettingsNavigator.applicationSettingsPage },
                { tag: "authorization", button: "authorizationButton",
                  url: SettingsNavigator.currentProfileAuthorizationPage },
                { tag: "manual configuration", button: "manualConfigButton",
                  url: SettingsNavigator.currentProfileManualConfigPage },
            ]
        }

        // "Cancel" on the wizard page pops back to the page the project was shown on.
        function test_wizard_pages(data) {
            const before = UndoManager.source
            click(data.button)
            compare(String(UndoManager.source), String(data.url))
            compare(String(UndoManager.undoSource), String(before))
            verify(UndoManager.canPop)
        }

        // Two minutes of the level and the source activity, one value a second. The two values
        // differ from each other and from 0, so each history shows it took its own variable.
        function test_histories_record_every_second() {
            const project = loader.item
            const levels = project.levelHistory
            const activity = project.activityHistory
            compare(levels.maxDepth, 120)
            compare(activity.maxDepth, 120)
            const timer = findChild(project, "historyTimer")
            compare(timer.interval, 1000)
            verify(timer.running && timer.repeat)
            project.outValue.value = 370
            project.srcActive.value = 1
            const recorded = levels.dataSeries.length
            tryVerify(() => levels.dataSeries.length > recorded, 5000)
            compare(levels.dataSeries[levels.dataSeries.length - 1], 370)
            compare(activity.dataSeries.length, levels.dataSeries.length)
            compare(activity.dataSeries[activity.dataSeries.length - 1], 1)
        }

        // A history's sample is the number shown, but nothing (a gap) while the server's value
        // is old or the server has no such variable.
        function test_history_sample_data() {
            return [
                { tag: "good", quality: Variable.QUALITY_GOOD, value: 370, sample: 370 },
                { tag: "good text", quality: Variable.QUALITY_GOOD, value: "12", sample: 12 },
                { tag: "not received, display default", quality: Variable.QUALITY_NOT_RECEIVED, value: undefined,
                  sample: 0 },
                { tag: "not received, written by the page", quality: Variable.QUALITY_NOT_RECEIVED, value: 5,
                  sample: 5 },
                { tag: "stale", quality: Variable.QUALITY_STALE, value: 370, sample: null },
                { tag: "unknown to the server", quality: Variable.QUALITY_UNKNOWN, value: undefined, sample: null },
            ]
        }

        function test_history_sample(data) {
            compare(loader.item.sample({ quality: data.quality, value: data.value }), data.sample)
        }

        // The tank takes its scale from the server's limits; none of these ranges is the tank's
        // own 0..1000, where parts per thousand would equal the level.
        function test_visualization_scales_the_tank_to_the_limits_data() {
            return [
                { tag: "0..400", value: 100, max: 400, min: 0, permille: 250 },
                { tag: "0..5000", value: 4000, max: 5000, min: 0, permille: 800 },
                { tag: "-100..100", value: 50, max: 100, min: -100, permille: 250 },
            ]
        }

        function test_visualization_scales_the_tank_to_the_limits(data) {
            const project = loader.item
            project.outValue.value = data.value
            project.outMax.value = data.max
            project.outMin.value = data.min
            click("visualizationButton")
            tryCompare(pageLoader(), "status", Loader.Ready)
            compare(shownPage().objectName, "demoVisualizationPage")
            compare(findChild(shownPage(), "tank").fillPermille, data.permille)
        }

        function test_charts_show_the_histories() {
            const project = loader.item
            for (const value of [1, 2, 3])
                project.levelHistory.onNewValue(value)
            click("chartsButton")
            tryCompare(pageLoader(), "status", Loader.Ready)
            const levelChart = findChild(shownPage(), "levelChart")
            const activityChart = findChild(shownPage(), "activityChart")
            compare(levelChart.dataSeries, project.levelHistory.dataSeries)
            compare(activityChart.dataSeries, project.activityHistory.dataSeries)
            compare(levelChart.maxDepth, 120)
            compare(String(levelChart.lineColor), "#ffff00")
            project.levelHistory.onNewValue(4)
            compare(levelChart.dataSeries, project.levelHistory.dataSeries)
        }
    }
}
