import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// The profile taken from a server application found on the network. Discovery runs only while
// this page exists.
SettingsWizardPageBase {
    id: page
    title: qsTr("Profile Auto Settings")

    // Reading the manager creates it on first use and announces it while the binding is being
    // evaluated; it is taken once, imperatively, to keep that out of a binding.
    property var appManager: null
    readonly property var profile: VeZED.profilesManager.selectedProfile

    // Only an application whose best service lets us in (or needs no credentials) can become
    // the profile; a refused, unreachable or not yet probed one would give a profile that cannot
    // connect. The password is tried only on the application picked here, so a picked row
    // becomes acceptable once the next probe has its answer.
    function canAccept(app) {
        if (!app || !app.bestService)
            return false
        const status = app.bestService.credentialsStatus
        return status === ServiceInfo.CS_GRANTED || status === ServiceInfo.CS_NOT_REQUIRED
                || status === ServiceInfo.CS_NO_READ_PERMISSIONS
    }

    function markFor(status) {
        switch (status) {
        case ServiceInfo.CS_GRANTED: return "v"
        case ServiceInfo.CS_NOT_REQUIRED: return "*"
        case ServiceInfo.CS_NO_READ_PERMISSIONS: return "!"
        case ServiceInfo.CS_DENIED: return "x"
        case ServiceInfo.CS_NOT_TRIED: return "-"
        case ServiceInfo.CS_UNREACHABLE: return "#"
        default: return "?"
        }
    }

    function colorFor(status) {
        switch (status) {
        case ServiceInfo.CS_GRANTED: return VxQmlDefs.goodStateColor
        case ServiceInfo.CS_NOT_REQUIRED: return VxQmlDefs.runningStateColor
        case ServiceInfo.CS_NO_READ_PERMISSIONS: return VxQmlDefs.warningStateColor
        case ServiceInfo.CS_DENIED: return VxQmlDefs.badStateColor
        case ServiceInfo.CS_NOT_TRIED: return VxQmlDefs.notTriedStateColor
        case ServiceInfo.CS_UNREACHABLE: return VxQmlDefs.unreachableStateColor
        default: return VxQmlDefs.unknownStateColor
        }
    }

    // The two states a bare mark would not explain are spelled out after the address.
    function noteFor(status) {
        switch (status) {
        case ServiceInfo.CS_NOT_TRIED: return " (" + qsTr("not yet tried") + ")"
        case ServiceInfo.CS_UNREACHABLE: return " (" + qsTr("unreachable") + ")"
        default: return ""
        }
    }

    function rowText(app) {
        const status = app.bestService ? app.bestService.credentialsStatus : ServiceInfo.CS_UNKNOWN
        return "[" + markFor(status) + "]" + (app.name === "" ? qsTr("unknown") : app.name) + " - " + app.ip
                + noteFor(status)
    }

    // A server reachable from outside its own network announces a WAN address; only a complete
    // one (host and port) replaces the LAN address.
    function applyApplication(target, app) {
        if (!target || !app)
            return
        target.vxServerAppName = app.name
        // Later discovery answers move the connection only to this very application.
        target.vxServerAppUid = app.uid
        target.vxServerHostName = app.ip
        const service = app.bestService
        if (!service)
            return
        target.vxServerAppServiceName = service.protocol
        target.vxServerAppServiceVersion = service.protocolVersion
        target.vxServerPortNumber = service.tcpPort
        if (service.wanTcpPort !== "" && service.wanHostName !== "") {
            target.vxServerPortNumber = service.wanTcpPort
            target.vxServerHostName = service.wanHostName
        }
    }

    Component.onCompleted: {
        appManager = VeZED.appManager
        appManager.start()
    }
    Component.onDestruction: appManager.stop()

    Connections {
        target: page.appManager
        function onAppIdxChanged(idx) {
            appsList.currentIndex = idx
            const app = idx > -1 ? page.appManager.app : null
            if (app)
                page.applyApplication(page.profile, app)
            okButton.enabled = idx > -1 && page.canAccept(app)
        }
    }

    content: ListView {
        id: appsList
        objectName: "appsList"
        width: page.contentArea.width
        height: page.contentArea.height
        clip: true
        currentIndex: -1
        model: page.appManager ? page.appManager.apps : null
        header: VeZEDControls.Label {
            width: ListView.view.width
            text: qsTr("Detected Controllers:")
        }
        highlight: Rectangle { color: VxQmlDefs.listHighlightColor }
        delegate: Item {
            id: appRow
            required property int index
            required property var model

            objectName: "appRow" + index
            width: ListView.view.width
            height: rowLabel.height + VxQmlDefs.defaultPadding * 2

            // The page's id is outside the delegate's component; qmllint before Qt 6.5 (no
            // ComponentBehavior: Bound) flags every such id, the engine resolves it.
            // qmllint disable unqualified
            VeZEDControls.Label {
                id: rowLabel
                anchors.verticalCenter: parent.verticalCenter
                x: VxQmlDefs.defaultPadding
                width: parent.width - 2 * x
                elide: Text.ElideRight
                text: page.rowText(appRow.model)
                color: page.colorFor(appRow.model.bestService ? appRow.model.bestService.credentialsStatus
                                                              : ServiceInfo.CS_UNKNOWN)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.appManager.selectApplication(appRow.index)
            }
            // qmllint enable unqualified
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            objectName: "credentialsButton"
            text: qsTr("Credentials")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileAuthorizationPage, null, null)
        },
        VeZEDControls.PressButton {
            objectName: "manualSettingsButton"
            text: qsTr("Manual Settings")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileManualConfigPage, null, null)
        },
        VeZEDControls.PressButton {
            id: okButton
            objectName: "okButton"
            text: qsTr("OK")
            enabled: false
            onClicked: {
                if (page.profile && page.profile.name === "")
                    page.profile.makeUniqueName(page.profile.vxServerAppName)
                UndoManager.push(SettingsNavigator.currentProfileSummaryPage, null, null)
            }
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
    ]
}
