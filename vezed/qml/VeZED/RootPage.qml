import QtQuick
import VxVirtualKeyboard
import VeZED

// The view's one page for the whole run: whatever page the undo manager makes current is
// shown in the loader, above the input panel.
Rectangle {
    id: root
    clip: true
    color: VxQmlDefs.rootBackgroundColor

    UndoManager.onSourceChanged: (source) => pageLoader.source = source

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: inputPanel.top
    }

    // A project update that did not load was undone: said where the operator looks, until
    // tapped away. Built only then: laid out while hidden, its text would load a font of its
    // own at every start.
    Loader {
        z: 98
        active: VeZED.projectRestored
        anchors { left: parent.left; right: parent.right; top: parent.top }

        sourceComponent: Rectangle {
            objectName: "projectRestoredBanner"
            height: restoredText.implicitHeight + 16
            color: VxQmlDefs.bannerBackgroundColor

            Text {
                id: restoredText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                color: VxQmlDefs.bannerTextColor
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("The updated project did not load; the previous project is back. Tap to close.")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: VeZED.dismissProjectRestored()
            }
        }
    }

    // The server's uid answers from another address: the connection waits for a person to say
    // whether to follow it, above whatever page is shown. Built only then, like the banner above,
    // and named by its file rather than its type: a type named here would be compiled with this
    // page, and its buttons would load Qt Quick Controls and their style at every start.
    Loader {
        z: 98
        // A map: the tools cannot know its keys.
        active: VeZED.movedServer.uid !== undefined // qmllint disable type
        anchors { left: parent.left; right: parent.right; top: parent.top }

        source: "qrc:/qt-project.org/imports/VeZED/Controls/MovedServerBanner.qml"
    }

    // With operators, while the operator journal cannot be written: said above every page,
    // below a question that waits for an answer. Named by its file, like the banner above.
    Loader {
        z: 98
        active: VeZED.operatorsExist && VeZED.journalFailing
        anchors { left: parent.left; right: parent.right; bottom: inputPanel.top }

        source: "qrc:/qt-project.org/imports/VeZED/Controls/JournalFailureBanner.qml"
    }

    // With operators: who is at the panel, the Lock button, the PIN pad and the idle warning.
    // Without them nothing is made, so a panel without operators starts as it always did.
    Loader {
        z: 97
        active: VeZED.operatorsExist
        anchors.fill: parent
        source: "qrc:/qt-project.org/imports/VeZED/Controls/OperatorPanel.qml"
    }

    InputPanel {
        id: inputPanel
        z: 99
        y: root.height
        width: root.width

        states: State {
            name: "visible"
            // Qt 6.4 describes Qt.inputMethod to tools as a plain QObject; "visible" is there at run time.
            when: Qt.inputMethod.visible // qmllint disable type
            PropertyChanges {
                target: inputPanel
                y: root.height - inputPanel.height
            }
        }
        transitions: Transition {
            from: ""
            to: "visible"
            reversible: true
            NumberAnimation {
                properties: "y"
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
    }
}
