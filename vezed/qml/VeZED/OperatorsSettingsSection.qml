import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// Who may unlock the panel, for an Engineer (and for anyone while the panel has no operators
// yet): each operator with a role to change, a PIN to reset and a Remove, and a new operator
// below. The PIN fields serve both a new operator and a reset. Every rule is the roster's own,
// and each change is saved at once; the line at the bottom says what became of the last one.
VeZEDControls.GroupingBox {
    id: section
    objectName: "operatorsSection"
    labelText: qsTr("Operators")
    visible: editor.mayEdit

    property string message: ""
    readonly property var roleTitles: [qsTr("Viewer"), qsTr("Operator"), qsTr("Engineer")]

    // The first operator is an Engineer, so that someone can manage the others.
    function newRole() {
        return editor.operators.length === 0 ? VeZED.ROLE_ENGINEER : VeZED.ROLE_OPERATOR
    }

    // `problem`: the editor's answer to a change; empty when the change is being saved.
    function started(problem) {
        section.message = problem !== "" ? problem : qsTr("Saving…")
        if (problem === "") {
            pinField.text = ""
            pinAgainField.text = ""
        }
        return problem === ""
    }

    OperatorRosterEditor {
        id: editor
        onFinished: (problem) => {
            section.message = problem !== "" ? problem : qsTr("Saved.")
            newRoleCombo.currentIndex = section.newRole()
        }
    }

    Column {
        width: parent.width
        spacing: VxQmlDefs.defaultSpacing

        // The section's ids are outside the delegate's component; qmllint before Qt 6.5 (no
        // ComponentBehavior: Bound) flags every such id, the engine resolves it.
        // qmllint disable unqualified
        Repeater {
            model: editor.operators

            Row {
                id: row
                required property var modelData
                objectName: "operatorRow_" + row.modelData.name
                spacing: VxQmlDefs.defaultSpacing

                Text {
                    width: 200
                    anchors.verticalCenter: parent.verticalCenter
                    color: VxQmlDefs.labelTextColor
                    font.pixelSize: VxQmlDefs.labelPixelSize
                    elide: Text.ElideRight
                    text: row.modelData.name
                }
                VeZEDControls.Combo {
                    id: roleCombo
                    objectName: "operatorRole_" + row.modelData.name
                    width: 200
                    model: section.roleTitles
                    currentIndex: row.modelData.role
                    enabled: !editor.busy
                    onActivated: (index) => {
                        if (!section.started(editor.setRole(row.modelData.name, index)))
                            roleCombo.currentIndex = row.modelData.role
                    }
                }
                VeZEDControls.PressButton {
                    objectName: "operatorResetPin_" + row.modelData.name
                    text: qsTr("Reset PIN")
                    enabled: !editor.busy
                    onClicked: section.started(editor.resetPin(row.modelData.name, pinField.text, pinAgainField.text))
                }
                VeZEDControls.PressButton {
                    objectName: "operatorRemove_" + row.modelData.name
                    text: qsTr("Remove")
                    enabled: !editor.busy
                    onClicked: section.started(editor.remove(row.modelData.name))
                }
            }
        }
        // qmllint enable unqualified

        Row {
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.EditBox {
                id: nameField
                objectName: "operatorNameField"
                width: 200
                placeholderText: qsTr("Name")
            }
            VeZEDControls.Combo {
                id: newRoleCombo
                objectName: "operatorNewRole"
                width: 200
                model: section.roleTitles
                currentIndex: section.newRole()
            }
            VeZEDControls.PressButton {
                objectName: "operatorAddButton"
                text: qsTr("Add")
                enabled: !editor.busy
                onClicked: {
                    if (section.started(editor.add(nameField.text, newRoleCombo.currentIndex, pinField.text,
                                                   pinAgainField.text)))
                        nameField.text = ""
                }
            }
        }

        Row {
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.EditBox {
                id: pinField
                objectName: "operatorPinField"
                width: 250
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                placeholderText: qsTr("New PIN")
            }
            VeZEDControls.EditBox {
                id: pinAgainField
                objectName: "operatorPinAgainField"
                width: 250
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                placeholderText: qsTr("New PIN again")
            }
        }

        Text {
            objectName: "operatorsMessage"
            width: parent.width
            color: VxQmlDefs.labelTextColor
            font.pixelSize: VxQmlDefs.labelPixelSize
            wrapMode: Text.WordWrap
            text: section.message
        }
    }
}
