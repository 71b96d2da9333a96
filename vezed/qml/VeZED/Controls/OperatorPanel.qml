import QtQuick
import VeZED
import VeZED.Controls as VeZEDControls

// Who is at the panel, over every page: the operator's name and role with the Lock button in
// the corner, the PIN pad when the button is pressed while locked, and the warning before an
// idle panel locks. Locked, the page below stays as it is: values are never hidden, only the
// actions above the Viewer's role are refused.
Item {
    id: panel
    objectName: "operatorPanel"

    property bool padOpen: false
    property bool journalOpen: false
    // Only an Engineer reads the journal; a lock, or a lower role, closes it.
    readonly property bool mayReadJournal: !VeZED.locked && VeZED.operatorRole === VeZED.ROLE_ENGINEER

    function roleTitle(role) {
        return role === VeZED.ROLE_ENGINEER ? qsTr("Engineer")
               : role === VeZED.ROLE_OPERATOR ? qsTr("Operator") : qsTr("Viewer")
    }

    Connections {
        target: VeZED
        function onOperatorChanged() {
            if (!VeZED.locked)
                panel.padOpen = false
            if (!panel.mayReadJournal)
                panel.journalOpen = false
        }
    }

    // Right under the corner, which keeps saying whose panel it is.
    Loader {
        z: 3
        active: VeZED.lockCountdown > 0
        anchors { left: parent.left; right: parent.right; top: corner.bottom; topMargin: VxQmlDefs.defaultMargins }
        sourceComponent: VeZEDControls.IdleLockBanner {}
    }

    // Over the page, under the corner, so the Lock button stays at hand while it is open.
    Loader {
        objectName: "journalPageLoader"
        z: 1
        active: panel.journalOpen && panel.mayReadJournal
        anchors.fill: parent
        sourceComponent: VeZEDControls.JournalPage {
            onClosed: panel.journalOpen = false // qmllint disable unqualified
        }
    }

    Rectangle {
        id: corner
        z: 2
        objectName: "operatorCorner"
        anchors { right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        width: cornerRow.implicitWidth + 2 * VxQmlDefs.defaultPadding
        height: cornerRow.implicitHeight + 2 * VxQmlDefs.defaultPadding
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.6)

        Row {
            id: cornerRow
            anchors.centerIn: parent
            spacing: VxQmlDefs.defaultSpacing

            Text {
                objectName: "operatorCornerText"
                anchors.verticalCenter: parent.verticalCenter
                color: VxQmlDefs.labelTextColor
                font.pixelSize: VxQmlDefs.labelPixelSize
                text: VeZED.locked ? qsTr("Locked (%1)").arg(panel.roleTitle(VeZED.operatorRole))
                                   : qsTr("%1 (%2)").arg(VeZED.operatorName).arg(panel.roleTitle(VeZED.operatorRole))
            }
            VeZEDControls.PressButton {
                objectName: "operatorJournalButton"
                visible: panel.mayReadJournal
                text: qsTr("Journal")
                onClicked: panel.journalOpen = true
            }
            VeZEDControls.PressButton {
                objectName: "operatorLockButton"
                text: VeZED.locked ? qsTr("Unlock") : qsTr("Lock")
                onClicked: {
                    if (VeZED.locked)
                        panel.padOpen = !panel.padOpen
                    else
                        VeZED.lock()
                }
            }
        }
    }

    // The pad is made only when asked for, and goes with the lock.
    Loader {
        z: 2
        active: panel.padOpen && VeZED.locked
        anchors.centerIn: parent
        sourceComponent: VeZEDControls.PinPad {
            onClosed: panel.padOpen = false // qmllint disable unqualified
        }
    }
}
