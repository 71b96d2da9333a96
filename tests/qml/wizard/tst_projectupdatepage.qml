import QtQuick
import QtTest
import VeZED

// The project update page: what the status line says, which buttons a running download leaves
// usable, a download that cannot reach its descriptor, the package's host, descriptor
// addresses refused for their scheme, who signed what came (or why it was refused), and the
// confirmation an older version waits for.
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

    SignalSpy {
        id: confirmSpy
        target: loader.item
        signalName: "downgradeConfirmed"
    }

    TestCase {
        name: "ProjectUpdatePage"
        when: windowShown

        property url savedSource
        property bool savedAutoStart

        function loadPage(descriptorUrl, autoStart, publisherKey) {
            VeZED.profilesManager.addAndSelectNewProfile()
            const profile = VeZED.profilesManager.selectedProfile
            profile.selectedProjectName = "line"
            profile.projectDescFileUrl = descriptorUrl
            profile.projectPublisherKey = publisherKey === undefined ? "" : publisherKey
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
                { tag: "refused", status: DownloadManager.DOWNLOADSTATUS_REFUSED, text: "Refused",
                  color: "#ff0000" },
                { tag: "not signed", status: DownloadManager.DOWNLOADSTATUS_NOT_SIGNED, text: "Not signed",
                  color: "#ff0000" },
                { tag: "signature invalid", status: DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID,
                  text: "Signature invalid", color: "#ff0000" },
                { tag: "other publisher", status: DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER,
                  text: "Signed by another publisher", color: "#ff0000" },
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

        function test_package_host_data() {
            return [
                { tag: "not known yet", url: "", text: "Package host: not known yet" },
                { tag: "http with port", url: "http://updates.plant.example:8080/p/line-1.zip",
                  text: "Package host: updates.plant.example" },
                { tag: "https", url: "https://127.0.0.7/line.zip", text: "Package host: 127.0.0.7" },
                { tag: "without host", url: "file:///etc/hostname", text: "Package host: none" },
            ]
        }

        function test_package_host(data) {
            loadPage("", false)
            loader.item.downloader.projectUrl = data.url
            compare(findChild(loader.item, "packageHostLabel").text, data.text)
        }

        // Refused at once, before any request: the status says so and the address is shown.
        function test_refused_descriptor_address_data() {
            return [
                { tag: "file", url: "file:///etc/hostname" },
                { tag: "gopher", url: "gopher://127.0.0.1:1/_x" },
                { tag: "ftp", url: "ftp://127.0.0.1:1/line.xml" },
                { tag: "dict", url: "dict://127.0.0.1:1/d:x" },
            ]
        }

        function test_refused_descriptor_address(data) {
            const refused = function () { return findChild(loader.item, "refusedLabel") }
            loadPage(data.url, true)
            const status = findChild(loader.item, "statusLabel")
            tryCompare(status, "text", "Refused")
            tryCompare(loader.item.downloader, "running", false)
            verify(Qt.colorEqual(status.color, "#ff0000"))
            verify(refused().visible)
            verify(refused().text.indexOf(data.url) >= 0, refused().text)
            compare(VeZED.profilesManager.selectedProfile.gotMainProjectFile, false)
        }

        function test_refusal_note_hidden_otherwise() {
            loadPage("", false)
            verify(!findChild(loader.item, "refusedLabel").visible)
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

        function test_signer_text_data() {
            return [
                { tag: "no run yet", state: DownloadManager.SIGNATURESTATE_NONE, status: DownloadManager.DOWNLOADSTATUS_OK,
                  text: "", color: "#ffff00" },
                { tag: "verified", state: DownloadManager.SIGNATURESTATE_VERIFIED,
                  status: DownloadManager.DOWNLOADSTATUS_OK, text: "Signed by publisher 940893413A4B5E5D",
                  color: "#00ff00" },
                { tag: "unsigned", state: DownloadManager.SIGNATURESTATE_UNSIGNED,
                  status: DownloadManager.DOWNLOADSTATUS_OK, text: "Unsigned", color: "#ffff00" },
                // Signed, but no key was set to check it: never shown as the publisher's.
                { tag: "not checked", state: DownloadManager.SIGNATURESTATE_UNVERIFIED,
                  status: DownloadManager.DOWNLOADSTATUS_OK, text: "Unsigned", color: "#ffff00" },
                { tag: "not signed", state: DownloadManager.SIGNATURESTATE_REFUSED,
                  status: DownloadManager.DOWNLOADSTATUS_NOT_SIGNED, text: "Not signed", color: "#ff0000" },
                { tag: "invalid", state: DownloadManager.SIGNATURESTATE_REFUSED,
                  status: DownloadManager.DOWNLOADSTATUS_SIGNATURE_INVALID, text: "Signature invalid",
                  color: "#ff0000" },
                { tag: "other publisher", state: DownloadManager.SIGNATURESTATE_REFUSED,
                  status: DownloadManager.DOWNLOADSTATUS_OTHER_PUBLISHER, text: "Signed by another publisher",
                  color: "#ff0000" },
            ]
        }

        function test_signer_text(data) {
            loadPage("", false)
            compare(loader.item.signerText(data.state, "940893413A4B5E5D", data.status), data.text)
            verify(Qt.colorEqual(loader.item.signerColor(data.state), data.color))
        }

        function test_signer_hidden_before_a_run() {
            loadPage("", false)
            verify(!findChild(loader.item, "signerLabel").visible)
        }

        // The profile's key is what the downloader holds the descriptor to: one that is no
        // minisign key refuses the descriptor before anything is fetched.
        function test_unusable_publisher_key_refuses() {
            loadPage("http://127.0.0.1:1/line.xml", true, "RWQ not a key")
            compare(loader.item.downloader.publisherKey, "RWQ not a key")
            const signer = findChild(loader.item, "signerLabel")
            tryCompare(signer, "text", "Signature invalid", 10000)
            tryCompare(loader.item.downloader, "running", false)
            verify(signer.visible)
            verify(Qt.colorEqual(signer.color, "#ff0000"))
            compare(findChild(loader.item, "statusLabel").text, "Signature invalid")
            compare(VeZED.profilesManager.selectedProfile.gotMainProjectFile, false)
        }

        // Nothing older is installed behind the operator's back: the page asks first.
        function test_downgrade_waits_for_confirmation() {
            loadPage("", false)
            const button = findChild(loader.item, "confirmDowngradeButton")
            const note = findChild(loader.item, "downgradeLabel")
            verify(!button.visible)
            verify(!note.visible)
            confirmSpy.clear()

            loader.item.downgradeOffered = true
            verify(button.visible)
            verify(note.visible)
            verify(button.enabled)
            verify(button.text.indexOf("Install older version") === 0, button.text)
            verify(note.text.indexOf("older than the installed version") >= 0, note.text)
            compare(confirmSpy.count, 0)
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(confirmSpy.count, 1)
        }

        // An old descriptor sent again is held in words of its own, with the same button.
        function test_replay_is_named_as_such() {
            loadPage("", false)
            const note = findChild(loader.item, "replayLabel")
            verify(!note.visible)
            loader.item.downgradeOffered = true
            loader.item.replaySuspected = true
            verify(note.visible)
            verify(!findChild(loader.item, "downgradeLabel").visible)
            verify(note.text.indexOf("older than one this profile already took from its publisher") >= 0, note.text)
            verify(findChild(loader.item, "confirmDowngradeButton").visible)
        }

        function test_package_refusal_text_data() {
            return [
                { tag: "none", refusal: UserProjectDownloader.PACKAGEREFUSAL_NONE, part: "" },
                { tag: "not bound", refusal: UserProjectDownloader.PACKAGEREFUSAL_NOT_BOUND,
                  part: "not the one its signed descriptor names" },
                { tag: "no digest", refusal: UserProjectDownloader.PACKAGEREFUSAL_NO_DIGEST,
                  part: "names no digest" },
                { tag: "too large", refusal: UserProjectDownloader.PACKAGEREFUSAL_TOO_LARGE,
                  part: "unpacks to more than " + Config.maxUnpackedPackageMiB + " MiB" },
            ]
        }

        function test_package_refusal_text(data) {
            loadPage("", false)
            const text = loader.item.refusalText(data.refusal)
            if (data.part === "")
                compare(text, "")
            else
                verify(text.indexOf(data.part) >= 0, text)
            // Before any run nothing was refused.
            verify(!findChild(loader.item, "packageRefusalLabel").visible)
        }

        function test_downgrade_confirmation_waits_while_running() {
            loadPage("", false)
            loader.item.downgradeOffered = true
            loader.item.downloader.running = true
            compare(findChild(loader.item, "confirmDowngradeButton").enabled, false)
            loader.item.downloader.running = false
        }
    }
}
