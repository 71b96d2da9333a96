import QtQuick
import VeZED

// Beside a shown value: nothing while the value is current; otherwise, in grey, why it is not:
// stale since the server stopped answering (with its age, counting on), not received yet, or
// unknown to the server. A value drawn from several variables is as good as the worst of them.
// Drawings bind their greyed look to `current`.
Text {
    id: note

    // The Variable elements the shown value comes from.
    property var variables: []
    // The time the age is counted to; a timer moves it on while a value is stale.
    property var now: new Date()

    readonly property int quality: worstQuality(variables)
    readonly property bool current: quality === Variable.QUALITY_GOOD
    // Seconds since the oldest of the stale values came from the server; -1 when none did.
    readonly property int ageSeconds: {
        const received = oldestReceived(variables)
        return received === null ? -1 : Math.max(0, Math.floor((now.getTime() - received.getTime()) / 1000))
    }

    // From better to worse: a value the server keeps renewing, a display default waiting for
    // the first answer, an old value, a name the server does not have.
    function rank(quality) {
        switch (quality) {
        case Variable.QUALITY_GOOD: return 0
        case Variable.QUALITY_NOT_RECEIVED: return 1
        case Variable.QUALITY_STALE: return 2
        }
        return 3
    }

    function worstQuality(list) {
        let worst = Variable.QUALITY_GOOD
        for (const variable of list || []) {
            if (variable && rank(variable.quality) > rank(worst))
                worst = variable.quality
        }
        return worst
    }

    // The earliest time a stale one of `list` was received, or null.
    function oldestReceived(list) {
        let oldest = null
        for (const variable of list || []) {
            if (!variable || variable.quality !== Variable.QUALITY_STALE)
                continue
            const received = new Date(variable.lastReceived)
            if (!isNaN(received.getTime()) && (oldest === null || received < oldest))
                oldest = received
        }
        return oldest
    }

    // An age in the largest units that keep it short: "35 s", "4 min 12 s", "2 h 5 min".
    function ageText(seconds) {
        if (seconds < 60)
            return qsTr("%1 s").arg(seconds)
        if (seconds < 3600)
            return qsTr("%1 min %2 s").arg(Math.floor(seconds / 60)).arg(seconds % 60)
        return qsTr("%1 h %2 min").arg(Math.floor(seconds / 3600)).arg(Math.floor(seconds % 3600 / 60))
    }

    visible: !current
    color: VxQmlDefs.staleValueColor
    font.pixelSize: 16
    font.italic: true
    text: {
        switch (quality) {
        case Variable.QUALITY_GOOD: return ""
        case Variable.QUALITY_NOT_RECEIVED: return qsTr("no value yet")
        case Variable.QUALITY_STALE:
            return ageSeconds < 0 ? qsTr("stale") : qsTr("stale for %1").arg(ageText(ageSeconds))
        }
        return qsTr("unknown to the server")
    }

    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: note.quality === Variable.QUALITY_STALE
        onTriggered: note.now = new Date()
    }
}
