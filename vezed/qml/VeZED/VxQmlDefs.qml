pragma Singleton
import QtQuick

// One place for the look of every wizard page; user projects may use it too. The platform
// is read from Qt itself (the same answer as VeZED.os), so the style also works in a host
// without the application object.
QtObject {
    readonly property bool whiteEditText: Qt.platform.os === "android" || Qt.platform.os === "osx"
                                          || Qt.platform.os === "macos" || Qt.platform.os === "ios"
    readonly property bool whiteComboItemText: Qt.platform.os === "osx" || Qt.platform.os === "macos"
                                               || Qt.platform.os === "ios"

    property color labelTextColor: "#ffffff"
    property color labelAsCollectionItemTextColor: "#000000"
    property color labelBackgroundColor: "#000000"
    property real labelPointSize: 0.0
    property int labelPixelSize: 24
    property color editTextColor: whiteEditText ? "#ffffff" : "#000000"
    property color editBackgroundColor: "#ffffff"
    property real editPointSize: 0.0
    property int editPixelSize: 24
    property color buttonTextColor: "#000000"
    property color buttonBackgroundColor: "#ffffff"
    property real buttonPointSize: 0.0
    property int buttonPixelSize: 24
    property double defaultMargins: 5.0
    property double defaultPadding: 5.0
    property double defaultSpacing: 5.0
    property color mainBackgroundColor: "#707070"
    property color settingsFormColorG1: "#707070"
    property color settingsFormColorG2: "#000000"
    property color settingsFormColorG3: "#707070"
    property color comboBoxTextColor: whiteEditText ? "#ffffff" : "#000000"
    property color comboItemDelegateBoxTextColor: whiteComboItemText ? "#ffffff" : "#000000"
    property color comboBoxBackgroundColor: "#000000"
    property double settingsFormGradientPos1: 0.0
    property double settingsFormGradientPos2: 0.5
    property double settingsFormGradientPos3: 1.0
    // Behind the pages, where none covers the window.
    property color rootBackgroundColor: "#20262c"
    // Banners above every page (the server stopped answering, an update was undone), and values
    // drawn while they are not current (stale, not received yet, unknown to the server).
    property color bannerBackgroundColor: "#c0392b"
    property color bannerTextColor: "#ffffff"
    property color staleValueColor: "#7d8790"
    // How something went, on the wizard's dark background: done, under way, stopped or to be
    // looked at, failed (also the colour of what keeps a page from going on).
    property color goodStateColor: "#00ff00"
    property color runningStateColor: "#ffffff"
    property color warningStateColor: "#ffff00"
    property color badStateColor: "#ff0000"
    // A found server's service not probed yet, not reachable, or in a state not known.
    property color notTriedStateColor: "#8fb8ff"
    property color unreachableStateColor: "#ff8800"
    property color unknownStateColor: "#888888"
    // The row of a list that is chosen.
    property color listHighlightColor: "grey"
}
