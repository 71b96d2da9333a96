import QtQuick
import QtQuick.Controls
import VeZED
import VeZED.Controls as VeZEDControls

// The operator journal for an Engineer at the panel: who did what, newest first, filtered by
// time, kind and text, with the chain check's verdict. Rows are large enough to read and touch
// on a panel; reading and checking run off the GUI thread, so the page never stalls.
Rectangle {
    id: page
    objectName: "journalPage"

    signal closed()

    // The page's model, for the test and for a host that points it at another folder.
    readonly property alias model: journal

    color: VxQmlDefs.rootBackgroundColor

    // Touches on the page never reach the page below it.
    MouseArea {
        anchors.fill: parent
    }

    Component.onCompleted: journal.refresh()

    // The text filter reads again once typing pauses.
    Timer {
        id: textPause
        interval: 400
        onTriggered: journal.text = textFilter.text
    }

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        spacing: VxQmlDefs.defaultSpacing

        Row {
            spacing: VxQmlDefs.defaultSpacing * 2

            Text {
                anchors.verticalCenter: parent.verticalCenter
                color: VxQmlDefs.labelTextColor
                font.pixelSize: VxQmlDefs.labelPixelSize
                font.bold: true
                text: qsTr("Operator journal")
            }
            VeZEDControls.PressButton {
                objectName: "journalRefreshButton"
                text: qsTr("Refresh")
                onClicked: journal.refresh()
            }
            VeZEDControls.PressButton {
                objectName: "journalVerifyButton"
                text: qsTr("Verify")
                enabled: journal.verdict !== JournalModel.VERDICT_CHECKING
                onClicked: journal.verify()
            }
            VeZEDControls.PressButton {
                objectName: "journalCloseButton"
                text: qsTr("Close")
                onClicked: page.closed()
            }
        }

        Row {
            spacing: VxQmlDefs.defaultSpacing

            VeZEDControls.Combo {
                objectName: "journalSpanCombo"
                width: 220
                model: [qsTr("Today"), qsTr("Last 7 days"), qsTr("All")]
                currentIndex: journal.span
                onActivated: index => journal.span = index
            }
            VeZEDControls.Combo {
                id: kindCombo
                objectName: "journalKindCombo"
                width: 300
                model: journal.kindChoices
                currentIndex: journal.kindIndex
                onActivated: index => journal.kind = index <= 0 ? "" : kindCombo.textAt(index)
            }
            TextField {
                id: textFilter
                objectName: "journalTextFilter"
                width: 300
                font.pixelSize: VxQmlDefs.editPixelSize
                placeholderText: qsTr("Search")
                onTextEdited: textPause.restart()
            }
        }

        Text {
            objectName: "journalVerdict"
            width: parent.width
            visible: journal.verdict !== JournalModel.VERDICT_NONE
            wrapMode: Text.WordWrap
            font.pixelSize: VxQmlDefs.labelPixelSize
            color: journal.verdict === JournalModel.VERDICT_INTACT ? VxQmlDefs.goodStateColor
                   : journal.verdict === JournalModel.VERDICT_CHECKING ? VxQmlDefs.runningStateColor
                   : VxQmlDefs.badStateColor
            text: journal.verdictText
        }

        Text {
            objectName: "journalStatus"
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: VxQmlDefs.labelPixelSize
            color: journal.readProblem !== "" ? VxQmlDefs.badStateColor : VxQmlDefs.labelTextColor
            text: journal.readProblem !== "" ? qsTr("The journal cannot be read: %1").arg(journal.readProblem)
                  : journal.loading ? qsTr("Reading the journal…")
                  : journal.limited ? qsTr("The newest %1 records are shown.").arg(journal.limit)
                  : list.count === 0 ? qsTr("No records.")
                  : qsTr("%n record(s)", "", list.count)
        }
    }

    ListView {
        id: list
        objectName: "journalList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        anchors.margins: VxQmlDefs.defaultMargins
        clip: true
        // Made here, where a model is expected: the tools describe the model's list base only
        // as far as the list view needs it.
        model: JournalModel {
            id: journal
            onSpanChanged: journal.refresh()
            onKindChanged: journal.refresh()
            onTextChanged: journal.refresh()
        }
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row

            required property int index
            required property string time
            required property string kind
            required property string operator
            required property string text

            width: ListView.view.width
            height: Math.max(56, rowText.implicitHeight + 2 * VxQmlDefs.defaultPadding)
            color: row.index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.06) : "transparent"

            Row {
                id: rowText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                anchors.margins: VxQmlDefs.defaultPadding
                spacing: VxQmlDefs.defaultSpacing * 2

                Text {
                    width: 380
                    color: VxQmlDefs.labelTextColor
                    font.pixelSize: VxQmlDefs.labelPixelSize
                    text: row.time
                }
                Text {
                    width: 160
                    elide: Text.ElideRight
                    color: VxQmlDefs.labelTextColor
                    font.pixelSize: VxQmlDefs.labelPixelSize
                    text: row.operator
                }
                Text {
                    width: 210
                    elide: Text.ElideRight
                    color: VxQmlDefs.labelTextColor
                    font.pixelSize: VxQmlDefs.labelPixelSize
                    font.bold: true
                    text: row.kind
                }
                Text {
                    width: rowText.width - 750 - 3 * rowText.spacing
                    elide: Text.ElideRight
                    color: VxQmlDefs.labelTextColor
                    font.pixelSize: VxQmlDefs.labelPixelSize
                    text: row.text
                }
            }
        }
    }
}
