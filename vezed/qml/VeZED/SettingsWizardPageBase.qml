import QtQuick
import VeZED
import VeZED.Controls as VeZEDControls
import "ProjectDownloadRule.js" as ProjectDownloadRule

// The frame every wizard page fills: a title, the page's own content in an area that scrolls
// when it does not fit, a line saying why the page cannot go on, and a row of equally wide
// buttons. The signals are declared for pages that want to name them; the pages switch through
// the undo manager instead.
Rectangle {
    id: page

    // A page without a title starts its content at the top.
    property alias title: titleLabel.text
    // Why the page cannot go on; "" hides the line.
    property string hint: ""
    // What the page shows between title and buttons: one item, which makes itself as wide as
    // contentArea (and a list as high).
    property alias content: contentArea.flickableData
    // The area itself, for content (a list) that fills it.
    readonly property alias contentArea: contentArea
    // The buttons in reading order, row by row.
    property alias buttons: buttonRow.data
    property alias buttonColumns: buttonRow.columns

    signal changePage(string src)
    signal ok()
    signal quit()
    signal goBack()
    signal goForward()
    signal setBackButtonWizardPage(string src)
    signal setForwardButtonWizardPage(string src)

    // A profile lives in a folder named after it, so its name must be one folder inside the
    // profiles folder and not another profile's (the profile's own rule, which this shows).
    // "" when `profile` can be saved under `name`.
    function profileNameProblem(profile, name) {
        return ProfileFieldList.nameProblem(profile ? profile : null, name)
    }

    // The profile becomes the one the program uses and the project update page opens for its
    // project. Given a name, the profile is first saved under it, and nothing else happens when
    // that fails (the result is then false); without one it is taken as it is on disk.
    function useProfileAndUpdateProject(profile, saveUnderName) {
        if (saveUnderName !== undefined && !profile.save(saveUnderName))
            return false
        Config.currentProfileName = profile.name
        Config.saveSettings()
        ProjectDownloadRule.applyAutoDownloadRule(SettingsNavigator, profile)
        UndoManager.push(SettingsNavigator.currentProfileProjectUpdatePage, null, null)
        return true
    }

    gradient: SettingsFormGradient {}

    VeZEDControls.Label {
        id: titleLabel
        objectName: "titleLabel"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: VxQmlDefs.defaultMargins }
        horizontalAlignment: Text.AlignHCenter
        visible: text !== ""
        height: visible ? implicitHeight : 0
    }

    Flickable {
        id: contentArea
        objectName: "contentArea"
        anchors {
            left: parent.left; right: parent.right
            bottom: hintLabel.visible ? hintLabel.top : buttonRow.top
            top: titleLabel.visible ? titleLabel.bottom : parent.top
            margins: VxQmlDefs.defaultMargins
        }
        clip: true
        contentWidth: width
        // A page's content is one item.
        contentHeight: contentItem.children.length > 0 ? contentItem.children[0].height : 0
        // Content that fits is not dragged, so a list filling the area scrolls by itself.
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
    }

    VeZEDControls.Label {
        id: hintLabel
        objectName: "hintLabel"
        anchors { left: parent.left; right: parent.right; bottom: buttonRow.top; margins: VxQmlDefs.defaultMargins }
        color: VxQmlDefs.badStateColor
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: page.hint
        visible: text !== ""
    }

    VeZEDControls.ButtonRow {
        id: buttonRow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: VxQmlDefs.defaultMargins }
    }
}
