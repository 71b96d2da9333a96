import QtQuick
import QtTest
import VeZED

// The automatic configuration page: which discovered servers can become the profile, which
// address the profile gets, and how each row is marked. The records are plain objects shaped
// like the application and service records, since discovery must not run here.
Item {
    id: host
    width: 800
    height: 600

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:/VeZED/CurrentProfileAutoConfigWizardPage.qml"
    }

    // Stands in for the selected profile, so that no profile is selected while the page (and so
    // the application manager) exists: without one the manager sends no discovery query.
    ProfileConfig { id: target }

    TestCase {
        name: "AutoConfigPage"
        when: windowShown

        property url savedSource

        function service(status, wanHostName, wanTcpPort) {
            return { credentialsStatus: status, protocol: "vx", protocolVersion: "2.1", tcpPort: "4001",
                     wanHostName: wanHostName, wanTcpPort: wanTcpPort }
        }

        function initTestCase() {
            savedSource = UndoManager.source
            VeZED.profilesManager.selectProfile(-1)
            loader.active = true
            tryCompare(loader, "status", Loader.Ready)
        }

        function cleanupTestCase() {
            loader.active = false
            UndoManager.clearStack()
            UndoManager.source = savedSource
        }

        function test_accept_data() {
            return [
                { tag: "granted", status: ServiceInfo.CS_GRANTED, hasService: true, accept: true },
                { tag: "not required", status: ServiceInfo.CS_NOT_REQUIRED, hasService: true, accept: true },
                { tag: "no read permissions", status: ServiceInfo.CS_NO_READ_PERMISSIONS, hasService: true,
                  accept: true },
                { tag: "denied", status: ServiceInfo.CS_DENIED, hasService: true, accept: false },
                { tag: "unknown", status: ServiceInfo.CS_UNKNOWN, hasService: true, accept: false },
                { tag: "not yet tried", status: ServiceInfo.CS_NOT_TRIED, hasService: true, accept: false },
                { tag: "unreachable", status: ServiceInfo.CS_UNREACHABLE, hasService: true, accept: false },
                { tag: "no best service", status: ServiceInfo.CS_GRANTED, hasService: false, accept: false },
            ]
        }

        function test_accept(data) {
            const app = { name: "plant", ip: "127.0.0.1",
                          bestService: data.hasService ? service(data.status, "", "") : null }
            compare(loader.item.canAccept(app), data.accept)
        }

        // OK as an earlier acceptable pick left it: a selection that picks nothing takes it back.
        function test_nothing_selected_disables_ok() {
            const ok = findChild(loader.item, "okButton")
            ok.enabled = true
            VeZED.appManager.selectApplication(0) // the model is empty: nothing gets selected
            compare(findChild(loader.item, "appsList").currentIndex, -1)
            compare(ok.enabled, false)
        }

        function test_address_data() {
            return [
                { tag: "WAN host and port", wanHost: "plant.example.org", wanPort: "14001",
                  host: "plant.example.org", port: "14001" },
                { tag: "WAN host only", wanHost: "plant.example.org", wanPort: "", host: "192.0.2.7", port: "4001" },
                { tag: "WAN port only", wanHost: "", wanPort: "14001", host: "192.0.2.7", port: "4001" },
                { tag: "no WAN address", wanHost: "", wanPort: "", host: "192.0.2.7", port: "4001" },
            ]
        }

        function test_address(data) {
            target.reset()
            loader.item.applyApplication(target, { name: "plant", uid: "plant-uid-7", ip: "192.0.2.7",
                                                   bestService: service(ServiceInfo.CS_GRANTED, data.wanHost,
                                                                        data.wanPort) })
            compare(target.vxServerAppName, "plant")
            compare(target.vxServerAppUid, "plant-uid-7")
            compare(target.vxServerHostName, data.host)
            compare(target.vxServerPortNumber, data.port)
            compare(target.vxServerAppServiceName, "vx")
            compare(target.vxServerAppServiceVersion, "2.1")
        }

        function test_application_without_best_service_keeps_service_settings() {
            target.reset()
            const port = target.vxServerPortNumber
            const serviceName = target.vxServerAppServiceName
            loader.item.applyApplication(target, { name: "plant", uid: "plant-uid-9", ip: "192.0.2.9",
                                                   bestService: null })
            compare(target.vxServerHostName, "192.0.2.9")
            compare(target.vxServerAppUid, "plant-uid-9")
            compare(target.vxServerPortNumber, port)
            compare(target.vxServerAppServiceName, serviceName)
        }

        function test_mark_data() {
            return [
                { tag: "granted", status: ServiceInfo.CS_GRANTED, mark: "v", color: "#00ff00", note: "" },
                { tag: "not required", status: ServiceInfo.CS_NOT_REQUIRED, mark: "*", color: "#ffffff", note: "" },
                { tag: "no read permissions", status: ServiceInfo.CS_NO_READ_PERMISSIONS, mark: "!",
                  color: "#ffff00", note: "" },
                { tag: "denied", status: ServiceInfo.CS_DENIED, mark: "x", color: "#ff0000", note: "" },
                { tag: "unknown", status: ServiceInfo.CS_UNKNOWN, mark: "?", color: "#888888", note: "" },
                { tag: "not yet tried", status: ServiceInfo.CS_NOT_TRIED, mark: "-", color: "#8fb8ff",
                  note: " (not yet tried)" },
                { tag: "unreachable", status: ServiceInfo.CS_UNREACHABLE, mark: "#", color: "#ff8800",
                  note: " (unreachable)" },
            ]
        }

        function test_mark(data) {
            const page = loader.item
            compare(page.markFor(data.status), data.mark)
            verify(Qt.colorEqual(page.colorFor(data.status), data.color))
            compare(page.rowText({ name: "plant", ip: "127.0.0.1", bestService: service(data.status, "", "") }),
                    "[" + data.mark + "]plant - 127.0.0.1" + data.note)
        }

        function test_row_text_of_nameless_server_without_service() {
            compare(loader.item.rowText({ name: "", ip: "127.0.0.1", bestService: null }), "[?]unknown - 127.0.0.1")
        }

        function test_navigation_data() {
            return [
                { tag: "credentials", button: "credentialsButton",
                  page: SettingsNavigator.currentProfileAuthorizationPage },
                { tag: "manual settings", button: "manualSettingsButton",
                  page: SettingsNavigator.currentProfileManualConfigPage },
                { tag: "cancel", button: "cancelButton", page: SettingsNavigator.profilesManagementPage },
            ]
        }

        function test_navigation(data) {
            UndoManager.push(SettingsNavigator.profilesManagementPage, null, null)
            UndoManager.push(SettingsNavigator.currentProfileAutoConfigPage, null, null)
            const button = findChild(loader.item, data.button)
            waitForItemPolished(button.parent)
            mouseClick(button)
            compare(String(UndoManager.source), String(data.page))
            UndoManager.clearStack()
        }
    }
}
