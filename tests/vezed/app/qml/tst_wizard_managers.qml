import QtQuick
import QtTest
import VeZED

// What the settings wizard's pages read: the application and language managers, created by
// the status object on first read and kept until it releases them.
TestCase {
    name: "WizardManagers"

    SignalSpy {
        id: runningSpy
        signalName: "runningChanged"
    }

    function test_applicationManagerIsReachable() {
        const manager = VeZED.appManager
        verify(manager !== null)
        compare(VeZED.appManager, manager, "the same manager on every read")
        verify(manager.apps !== null)
        compare(manager.apps.rowCount(), 0)
        compare(manager.appSrvcs.rowCount(), 0)
        compare(manager.srvcUpis.rowCount(), 0)
        manager.selectApplication(0)
        compare(manager.app, null)
        compare(manager.svc, null)
        compare(manager.upi, null)
    }

    function test_languageManagerListsEnglishFirst() {
        // A pack address nothing answers: the cycle fails, and the list still holds English.
        Config.languagesPackageRemoteUrl = "http://127.0.0.1:9/vezed/5.1.2/lang.zip"
        const manager = VeZED.langManager
        verify(manager !== null)
        compare(VeZED.langManager, manager)
        compare(manager.running, false)
        runningSpy.target = manager
        runningSpy.clear()
        manager.start()
        tryVerify(function () { return runningSpy.count >= 2 && !manager.running }, 20000,
                  "one download cycle ends")
        manager.stop()
        verify(manager.languages.rowCount() >= 1)
        compare(manager.languages.data(manager.languages.index(0, 0), 257), "en")
        manager.selectLanguage(0)
        compare(manager.language.tag, "en")
        compare(manager.language.localeName, "en_US")
    }

    function test_connectionOperationsAreNamed() {
        compare(Connection.OPERATION_DESC, 0)
        compare(Connection.OPERATION_GET, 1)
        compare(Connection.OPERATION_SET, 2)
        compare(Connection.OPERATION_NUM, 3)
    }
}
