import QtQuick
import QtQuick.Layouts
import VeZED
import VeZED.Controls as VeZEDControls
import "../components"

// The last two minutes of the plant: the tank level between its limits, and when the source
// pump ran. Seconds without a current value are gaps in the lines; while the values are not
// current a grey note beside each title says so.
Rectangle {
    id: page
    objectName: "demoChartsPage"
    color: "#141b22"

    property var project: null

    onProjectChanged: {
        if (!project)
            return
        levelChart.showHistory(project.levelHistory.dataSeries, project.levelHistory.maxDepth)
        activityChart.showHistory(project.activityHistory.dataSeries, project.activityHistory.maxDepth)
    }

    Connections {
        target: page.project ? page.project.levelHistory : null
        function onHistoryChanged(dataSeries, maxDepth) {
            levelChart.showHistory(dataSeries, maxDepth)
        }
    }
    Connections {
        target: page.project ? page.project.activityHistory : null
        function onHistoryChanged(dataSeries, maxDepth) {
            activityChart.showHistory(dataSeries, maxDepth)
        }
    }

    Text {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        text: qsTr("Logic Charts")
        color: "#e8eef3"
        font.pixelSize: 30
        font.bold: true
    }

    ColumnLayout {
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: backButton.top
        anchors.margins: 24
        spacing: 8

        Row {
            spacing: 16
            Text {
                id: levelTitle
                text: qsTr("Tank level")
                color: "#8fa3b5"
                font.pixelSize: 20
            }
            QualityNote {
                objectName: "levelQualityNote"
                anchors.baseline: levelTitle.baseline
                variables: page.project ? [page.project.outValue, page.project.outMax, page.project.outMin] : []
            }
        }
        Chart {
            id: levelChart
            objectName: "levelChart"
            Layout.fillWidth: true
            Layout.fillHeight: true
            minValue: page.project ? page.project.number(page.project.outMin) : 0
            maxValue: page.project ? page.project.number(page.project.outMax) : 1
        }
        Row {
            spacing: 16
            Text {
                id: activityTitle
                text: qsTr("Source pump activity")
                color: "#8fa3b5"
                font.pixelSize: 20
            }
            QualityNote {
                objectName: "activityQualityNote"
                anchors.baseline: activityTitle.baseline
                variables: page.project ? [page.project.srcActive] : []
            }
        }
        Chart {
            id: activityChart
            objectName: "activityChart"
            Layout.fillWidth: true
            Layout.fillHeight: true
            minValue: 0
            maxValue: 1
            lineColor: "#8ee08e"
        }
    }

    VeZEDControls.PressButton {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: 200
        height: 64
        text: qsTr("Back")
        onClicked: if (page.project) page.project.showPage("pages/mainPage.qml")
    }
}
