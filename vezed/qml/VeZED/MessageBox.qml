import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// A question the operator answers with "Yes" or "No"; either answer closes it.
Popup {
    id: messageBox

    property alias title: messageLabel.text
    property int messageBoxMode: VeZED.MESSAGEBOXMODE_YES_NO

    signal yes()
    signal no()

    background: Rectangle {
        gradient: SettingsFormGradient {}
    }

    // The title alias reaches the label by its id, which makes this assignment immediate (not
    // deferred as the style's own): the content exists from construction on.
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: VxQmlDefs.defaultSpacing

        VeZEDControls.Label {
            id: messageLabel
            objectName: "messageBoxTitle"
            width: parent.width
            height: parent.height - buttons.height - parent.spacing
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        VeZEDControls.ButtonRow {
            id: buttons
            width: parent.width

            VeZEDControls.PressButton {
                objectName: "messageBoxYes"
                text: qsTr("Yes")
                onClicked: {
                    messageBox.yes()
                    messageBox.close()
                }
            }
            VeZEDControls.PressButton {
                objectName: "messageBoxNo"
                text: qsTr("No")
                onClicked: {
                    messageBox.no()
                    messageBox.close()
                }
            }
        }
    }
}
