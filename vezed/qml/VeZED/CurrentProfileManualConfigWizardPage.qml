import QtQuick
import QtQuick.Controls
import VeZED
import "qrc:/VeZED/Controls" as VeZEDControls
import "qrc:/VeZED/ProjectDownloadRule.js" as ProjectDownloadRule

// Every setting of the selected profile by hand. Nothing is stored while any value could not
// work: the hint says what is wrong and "OK" stays disabled.
SettingsWizardPageBase {
    id: page

    readonly property var profile: VeZED.profilesManager.selectedProfile
    property bool saveFailed: false
    readonly property string hint: {
        const problem = validationHint(profileNameField.text, appNameField.editText,
            serviceNameField.editText, serviceVersionField.editText, hostNameField.editText, tcpPortField.editText,
            communicationTimeoutField.editText, communicationIntervalField.editText, writeLimitField.editText,
            queryPortField.editText, responsePortField.editText, discoveryTimeoutField.editText,
            projectNameField.editText, projectDescFileField.editText)
        const keyProblem = publisherKeyHint(publisherKeyField.editText)
        return problem !== "" ? problem
                              : keyProblem !== "" ? keyProblem
                                                  : saveFailed ? qsTr("The profile could not be saved.") : ""
    }

    function isPort(text) {
        return /^[0-9]+$/.test(text) && Number(text) >= 1 && Number(text) <= 65535
    }

    // Time-outs, intervals and the write limit are stored as ints.
    function isIntFrom(text, least) {
        return /^[0-9]+$/.test(text) && Number(text) >= least && Number(text) <= 2147483647
    }

    function isPositiveInt(text) {
        return isIntFrom(text, 1)
    }

    // The arguments are the texts of the fourteen fields in the order shown; the result is "" when they can be stored.
    function validationHint(name, appName, serviceName, serviceVersion, hostName, tcpPort, timeout, interval,
                            writeLimit, queryPort, responsePort, discoveryTimeout, projectName, projectDescFile) {
        for (let i = 0; i < arguments.length; ++i) {
            if (arguments[i] === "")
                return qsTr("Every field must be filled in.")
        }
        const nameProblem = profileNameProblem(page.profile, name)
        if (nameProblem !== "")
            return nameProblem
        if (!isPort(tcpPort) || !isPort(queryPort) || !isPort(responsePort))
            return qsTr("Ports must be numbers from 1 to 65535.")
        if (!isPositiveInt(timeout) || !isPositiveInt(interval) || !isPositiveInt(discoveryTimeout))
            return qsTr("Time-outs and intervals must be whole numbers greater than 0.")
        // 0 is a limit too: writes wait until they are sent, however long that takes.
        if (!isIntFrom(writeLimit, 0))
            return qsTr("The write limit must be a whole number of milliseconds, 0 or more.")
        if (!page.profile)
            return qsTr("No profile is selected.")
        return ""
    }

    // The publisher key may stay empty (nothing is then held to a signature); anything typed
    // must be a minisign public key, or every download of the profile would be refused.
    function publisherKeyHint(key) {
        if (key.trim() === "" || PublisherKey.keyId(key) !== "")
            return ""
        return qsTr("The publisher key is not a minisign public key (one base64 line starting with \"RW\").")
    }

    function loadFields() {
        const p = page.profile
        if (!p)
            return
        profileNameField.text = p.name !== "" ? p.name
                                              : p.getUniqueName(p.vxServerAppName !== "" ? p.vxServerAppName
                                                                                         : "New Profile")
        appNameField.editText = p.vxServerAppName
        serviceNameField.editText = p.vxServerAppServiceName
        serviceVersionField.editText = p.vxServerAppServiceVersion
        hostNameField.editText = p.vxServerHostName
        tcpPortField.editText = p.vxServerPortNumber
        communicationTimeoutField.editText = String(p.vxServerCommunicationTimeout)
        communicationIntervalField.editText = String(p.vxServerCommunicationInterval)
        writeLimitField.editText = String(p.vxServerWriteLimit)
        readAllVariablesSwitch.checked = p.describeAndGetAllVariables
        queryPortField.editText = p.discoveryQueryPort
        responsePortField.editText = p.discoveryResponsePort
        discoveryTimeoutField.editText = String(p.discoveryCommunicationTimeout)
        projectNameField.editText = p.selectedProjectName
        projectDescFileField.editText = p.projectDescFileUrl
        publisherKeyField.editText = p.projectPublisherKey
    }

    // User name and password belong to the authorization page and stay as they are.
    function accept() {
        if (page.hint !== "")
            return
        const p = page.profile
        const name = profileNameField.text
        p.vxServerAppName = appNameField.editText
        p.vxServerAppServiceName = serviceNameField.editText
        p.vxServerAppServiceVersion = serviceVersionField.editText
        p.vxServerHostName = hostNameField.editText
        p.vxServerPortNumber = tcpPortField.editText
        p.vxServerCommunicationTimeout = parseInt(communicationTimeoutField.editText, 10)
        p.vxServerCommunicationInterval = parseInt(communicationIntervalField.editText, 10)
        p.vxServerWriteLimit = parseInt(writeLimitField.editText, 10)
        p.describeAndGetAllVariables = readAllVariablesSwitch.checked
        p.discoveryQueryPort = queryPortField.editText
        p.discoveryResponsePort = responsePortField.editText
        p.discoveryCommunicationTimeout = parseInt(discoveryTimeoutField.editText, 10)
        p.selectedProjectName = projectNameField.editText
        p.projectDescFileUrl = projectDescFileField.editText
        p.projectPublisherKey = PublisherKey.keyLine(publisherKeyField.editText)
        if (!p.save(name)) {
            page.saveFailed = true
            return
        }
        Config.currentProfileName = name
        Config.saveSettings()
        ProjectDownloadRule.applyAutoDownloadRule(SettingsNavigator, p)
        UndoManager.push(SettingsNavigator.currentProfileProjectUpdatePage, null, null)
    }

    Component.onCompleted: loadFields()

    VeZEDControls.Label {
        id: title
        objectName: "titleLabel"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Profile Manual Settings")
    }

    Flickable {
        id: content
        objectName: "contentArea"
        anchors {
            left: parent.left; right: parent.right; top: title.bottom; bottom: hintLabel.top
            margins: VxQmlDefs.defaultMargins
        }
        clip: true
        contentWidth: width
        contentHeight: groups.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: groups
            width: content.width
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.GroupingBox {
                width: groups.width
                labelText: qsTr("Profile Name")
                VeZEDControls.EditBox {
                    id: profileNameField
                    objectName: "profileNameField"
                    width: parent.width
                    onTextChanged: page.saveFailed = false
                }
            }

            VeZEDControls.GroupingBox {
                width: groups.width
                labelText: qsTr("Controller Application Settings")
                Column {
                    width: parent.width
                    spacing: VxQmlDefs.defaultSpacing
                    VeZEDControls.LabeledTextBox {
                        id: appNameField
                        objectName: "appNameField"
                        width: parent.width
                        titleText: qsTr("Application Name")
                    }
                    VeZEDControls.LabeledTextBox {
                        id: serviceNameField
                        objectName: "serviceNameField"
                        width: parent.width
                        titleText: qsTr("Service Name")
                    }
                    VeZEDControls.LabeledTextBox {
                        id: serviceVersionField
                        objectName: "serviceVersionField"
                        width: parent.width
                        titleText: qsTr("Service Version")
                    }
                }
            }

            VeZEDControls.GroupingBox {
                width: groups.width
                labelText: qsTr("Controller Communication Settings")
                Column {
                    width: parent.width
                    spacing: VxQmlDefs.defaultSpacing
                    VeZEDControls.LabeledTextBox {
                        id: hostNameField
                        objectName: "hostNameField"
                        width: parent.width
                        titleText: qsTr("Host Name")
                    }
                    VeZEDControls.LabeledTextBox {
                        id: tcpPortField
                        objectName: "tcpPortField"
                        width: parent.width
                        titleText: qsTr("TCP Port")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    VeZEDControls.LabeledTextBox {
                        id: communicationTimeoutField
                        objectName: "communicationTimeoutField"
                        width: parent.width
                        titleText: qsTr("Communication Timeout [ms]")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    VeZEDControls.LabeledTextBox {
                        id: communicationIntervalField
                        objectName: "communicationIntervalField"
                        width: parent.width
                        titleText: qsTr("Communication Interval [ms]")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    // How long an operator's write may wait for the server before it is
                    // dropped rather than sent late.
                    VeZEDControls.LabeledTextBox {
                        id: writeLimitField
                        objectName: "writeLimitField"
                        width: parent.width
                        titleText: qsTr("Write Limit [ms] (0: keep until sent)")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    VeZEDControls.LabeledSwitch {
                        id: readAllVariablesSwitch
                        objectName: "readAllVariablesSwitch"
                        width: parent.width
                        titleText: qsTr("Read all variables")
                    }
                }
            }

            VeZEDControls.GroupingBox {
                width: groups.width
                labelText: qsTr("Controller Discovery Settings")
                Column {
                    width: parent.width
                    spacing: VxQmlDefs.defaultSpacing
                    VeZEDControls.LabeledTextBox {
                        id: queryPortField
                        objectName: "queryPortField"
                        width: parent.width
                        titleText: qsTr("Query UDP Port")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    VeZEDControls.LabeledTextBox {
                        id: responsePortField
                        objectName: "responsePortField"
                        width: parent.width
                        titleText: qsTr("Response UDP Port")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                    VeZEDControls.LabeledTextBox {
                        id: discoveryTimeoutField
                        objectName: "discoveryTimeoutField"
                        width: parent.width
                        titleText: qsTr("Communication Timeout [ms]")
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                }
            }

            VeZEDControls.GroupingBox {
                width: groups.width
                labelText: qsTr("User Project Settings")
                Column {
                    width: parent.width
                    spacing: VxQmlDefs.defaultSpacing
                    VeZEDControls.LabeledTextBox {
                        id: projectNameField
                        objectName: "projectNameField"
                        width: parent.width
                        titleText: qsTr("User Project Name")
                    }
                    VeZEDControls.LabeledTextBox {
                        id: projectDescFileField
                        objectName: "projectDescFileField"
                        width: parent.width
                        titleText: qsTr("User Project Description File")
                    }
                    VeZEDControls.LabeledTextBox {
                        id: publisherKeyField
                        objectName: "publisherKeyField"
                        width: parent.width
                        titleText: qsTr("Publisher Key (minisign, optional)")
                    }
                    VeZEDControls.Label {
                        objectName: "publisherKeyIdLabel"
                        width: parent.width
                        wrapMode: Text.WrapAnywhere
                        readonly property string keyId: PublisherKey.keyId(publisherKeyField.editText)
                        visible: keyId !== ""
                        text: qsTr("Key id: %1").arg(keyId)
                    }
                }
            }
        }
    }

    VeZEDControls.Label {
        id: hintLabel
        objectName: "hintLabel"
        anchors { left: parent.left; right: parent.right; bottom: buttons.top; margins: VxQmlDefs.defaultMargins }
        color: "#ff0000"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: page.hint
        visible: text !== ""
        height: visible ? implicitHeight : 0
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
            objectName: "autoSettingsButton"
            width: buttons.buttonWidth
            text: qsTr("Auto Settings")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileAutoConfigPage, null, null)
        }
        VeZEDControls.PressButton {
            objectName: "okButton"
            width: buttons.buttonWidth
            text: qsTr("OK")
            enabled: page.hint === ""
            onClicked: page.accept()
        }
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            width: buttons.buttonWidth
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
    }
}
