import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// Every setting of the selected profile by hand, one control a field of the profile's field
// table. Nothing is stored while any value could not work: the hint says what is wrong and
// "OK" stays disabled.
SettingsWizardPageBase {
    id: page
    title: qsTr("Profile Manual Settings")

    readonly property var profile: VeZED.profilesManager.selectedProfile
    property bool saveFailed: false
    // The groups of fields as the page shows them; see ProfileFieldList.
    readonly property var groups: ProfileFieldList.manualPageGroups()
    // The control of each field, by property name, as the repeaters make them.
    property var controls: ({})

    hint: {
        const problems = [profileNameProblem(page.profile, profileNameField.text)]
        for (const group of page.groups) {
            for (const field of group.fields) {
                const control = page.controls[field.property]
                if (control)
                    problems.push(control.problem)
            }
        }
        const problem = problems.find(text => text !== "")
        return problem !== undefined ? problem
                                     : !page.profile ? qsTr("No profile is selected.")
                                     : saveFailed ? qsTr("The profile could not be saved.") : ""
    }

    function loadFields() {
        const p = page.profile
        if (!p)
            return
        profileNameField.text = p.name !== "" ? p.name
                                              : p.getUniqueName(p.vxServerAppName !== "" ? p.vxServerAppName
                                                                                         : qsTr("New Profile"))
        for (const property in page.controls)
            page.controls[property].show(p[property])
    }

    // User name and password belong to the authorization page and stay as they are.
    function accept() {
        if (page.hint !== "")
            return
        for (const property in page.controls)
            page.profile[property] = page.controls[property].value
        page.saveFailed = !useProfileAndUpdateProject(page.profile, profileNameField.text)
    }

    Component.onCompleted: loadFields()

    // The control each kind of field is typed into.
    // What a field's text may be is the profile's own check; the controls show its answer.
    readonly property var controlOfKind: ({
        "text": textControl, "optionalText": textControl, "port": portControl,
        "positiveWholeNumber": wholeNumberControl, "wholeNumber": wholeNumberControl, "switch": switchControl,
        "publisherKey": publisherKeyControl
    })
    Component { id: textControl; VeZEDControls.RequiredTextField {} }
    Component { id: portControl; VeZEDControls.PortField {} }
    Component { id: wholeNumberControl; VeZEDControls.WholeNumberField {} }
    Component { id: switchControl; VeZEDControls.SwitchField {} }
    Component { id: publisherKeyControl; VeZEDControls.PublisherKeyField {} }

    content: Column {
        width: page.contentArea.width
        spacing: VxQmlDefs.defaultSpacing

        VeZEDControls.GroupingBox {
            width: parent.width
            labelText: qsTr("Profile Name")
            VeZEDControls.EditBox {
                id: profileNameField
                objectName: "profileNameField"
                width: parent.width
                onTextChanged: page.saveFailed = false
            }
        }

        Repeater {
            model: page.groups

            VeZEDControls.GroupingBox {
                id: groupBox
                required property var modelData
                width: parent.width
                labelText: groupBox.modelData.title

                Column {
                    width: parent.width
                    spacing: VxQmlDefs.defaultSpacing

                    Repeater {
                        model: groupBox.modelData.fields

                        Loader {
                            required property var modelData
                            readonly property var field: modelData
                            width: parent.width
                            // The page's id is outside the delegate's component; qmllint before Qt 6.5 (no
                            // ComponentBehavior: Bound) flags every such id, the engine resolves it.
                            sourceComponent: page.controlOfKind[field.kind] // qmllint disable unqualified
                            onLoaded: {
                                item.objectName = field.controlName
                                item.titleText = field.label
                                if (field.kind !== "switch") {
                                    const control = item
                                    control.problem = Qt.binding(
                                        () => ProfileFieldList.problemOf(field.property, control.editText))
                                }
                                if (page.profile)
                                    item.show(page.profile[field.property])
                                page.controls = Object.assign({}, page.controls, { [field.property]: item })
                            }
                        }
                    }
                }
            }
        }
    }

    buttons: [
        VeZEDControls.PressButton {
            objectName: "credentialsButton"
            text: qsTr("Credentials")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileAuthorizationPage, null, null)
        },
        VeZEDControls.PressButton {
            objectName: "autoSettingsButton"
            text: qsTr("Auto Settings")
            onClicked: UndoManager.push(SettingsNavigator.currentProfileAutoConfigPage, null, null)
        },
        VeZEDControls.PressButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: page.hint === ""
            onClicked: page.accept()
        },
        VeZEDControls.PressButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: UndoManager.pop()
        }
    ]
}
