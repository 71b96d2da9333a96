import QtQuick
import QtTest
import VeZED

// The project update page: what the status line says, which buttons a running download leaves
// usable, and a download that cannot reach its descriptor.
Item {
    id: host
    width: 800
    height: 600

    readonly property string profileName: "wiz2 project update"

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileProjectUpdateWizardPage.qml"
    }

    TestCase {
        name: "ProjectUpdatePage"
        when: windowShown

        property url savedSource
        property bool savedAutoStart

        function loadPage(descriptorUrl, autoStart) {
            VeZED.profilesManager.addAndSelectNewProfile()
            const profile = VeZED.profilesManager.selectedProfile
            profile.selectedProjectName = "line"
            profile.projectDescFileUrl = descriptorUrl
            verify(profile.save(host.profileName))
            SettingsNavigator.autoStartDownloadingProject = autoStart
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function init() {
            savedSource = UndoManager.source
            savedAutoStart = SettingsNavigator.autoStartDownloadingProject
        }

        function cleanup() {
            loader.active = false
            VeZED.profilesManager.selectProfile(-1)
            VeZED.profilesManager.removeProfile(host.profileName)
            SettingsNavigator.autoStartDownloadingProject = savedAutoStart
            UndoManager.clearStack()
            UndoManager.source = savedSource
        }

        function test_status_data() {
            return [
                { tag: "ok", status: DownloadManager.DOWNLOADSTATUS_OK, text: "OK", color: "#00ff00" },
                { tag: "in progress", status: DownloadManager.DOWNLOADSTATUS_INPROGRESS, text: "In Progress",
                  color: "#ffffff" },
                { tag: "canceled", status: DownloadManager.DOWNLOADSTATUS_CANCELED, text: "Canceled",
                  color: "#ffff00" },
                { tag: "file system", status: DownloadManager.DOWNLOADSTATUS_FILESYSTEM_ERROR, text: "Error",
                  color: "#ff0000" },
                { tag: "archive", status: DownloadManager.DOWNLOADSTATUS_ARCHIVE_ERROR, text: "Error",
                  color: "#ff0000" },
                { tag: "network", status: DownloadManager.DOWNLOADSTATUS_NETWORK_ERROR, text: "Error",
                  color: "#ff0000" },
                { tag: "unknown", status: DownloadManager.DOWNLOADSTATUS_UNKNOWN_ERROR, text: "Error",
                  color: "#ff0000" },
                { tag: "too large", status: DownloadManager.DOWNLOADSTATUS_TOO_LARGE, text: "Error",
                  color: "#ff0000" },
                { tag: "too slow", status: DownloadManager.DOWNLOADSTATUS_TOO_SLOW, text: "Error",
                  color: "#ff0000" },
            ]
        }

        function test_status(data) {
            loadPage("", false)
            compare(loader.item.statusText(data.status), data.text)
            verify(Qt.colorEqual(loader.item.statusColor(data.status), data.color))
        }

        function test_buttons_follow_running_data() {
            return [
                { tag: "running", running: true },
                { tag: "stopped", running: false },
            ]
        }

        function test_buttons_follow_running(data) {
            loadPage("", false)
            compare(findChild(loader.item, "stopButton").enabled, false)
            loader.item.downloader.running = data.running
            compare(findChild(loader.item, "updateButton").enabled, !data.running)
            compare(findChild(loader.item, "okButton").enabled, !data.running)
            compare(findChild(loader.item, "cancelButton").enabled, !data.running)
            compare(findChild(loader.item, "stopButton").enabled, data.running)
            loader.item.downloader.running = false
        }

        // Nothing listens on port 1 of the loopback address.
        function test_unreachable_descriptor_shows_error() {
            loadPage("http://127.0.0.1:1/line.json", true)
            const status = findChild(loader.item, "statusLabel")
            tryCompare(status, "text", "Error", 60000)
            tryCompare(loader.item.downloader, "running", false)
            verify(Qt.colorEqual(status.color, "#ff0000"))
            compare(VeZED.profilesManager.selectedProfile.gotMainProjectFile, false)
            compare(findChild(loader.item, "updateButton").enabled, true)
        }
    }
}
