import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls

// The profile taken from a server application found on the network. Discovery runs only while
// this page exists.
SettingsWizardPageBase {
    id: page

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
        case ServiceInfo.CS_GRANTED: return "#00ff00"
        case ServiceInfo.CS_NOT_REQUIRED: return "#ffffff"
        case ServiceInfo.CS_NO_READ_PERMISSIONS: return "#ffff00"
        case ServiceInfo.CS_DENIED: return "#ff0000"
        case ServiceInfo.CS_NOT_TRIED: return "#8fb8ff"
        case ServiceInfo.CS_UNREACHABLE: return "#ff8800"
        default: return "#888888"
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

    VeZEDControls.Label {
        id: title
        objectName: "titleLabel"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Profile Auto Settings")
    }

    ListView {
        id: appsList
        objectName: "appsList"
        anchors {
            left: parent.left; right: parent.right; top: title.bottom; bottom: buttons.top
            margins: VxQmlDefs.defaultMargins
        }
        clip: true
        currentIndex: -1
        model: page.appManager ? page.appManager.apps : null
        header: VeZEDControls.Label {
            width: appsList.width
            text: qsTr("Detected Controllers:")
        }
        highlight: Rectangle { color: "grey" }
        delegate: Item {
            objectName: "appRow" + index
            width: appsList.width
            height: rowLabel.height + VxQmlDefs.defaultPadding * 2

            VeZEDControls.Label {
                id: rowLabel
                anchors.verticalCenter: parent.verticalCenter
                x: VxQmlDefs.defaultPadding
                width: parent.width - 2 * x
                elide: Text.ElideRight
                text: page.rowText(model)
                color: page.colorFor(model.bestService ? model.bestService.credentialsStatus : ServiceInfo.CS_UNKNOWN)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.appManager.selectApplication(index)
            }
        }
    }

    Grid {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: VxQmlDefs.defaultMargins }
        columns: 2
        spacing: VxQmlDefs.defaultSpacing
        readonly property real buttonWidth: (width - (columns - 1) * spacing) / columns

        VeZEDControls.PressButton {
            objectName: "credentialsButton"
            width: buttons.buttonWidth
            text: qsTr("Credentials")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileAuthorizationPage, null, null)
        }
        VeZEDControls.PressButton {
            objectName: "manualSettingsButton"
            width: buttons.buttonWidth
            text: qsTr("Manual Settings")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileManualConfigPage, null, null)
        }
        VeZEDControls.PressButton {
            id: okButton
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            enabled: false
            onClicked: {
                if (page.profile && page.profile.name === "")
                    page.profile.makeUniqueName(page.profile.vxServerAppName)
                UndoManager.push(SettingsNavigator.currentProfileSummaryPage, null, null)
            }
        }
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            width: buttons.buttonWidth
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
    }
}
