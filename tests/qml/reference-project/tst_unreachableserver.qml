import QtQuick
import QtTest
import VeZED

// The project loaded for a profile whose server does not answer (nothing listens on port 1
// of this machine): the variables stay empty, shown as 0, and the pages report the failures;
// the banner above every page says since when communication is lost.
Item {
    id: host
    width: 1024
    height: 768

    readonly property string profileName: "refproj unreachable"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/qml/main.qml"
    }

    TestCase {
        name: "UnreachableServer"
        when: windowShown

        property url savedSource

        function shownPage() {
            return findChild(loader.item, "demoPageLoader").item
        }

        function open(button, pageName) {
            const target = findChild(shownPage(), button)
            waitForItemPolished(target.parent)
            mouseClick(target)
            tryVerify(() => shownPage() !== null && shownPage().objectName === pageName)
        }

        function initTestCase() {
            savedSource = UndoManager.source
            VeZED.profilesManager.addAndSelectNewProfile()
            const profile = VeZED.profilesManager.selectedProfile
            profile.vxServerHostName = "127.0.0.1"
            profile.vxServerPortNumber = "1"
            profile.vxServerCommunicationInterval = 200
            profile.discoveryCommunicationTimeout = 0
            profile.selectedProjectName = "demo"
            verify(profile.save(host.profileName))
            Config.currentProfileName = host.profileName
            // Coming back from the wizard to a project page loads the current profile's project.
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
            UndoManager.push("qrc:/qml/main.qml", null, null)
            verify(VeZED.isUserProfileLoaded())
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
            tryVerify(() => shownPage() !== null && shownPage().objectName === "demoMainPage")
        }

        function cleanupTestCase() {
            loader.active = false
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
            Config.currentProfileName = ""
            VeZED.profilesManager.selectProfile(-1)
            VeZED.profilesManager.removeProfile(host.profileName)
            UndoManager.clearStack()
            UndoManager.source = savedSource
        }

        function test_1_variables_keep_their_initial_value_data() {
            return ["dtSecond", "dtMinute", "dtHour", "demand", "enabled", "hysteresis", "inertia", "outValue",
                    "outMax", "outMin", "resistance", "srcActive", "srcPower"].map(name => ({ tag: name, name: name }))
        }

        // Nothing written, nothing received: the elements stay empty, and the pages show 0.
        function test_1_variables_keep_their_initial_value(data) {
            tryVerify(() => VeZED.numberOfCommunicationErrors > 0, 20000, "the connection reported failures")
            const variable = findChild(loader.item, data.name)
            verify(variable !== null)
            compare(variable.value, undefined)
            compare(variable.state, Variable.STATE_EMPTY)
            compare(loader.item.number(variable), 0)
        }

        function test_2_statistics_show_the_failures() {
            tryVerify(() => VeZED.numberOfCommunicationErrors > 0, 20000)
            open("statisticsButton", "demoStatisticsPage")
            const page = shownPage()
            compare(findChild(page, "communicationStatusText").text, "Error")
            compare(String(findChild(page, "communicationStatusText").color), "#ff0000")
            compare(findChild(page, "successCountText").text, "0")
            verify(Number(findChild(page, "errorCountText").text) > 0)
            tryCompare(findChild(page, "errorCountText"), "text", String(VeZED.numberOfCommunicationErrors))
            verify(findChild(page, "lastErrorText").text !== "-")
            compare(findChild(page, "lastSuccessText").text, "-")
            verify(VeZED.communicationLost)
            compare(findChild(page, "communicationLostSinceText").text,
                    Qt.formatDateTime(VeZED.communicationLostSince, "yyyy-MM-dd hh:mm:ss"))
            compare(findChild(page, "authorizationStatusText").text, "Not Known")
            compare(String(findChild(page, "authorizationStatusText").color), "#0000ff")
            compare(findChild(page, "canReadText").text, "No")
            compare(findChild(page, "canWriteText").text, "No")
            // The project asks for the alarm after 12 s of failures.
            compare(VeZED.alarmDelaySec, 12)
            tryCompare(findChild(page, "alarmText"), "text", "Yes", 40000)
            open("backButton", "demoMainPage")
        }

        function test_3_profile_page_shows_the_current_profile() {
            open("profileButton", "demoProfilePage")
            const page = shownPage()
            compare(findChild(page, "profileNameText").text, host.profileName)
            compare(findChild(page, "projectNameText").text, "demo")
            open("backButton", "demoMainPage")
        }

        // From the first failure, on every page, above the page rather than over it.
        function test_5_banner_above_every_page_data() {
            return [
                { tag: "start page", button: "", page: "demoMainPage" },
                { tag: "statistics", button: "statisticsButton", page: "demoStatisticsPage" },
                { tag: "visualisation", button: "visualizationButton", page: "demoVisualizationPage" },
                { tag: "charts", button: "chartsButton", page: "demoChartsPage" },
            ]
        }

        function test_5_banner_above_every_page(data) {
            tryVerify(() => VeZED.numberOfCommunicationErrors > 0, 20000)
            if (data.button !== "")
                open(data.button, data.page)
            const banner = findChild(loader.item, "communicationBanner")
            verify(banner.visible)
            verify(banner.height > 0)
            const text = findChild(banner, "communicationBannerText").text
            verify(text.startsWith("Communication lost since "
                                   + Qt.formatDateTime(VeZED.communicationLostSince, "hh:mm:ss") + " ("), text)
            compare(findChild(loader.item, "demoPageLoader").y, banner.height)
            if (data.button !== "")
                open("backButton", "demoMainPage")
        }

        function test_4_visualization_shows_the_zeros() {
            open("visualizationButton", "demoVisualizationPage")
            const page = shownPage()
            compare(findChild(page, "tank").fillPermille, 0)
            compare(findChild(page, "pump").running, false)
            compare(findChild(page, "valve").open, true)
            compare(findChild(page, "sourcePowerField").text, "0")
            // None of these zeros came from the server: each drawing is greyed, with its note.
            compare(findChild(page, "tank").stale, true)
            compare(findChild(page, "pump").stale, true)
            for (const note of ["levelQualityNote", "sourceQualityNote", "powerQualityNote"]) {
                verify(findChild(page, note).visible, note)
                verify(findChild(page, note).text !== "", note)
            }
            open("backButton", "demoMainPage")
        }
    }
}
